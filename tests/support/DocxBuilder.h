// Builds .docx packages in memory for the reader's tests: part name -> XML text, zipped by libzip.
#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tagloom::docx::testing {

struct Part {
    std::string name;
    std::string content;
    // Zero passes through to zip_set_file_compression, where it means the default level of
    // whatever method is chosen.
    std::uint32_t compressionLevel = 0;  // 0: libzip's default
    // A libzip compression method constant, such as ZIP_CM_DEFLATE or ZIP_CM_STORE.
    std::int32_t method = ZIP_CM_DEFLATE;
};

// Builds the archive inside a growable in-memory source, then reads the finished bytes back out of
// that same source once the archive is closed.
inline std::vector<std::uint8_t> ZipParts(const std::vector<Part>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source failed");
    // zip_close releases the archive's source, so this extra reference keeps memory alive for
    // reading the result; zip_source_free below drops it.
    zip_source_keep(memory);
    for (const Part& part : parts) {
        // The buffer source does not copy: it points into part.content, which must stay alive
        // until zip_close, because entries are only compressed and written there.
        zip_source_t* data =
            zip_source_buffer(archive, part.content.data(), part.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add failed for " + part.name);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), part.method,
                                 part.compressionLevel);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    zip_stat_t stat;
    // After the close, stat.size holds the byte count of the complete archive.
    zip_source_stat(memory, &stat);
    std::vector<std::uint8_t> out(stat.size);
    zip_source_open(memory);
    zip_source_read(memory, out.data(), out.size());
    zip_source_close(memory);
    zip_source_free(memory);
    zip_error_fini(&error);
    return out;
}

// Declared on every root element that Wrap makes, so the caller's element contents may use these
// prefixes without declaring them.
inline const char* const kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";

// Relationship Type values are this prefix followed by a type name such as officeDocument or
// styles.
inline const char* const kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The parts of a small document; empty strings leave a part out. Element contents only:
// the root elements and namespaces are added.
struct DocxSpec {
    std::string body;           // inside w:body
    std::string styles;         // inside w:styles
    std::string numbering;      // inside w:numbering
    std::string footnotes;      // inside w:footnotes
    std::string endnotes;       // inside w:endnotes
    std::string relationships;  // more Relationship elements of the main part
    // The package's root relationship targets this name, and the optional parts go into its
    // folder.
    std::string mainPartName = "word/document.xml";
};

// For example, Wrap("styles", x) gives the XML declaration, then <w:styles> with the namespaces,
// then x, then </w:styles>.
inline std::string Wrap(const char* root, const std::string& content) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:") +
           root + " " + kNamespaces + ">" + content + "</w:" + root + ">";
}

inline std::vector<Part> DocxParts(const DocxSpec& spec) {
    std::vector<Part> parts;
    // Content types are mapped by extension only, so any .xml or .rels part gets a type whatever
    // its name or folder.
    parts.push_back({"[Content_Types].xml",
                     "<?xml version=\"1.0\"?><Types "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Default Extension=\"rels\" "
                     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "</Types>"});
    parts.push_back({"_rels/.rels",
                     "<?xml version=\"1.0\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                         std::string(kRelationshipBase) + "officeDocument\" Target=\"" +
                         spec.mainPartName + "\"/></Relationships>"});
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Targets are relative to the main part's folder, which is where the matching parts are stored
    // below.
    const auto add = [&](const char* id, const char* type, const char* target) {
        rels += std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelationshipBase + type +
                "\" Target=\"" + target + "\"/>";
    };
    // The folder keeps its trailing slash, so "word/document.xml" gives "word/". A name without
    // '/' gives "", because npos + 1 wraps to 0.
    const std::string folder = spec.mainPartName.substr(0, spec.mainPartName.rfind('/') + 1);
    if (!spec.styles.empty()) {
        add("rIdS", "styles", "styles.xml");
        parts.push_back({folder + "styles.xml", Wrap("styles", spec.styles)});
    }
    if (!spec.numbering.empty()) {
        add("rIdN", "numbering", "numbering.xml");
        parts.push_back({folder + "numbering.xml", Wrap("numbering", spec.numbering)});
    }
    if (!spec.footnotes.empty()) {
        add("rIdF", "footnotes", "footnotes.xml");
        parts.push_back({folder + "footnotes.xml", Wrap("footnotes", spec.footnotes)});
    }
    if (!spec.endnotes.empty()) {
        add("rIdE", "endnotes", "endnotes.xml");
        parts.push_back({folder + "endnotes.xml", Wrap("endnotes", spec.endnotes)});
    }
    // The caller's Relationship elements follow the generated ones, so their ids must not reuse
    // rIdS, rIdN, rIdF or rIdE.
    rels += spec.relationships + "</Relationships>";
    const std::string main = spec.mainPartName.substr(folder.size());
    // For example, "word/document.xml" gets its relationships at "word/_rels/document.xml.rels".
    parts.push_back({folder + "_rels/" + main + ".rels", rels});
    // The main part is always written, and an empty body still yields an empty w:body.
    parts.push_back({spec.mainPartName, Wrap("document", "<w:body>" + spec.body + "</w:body>")});
    return parts;
}

// Pairs the two steps, so a test can check the part list alone through DocxParts or take the
// zipped package from here.
inline std::vector<std::uint8_t> MakeDocx(const DocxSpec& spec) {
    return ZipParts(DocxParts(spec));
}

}  // namespace tagloom::docx::testing
