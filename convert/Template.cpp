/*
 * Loads an output template and wraps the converted text in it. ReadTemplate resolves the file
 * through TemplatePath, splits it into lines and accepts it only when some line holds
 * kTemplateMarker. On every failure it empties rules.txtTemplate and clears the frame, so
 * FrameWithTemplate then sees count 0 and only adds a closing CR LF. Otherwise FrameWithTemplate
 * puts the lines before the marker line in front of the working text and the lines after it
 * behind, dropping the marker line itself.
 */
#include "convert/Template.h"

#include <filesystem>

#include "base/FileRead.h"
#include "base/MessageText.h"

namespace tagloom {

namespace {

// Lines end at CR LF, CR or a lone LF (templates written on Linux).
std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // a line was started or ended by a line end
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line end, not two: the LF is skipped so no empty line appears between
            // them.
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            line.push_back(c);
            pending = true;
        }
    }
    // Text after the last line end is a line too, so "a\r\nb" and "a\r\nb\r\n" both give two
    // lines; an empty file gives none.
    if (pending) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

void ClearTemplate(TemplateFrame& frame) {
    frame.lines.clear();
    frame.count = 0;
}

std::string TemplatePath(const RuleSet& rules) {
    const std::filesystem::path name(rules.txtTemplate);
    // Empty or absolute names, and templates not tied to a rule set file, are used as they stand.
    if (name.empty() || name.is_absolute() || rules.txtRuleset.empty()) return rules.txtTemplate;
    const std::filesystem::path beside =
        std::filesystem::path(rules.txtRuleset).parent_path() / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    return rules.txtTemplate;
}

bool ReadTemplate(RuleSet& rules, TemplateFrame& frame, RunReporter& reporter) {
    const std::string name = TemplatePath(rules);
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec)) {
        reporter.message("Template " + QuotedText(name) + " not found!");
        rules.txtTemplate.clear();
        ClearTemplate(frame);
        return false;
    }
    std::string content;
    try {
        content = ReadWholeFile(name);
    } catch (const FileReadError& e) {
        reporter.message("Template " + QuotedText(name) + " " + e.reason());
        rules.txtTemplate.clear();
        ClearTemplate(frame);
        return false;
    }
    std::vector<std::string> lines = splitLines(content);
    bool found = false;
    for (const std::string& line : lines) {
        if (line.find(kTemplateMarker) != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        ClearTemplate(frame);
        rules.txtTemplate.clear();
        reporter.message(
            "File not loaded - This file is not usefull as template. Please read the manual!");
        return false;
    }
    // count is the number of lines read; the extra empty line lets FrameWithTemplate read index
    // count, which its loops include.
    frame.count = static_cast<std::int64_t>(lines.size());
    lines.emplace_back();  // the empty line behind the last one read
    frame.lines = std::move(lines);
    return true;
}

std::string FrameWithTemplate(const TemplateFrame& frame, std::string workingText) {
    const std::int64_t count = frame.count;
    if (count <= 0) {  // no template: the working text alone, without copying it
        workingText += "\r\n";
        return workingText;
    }
    std::string out;
    std::int64_t marker = count;  // no template: no header, no footer
    if (count > 0) {
        // Header: each line up to the first one holding the marker, which is left out along with
        // any text beside the marker on it.
        for (std::int64_t i = 0; i <= count; ++i) {
            if (frame.lines[static_cast<std::size_t>(i)].find(kTemplateMarker) !=
                std::string::npos) {
                marker = i;
                break;
            }
            out += frame.lines[static_cast<std::size_t>(i)];
            out += "\r\n";
        }
        out += "\r\n\r\n";
    }
    // Footer: a line end, then each line after the marker through the appended empty one; for the
    // lines "top", marker, "end" (count 3) the header is "top\r\n\r\n\r\n" and the footer
    // "\r\nend\r\n\r\n".
    std::string footer = "\r\n";
    if (count > 0) {
        for (std::int64_t i = marker + 1; i <= count; ++i) {
            footer += frame.lines[static_cast<std::size_t>(i)];
            footer += "\r\n";
        }
    }
    // Where the working text has the room, header and footer go into it: a large text is not
    // held twice.
    if (workingText.capacity() >= out.size() + workingText.size() + footer.size()) {
        workingText.insert(0, out);
        workingText += footer;
        return workingText;
    }
    out.reserve(out.size() + workingText.size() + footer.size());
    out += workingText;
    out += footer;
    return out;
}

}  // namespace tagloom
