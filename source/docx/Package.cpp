/*
 * Opens an in-memory ZIP package through libzip, indexes its entries by lower-cased name, and
 * hands out parts as checked bytes, parsed XML or relationship lists. The constructor must succeed
 * first: it refuses non-ZIP input, opens the archive and builds the name index that hasPart and
 * readPart look names up in. readPart checks each part's directory entry and charges its declared
 * size against a running total shared by all reads. It then tries a one-shot libdeflate inflate
 * and falls back to streaming through libzip. readXmlPart and relationships both build on
 * readPart, and relationships resolves internal targets with ResolvePartName.
 */
#include "source/docx/Package.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>

#include "base/Utf8.h"
#include "source/SourceError.h"
#include "source/docx/XmlBatches.h"

namespace tagloom::docx {

namespace {

// Value of one hexadecimal digit in either case, or -1 so the caller can tell a non-digit apart;
// 'b' and 'B' both give 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes each '%' followed by two hex digits into one byte; any other '%' is copied unchanged.
// "a%20b" gives "a b", while "100%" and "%zz" stay as they are.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size ensures both digits exist before they are read.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Together with the loop's ++i this moves past the '%' and both digits.
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Names a size in the largest unit that divides it exactly: 1073741824 gives "1024 MiB", 3072
// gives "3 KiB", and 1500 stays "1500 bytes".
std::string describeBytes(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// The target is decoded first, so an escaped separator takes part in the normalising below. An
// absolute target only drops its leading slash; a relative one is appended to the source's folder,
// meaning everything up to and including its last '/', or nothing when the source has no '/'.
std::string ResolvePartName(std::string_view source, std::string_view target) {
    std::string path;
    std::string decoded = percentDecoded(target);
    std::replace(decoded.begin(), decoded.end(), '\\', '/');  // some writers use backslashes
    if (!decoded.empty() && decoded.front() == '/') {
        path = decoded.substr(1);
    } else {
        const std::size_t slash = source.rfind('/');
        if (slash != std::string_view::npos) path.assign(source.substr(0, slash + 1));
        path += decoded;
    }
    // Remove "." and ".." segments; ".." above the root stays at the root.
    std::vector<std::string_view> segments;
    // The segments are views into path, so path must stay unchanged until they are joined below.
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty segments from doubled or trailing slashes are dropped: "word//a.xml" gives
        // "word/a.xml".
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // At the root ".." has nothing to pop: "../../a.xml" from "document.xml" gives
            // "a.xml".
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (const std::string_view segment : segments) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

// The libzip buffer source reads straight from bytes without copying or freeing them, so bytes
// must stay alive and unmoved for as long as archive exists. The decompressor is created on first
// use and reused for every later part.
struct Package::Impl {
    std::vector<std::uint8_t> bytes;
    zip_t* archive = nullptr;
    std::unordered_map<std::string, zip_uint64_t> indexByLowerName;
    PackageLimits limits;
    // Sum of the sizes of all parts returned so far by readPart; it only grows.
    std::uint64_t totalRead = 0;
    libdeflate_decompressor* inflater = nullptr;

    // zip_discard closes the archive without writing anything back; the decompressor is freed only
    // if one was allocated.
    ~Impl() {
        if (archive) zip_discard(archive);
        if (inflater) libdeflate_free_decompressor(inflater);
    }

    // A deflated part inflated in one call, straight into a buffer of the size the directory
    // gives: several times faster than inflating it piece by piece. Checks the size both ways
    // and the CRC-32; nullopt when libzip should read the part instead.
    std::optional<std::vector<char>> inflateWhole(zip_uint64_t index, const zip_stat_t& stat,
                                                  const std::string& part,
                                                  const std::string& displayName);
};

std::optional<std::vector<char>> Package::Impl::inflateWhole(zip_uint64_t index,
                                                             const zip_stat_t& stat,
                                                             const std::string& part,
                                                             const std::string& displayName) {
    // The fast path needs the method, compressed size and CRC all known, and a compressed size no
    // larger than the whole package; anything else goes to the libzip path.
    constexpr zip_uint64_t kNeeded = ZIP_STAT_COMP_METHOD | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    if ((stat.valid & kNeeded) != kNeeded || stat.comp_method != ZIP_CM_DEFLATE ||
        stat.comp_size > bytes.size())
        return std::nullopt;
    if (!inflater && !(inflater = libdeflate_alloc_decompressor())) throw std::bad_alloc();
    // ZIP_FL_COMPRESSED returns the raw deflate stream, which libdeflate inflates below.
    zip_file_t* file = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
    if (!file) return std::nullopt;
    std::vector<char> packed(static_cast<std::size_t>(stat.comp_size));
    const zip_int64_t got = zip_fread(file, packed.data(), packed.size());
    zip_fclose(file);
    // A raw read that fails or comes up short is left to the libzip path rather than thrown here.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.comp_size) return std::nullopt;

    // The buffer is exactly the directory's size, which readPart has already checked against the
    // limit, so this allocation is bounded by it.
    std::vector<char> out(static_cast<std::size_t>(stat.size));
    // With nullptr for the actual size, libdeflate requires the stream to fill the buffer exactly,
    // so too much and too little output come back as distinct results.
    switch (libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), out.data(),
                                          out.size(), nullptr)) {
        case LIBDEFLATE_SUCCESS:
            break;
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            throw SourceError(displayName, "part " + part +
                                               " inflates to more than the ZIP directory says "
                                               "(damaged, or a decompression bomb)");
        case LIBDEFLATE_SHORT_OUTPUT:
            throw SourceError(displayName,
                              "part " + part + " is shorter than the ZIP directory says (damaged)");
        default:
            throw SourceError(displayName,
                              "part " + part + " is damaged (its deflated data is broken)");
    }
    // The CRC-32 of the inflated bytes must equal the directory's value.
    if (libdeflate_crc32(0, out.data(), out.size()) != stat.crc)
        throw SourceError(displayName, "part " + part + " is damaged (CRC error)");
    return out;
}

// The signature checks run before libzip so the two most likely non-ZIP inputs get specific
// messages.
Package::Package(std::vector<std::uint8_t> bytes, std::string displayName, PackageLimits limits)
    : impl_(std::make_unique<Impl>()), displayName_(std::move(displayName)) {
    impl_->bytes = std::move(bytes);
    impl_->limits = limits;
    const auto& data = impl_->bytes;

    // The signature of an OLE2 compound file, compared over its first eight bytes.
    static constexpr std::uint8_t kOle2Magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (data.size() >= 8 && std::memcmp(data.data(), kOle2Magic, 8) == 0)
        throw SourceError(displayName_,
                          "an OLE2 compound file, not a ZIP package (an encrypted .docx is stored "
                          "that way)");
    if (data.size() < 4 || data[0] != 'P' || data[1] != 'K')
        throw SourceError(displayName_, "not a ZIP package (no ZIP signature at the start)");

    zip_error_t error;
    zip_error_init(&error);
    // freep is 0: libzip reads impl_->bytes in place and never frees them.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    if (!source) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw SourceError(displayName_, "cannot read the ZIP package: " + reason);
    }
    // No ZIP_CHECKCONS: writers differ from the central directory in their local headers in
    // harmless ways (times, flags, sizes left for a data descriptor). The directory is
    // believed, and every part read is checked against its size and CRC-32 instead.
    impl_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // On failure the caller still owns the source and frees it here; once the open succeeds the
    // archive owns it.
    if (!impl_->archive) {
        const int code = zip_error_code_zip(&error);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        // Not-a-ZIP and inconsistency errors get the damaged-or-truncated message; every other
        // libzip error is reported as a failure to open.
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            throw SourceError(displayName_,
                              "a damaged or truncated ZIP package (libzip: " + reason + ")");
        throw SourceError(displayName_, "cannot open the ZIP package (libzip: " + reason + ")");
    }
    zip_error_fini(&error);

    // Entries whose names cannot be read are skipped. A leading '/' is removed so keys match the
    // part names ResolvePartName produces, and when two entries differ only in ASCII case, emplace
    // keeps the first.
    const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(impl_->archive, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string_view view(name);
        if (!view.empty() && view.front() == '/') view.remove_prefix(1);
        impl_->indexByLowerName.emplace(utf8::LowerAscii(view), static_cast<zip_uint64_t>(i));
    }
}

Package::~Package() = default;

// The same case-folded lookup readPart uses; nothing is read or inflated.
bool Package::hasPart(std::string_view partName) const {
    return impl_->indexByLowerName.count(utf8::LowerAscii(partName)) > 0;
}

std::vector<char> Package::readPart(std::string_view partName) {
    const auto found = impl_->indexByLowerName.find(utf8::LowerAscii(partName));
    if (found == impl_->indexByLowerName.end())
        throw SourceError(displayName_,
                          "the package has no part \"" + std::string(partName) + "\"");
    const zip_uint64_t index = found->second;
    const std::string part(partName);
    const PackageLimits& limits = impl_->limits;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(impl_->archive, index, 0, &stat) != 0)
        throw SourceError(displayName_, "cannot read the directory entry of part " + part);
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw SourceError(displayName_, "part " + part + " is encrypted");
    // ECMA-376 Part 2 Annex C: parts are stored or deflated, nothing else; this also keeps
    // out methods whose ratios have no practical bound (bzip2, xz).
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
        stat.comp_method != ZIP_CM_DEFLATE)
        throw SourceError(displayName_, "part " + part + " uses ZIP compression method " +
                                            std::to_string(stat.comp_method) +
                                            "; packages use only stored or deflated parts");
    if (!(stat.valid & ZIP_STAT_SIZE))
        throw SourceError(displayName_, "the ZIP directory gives no size for part " + part);
    // The directory's size is what the part may inflate to: checked against the limit first,
    // then against the bytes really inflated (a directory may lie).
    const std::uint64_t declared = stat.size;
    // Room left under the limit; the min keeps the subtraction from wrapping. With a 1 GiB limit
    // and 900 MiB already read, room is 124 MiB: a part declaring 200 MiB gets the "together"
    // message, and one declaring 2 GiB the single-part one.
    const std::uint64_t room =
        limits.maxTotalBytes - std::min(limits.maxTotalBytes, impl_->totalRead);
    if (declared > room) {
        if (declared > limits.maxTotalBytes)
            throw SourceError(displayName_, "part " + part + " inflates to " +
                                                std::to_string(declared) + " bytes, more than " +
                                                describeBytes(limits.maxTotalBytes) +
                                                " (a decompression bomb?)");
        throw SourceError(displayName_, "the parts read inflate to more than " +
                                            describeBytes(limits.maxTotalBytes) +
                                            " together (a decompression bomb?)");
    }

    // The fast path's output already matches the declared size, so charging its size charges the
    // amount that was checked.
    if (std::optional<std::vector<char>> whole =
            impl_->inflateWhole(index, stat, part, displayName_)) {
        impl_->totalRead += whole->size();
        return std::move(*whole);
    }
    // Stored parts and deflated ones the fast path declined come here; libzip inflates and checks
    // them, and the loop below enforces the declared size itself.
    zip_file_t* file = zip_fopen_index(impl_->archive, index, 0);
    if (!file) {
        zip_error_t* error = zip_get_error(impl_->archive);
        throw SourceError(displayName_, "cannot open part " + part +
                                            " (libzip: " + zip_error_strerror(error) + ")");
    }
    std::vector<char> out;
    out.reserve(static_cast<std::size_t>(declared) + 1);
    char chunk[1 << 16];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            const std::string reason = zip_file_strerror(file);
            zip_fclose(file);
            throw SourceError(displayName_,
                              "part " + part + " is damaged (libzip: " + reason + ")");
        }
        if (got == 0) break;
        // Stopping as soon as the output would pass the declared size keeps memory within the
        // checked size even when the directory understates it.
        if (out.size() + static_cast<std::uint64_t>(got) > declared) {
            zip_fclose(file);
            throw SourceError(displayName_,
                              "part " + part +
                                  " inflates to more than the ZIP directory says (damaged, or a "
                                  "decompression bomb)");
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    // A part that ends early is refused too; a declared size of 0 with no data passes.
    if (out.size() != declared) {
        zip_fclose(file);
        throw SourceError(displayName_,
                          "part " + part + " is shorter than the ZIP directory says (damaged)");
    }
    zip_fclose(file);
    impl_->totalRead += out.size();
    return out;
}

// The buffer is moved into the XmlPart before in-place parsing, so the parsed nodes point into
// memory the same object owns and frees. encoding_auto lets pugixml pick the encoding from the
// bytes.
std::unique_ptr<XmlPart> Package::readXmlPart(std::string_view partName) {
    auto part = std::make_unique<XmlPart>();
    part->name = std::string(partName);
    part->buffer = readPart(partName);
    const pugi::xml_parse_result result = part->document.load_buffer_inplace(
        part->buffer.data(), part->buffer.size(), kXmlParseOptions, pugi::encoding_auto);
    if (!result)
        throw SourceError(displayName_, "part " + part->name +
                                            " is not well-formed XML: " + result.description() +
                                            " at offset " + std::to_string(result.offset));
    return part;
}

// Builds the .rels name: "document.xml" gives "_rels/document.xml.rels", and "" gives
// "_rels/.rels".
std::vector<Relationship> Package::relationships(std::string_view sourcePartName) {
    // ECMA-376 Part 2 9.3.1: the relationships of "a/b.xml" live in "a/_rels/b.xml.rels".
    std::string relsName;
    const std::size_t slash = sourcePartName.rfind('/');
    if (slash == std::string_view::npos) {
        relsName = "_rels/" + std::string(sourcePartName) + ".rels";
    } else {
        relsName = std::string(sourcePartName.substr(0, slash + 1)) + "_rels/" +
                   std::string(sourcePartName.substr(slash + 1)) + ".rels";
    }
    std::vector<Relationship> out;
    // A part without a .rels part is no error: the result is empty.
    if (!hasPart(relsName)) return out;
    // A batch of elements at a time: only the relationships are kept, whatever else it holds.
    std::vector<char> xml = readPart(relsName);
    // The first callback returns an empty string for every node it is given. The second gets each
    // batch fragment and keeps only Relationship elements, with any namespace prefix stripped, so
    // a prefixed name also matches.
    ReadInBatches(
        BatchedPart{&xml, relsName, displayName_}, [](pugi::xml_node) { return std::string(); },
        [&](pugi::xml_node fragment) {
            for (const pugi::xml_node node : fragment.children()) {
                std::string_view name = node.name();
                if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
                    name.remove_prefix(colon + 1);
                if (name != "Relationship") continue;
                Relationship r;
                r.id = node.attribute("Id").value();
                r.type = node.attribute("Type").value();
                const std::string_view target = node.attribute("Target").value();
                // Only the exact value "External" marks a target external, and such a target is
                // kept verbatim; every other one is resolved against the source part, so
                // "media/a.png" from "word/document.xml" becomes "word/media/a.png".
                r.external = std::string_view(node.attribute("TargetMode").value()) == "External";
                r.target =
                    r.external ? std::string(target) : ResolvePartName(sourcePartName, target);
                out.push_back(std::move(r));
            }
        });
    return out;
}

}  // namespace tagloom::docx
