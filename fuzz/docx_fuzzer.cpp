// libFuzzer target for the ".docx" reader. The first byte picks how the rest is read:
// even: the bytes are a package as they stand (the ZIP layer); odd: the bytes are the texts of
// the main document, styles, numbering, footnotes and endnotes parts, separated by "\n----\n",
// zipped here without compression so that mutations reach the XML and the walker instead of
// failing the CRC check. Any input must give a document or a SourceError, and the document
// must keep the interface's promises.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "source/DocumentDump.h"
#include "source/SourceError.h"
#include "source/docx/DocxReader.h"

namespace {

std::vector<std::uint8_t> assemble(std::string_view text) {
    static const char* const kRel =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::vector<std::string> texts;
    for (;;) {
        const std::size_t cut = text.find("\n----\n");
        texts.emplace_back(text.substr(0, cut));
        if (cut == std::string_view::npos || texts.size() == 5) break;
        text.remove_prefix(cut + 6);
    }
    texts.resize(5);
    std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", std::string("<Relationships><Relationship Id=\"a\" Type=\"") + kRel +
                            "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         std::string("<Relationships>") + "<Relationship Id=\"s\" Type=\"" + kRel +
             "styles\" Target=\"styles.xml\"/><Relationship Id=\"n\" Type=\"" + kRel +
             "numbering\" Target=\"numbering.xml\"/><Relationship Id=\"f\" Type=\"" + kRel +
             "footnotes\" Target=\"footnotes.xml\"/><Relationship Id=\"e\" Type=\"" + kRel +
             "endnotes\" Target=\"endnotes.xml\"/><Relationship Id=\"h\" Type=\"" + kRel +
             "hyperlink\" Target=\"http://x/\" TargetMode=\"External\"/></Relationships>"},
        {"word/document.xml", texts[0]},
        {"word/styles.xml", texts[1]},
        {"word/numbering.xml", texts[2]},
        {"word/footnotes.xml", texts[3]},
        {"word/endnotes.xml", texts[4]},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) __builtin_trap();
    zip_source_keep(memory);
    for (const auto& [name, content] : parts) {
        if (content.empty() && name != "word/document.xml") continue;
        zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), data, 0);
        if (index < 0) __builtin_trap();
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) __builtin_trap();
    zip_stat_t stat;
    zip_source_stat(memory, &stat);
    std::vector<std::uint8_t> out(stat.size);
    zip_source_open(memory);
    zip_source_read(memory, out.data(), out.size());
    zip_source_close(memory);
    zip_source_free(memory);
    return out;
}

void check(const tagloom::WordDocument& document) {
    std::int64_t position = 0;
    for (std::int64_t i = 1; i <= document.paragraphCount(); ++i) {
        const tagloom::CharRange bounds = document.paragraphBounds(i);
        if (bounds.start != position || bounds.end <= bounds.start) __builtin_trap();
        position = bounds.end;
        const std::string text = document.paragraphText(i);
        if (document.rangeText(bounds.start, bounds.end - 1) != text) __builtin_trap();
        std::int64_t covered = 0;
        for (const tagloom::FormatRun& run : document.formatRuns(i)) {
            if (run.start != covered || run.length <= 0) __builtin_trap();
            covered += run.length;
        }
        if (covered != bounds.end - bounds.start) __builtin_trap();
        std::int64_t last = -1;
        for (const tagloom::FootnoteRef& note : document.footnotes(i)) {
            if (note.offset <= last || note.number <= 0) __builtin_trap();
            last = note.offset;
        }
        std::int64_t linkEnd = 0;
        for (const tagloom::HyperlinkSpan& link : document.hyperlinks(i)) {
            if (link.start < linkEnd || link.length <= 0) __builtin_trap();
            linkEnd = link.start + link.length;
        }
    }
    if (position != document.characterCount()) __builtin_trap();
    tagloom::DumpDocument(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes;
    if (data[0] & 1) {
        bytes = assemble(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        bytes.assign(data + 1, data + size);
    }
    // A smaller cap than the default keeps a run inside libFuzzer's memory limit.
    tagloom::docx::PackageLimits limits;
    limits.maxTotalBytes = 64u << 20;
    try {
        const auto document =
            tagloom::docx::ReadDocxDocument(std::move(bytes), "fuzz.docx", limits);
        check(*document);
    } catch (const tagloom::SourceError&) {
    }
    return 0;
}
