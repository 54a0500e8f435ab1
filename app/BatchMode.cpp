#include "app/BatchMode.h"

#include <filesystem>

#include "app/Commands.h"
#include "app/ExitCodes.h"
#include "convert/Conversion.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/DocumentDump.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The analysis on the batch road: a source that cannot be opened is reported with the file
// and the reason instead of ending the program unannounced.
int analyse(MainState& state, const std::string& source, RunReporter& reporter) {
    if (!isFile(source)) {
        reporter.message("Error executing commandline - Source-File not found: " + source);
        return kExitSourceUnreadable;
    }
    try {
        AnalyseSourceFile(state, source, reporter);
    } catch (const SourceError& e) {
        reporter.message("Error executing commandline - Source-File cannot be read: " +
                         std::string(e.what()));
        return kExitSourceUnreadable;
    }
    return kExitWritten;
}

// The window's message for a style without a row names neither; a script needs both.
int exitFor(const RunResult& result, RunReporter& reporter) {
    if (result.outcome == RunOutcome::RuleError && !result.error.empty()) {
        reporter.message(result.error);
    }
    return result.outcome == RunOutcome::Written ? kExitWritten : kExitConversionStopped;
}

std::string oneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

void BatchReporter::status(const std::string& text) {
    status_ = text;
    draw(true);
}

void BatchReporter::progressMaximum(std::int64_t maximum) {
    maximum_ = maximum;
    value_ = 0;
}

void BatchReporter::progressValue(std::int64_t value) {
    value_ = value;
    draw(false);
}

void BatchReporter::message(const std::string& text, const std::string& title) {
    (void)title;
    if (drawn_) out_ << "\r\x1b[K";
    drawn_ = false;
    out_ << oneLine(text) << '\n' << std::flush;
}

bool BatchReporter::ask(const std::string& question, const std::string& title) {
    message(question + " (answered no: there is nobody to ask)", title);
    return false;
}

void BatchReporter::finish() {
    if (!drawn_) return;
    out_ << "\r\x1b[K";
    if (!status_.empty()) out_ << oneLine(status_) << '\n';
    out_ << std::flush;
    drawn_ = false;
}

void BatchReporter::draw(bool force) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    out_ << "\r\x1b[K" << oneLine(status_);
    if (maximum_ > 0 && value_ > 0) {
        const std::int64_t percent = value_ >= maximum_ ? 100 : value_ * 100 / maximum_;
        out_ << " [" << percent << "%]";
    }
    out_ << std::flush;
    drawn_ = true;
}

int RunBatch(MainState& state, const CommandLineValues& values, RunReporter& reporter,
             const OpenWindows& openWindows) {
    // An empty value passes its existence test; the target is not tested.
    if (!values.source.empty() && !isFile(values.source)) {
        reporter.message("Error executing commandline - Source-File not found: " + values.source);
        return kExitSourceUnreadable;
    }
    if (!values.rules.empty() && !isFile(values.rules)) {
        reporter.message("Error executing commandline - Rules-File not found: " + values.rules);
        return kExitRulesUnreadable;
    }
    if (!values.source.empty()) {
        if (const int status = analyse(state, values.source, reporter)) return status;
    }
    if (!values.target.empty()) state.txtTarget = values.target;
    if (values.rules.empty()) return openWindows(state);
    try {
        LoadRulesAndTemplate(state, values.rules, reporter);
    } catch (const RuleFileError& e) {
        reporter.message("Error executing commandline - Rules-File cannot be read: " +
                         std::string(e.what()));
        return kExitRulesUnreadable;
    }
    return exitFor(ConvertClick(state, reporter), reporter);
}

int RunHtml(MainState& state, const CommandLineValues& values, RunReporter& reporter,
            std::ostream& out) {
    if (const int status = analyse(state, values.source, reporter)) return status;
    state.txtTarget = values.target;
    PrepareHtmlConversion(state, reporter);
    // Documents often use more than sixteen styles: here every style no row holds is
    // converted as the automatic rules treat any other style name.
    const int status =
        exitFor(ConvertActiveDocument(state, reporter,
                                      [](std::string_view styleName) -> std::optional<StyleRule> {
                                          return HtmlRuleForStyle(styleName);
                                      }),
                reporter);
    if (status == kExitWritten) out << state.txtTarget << '\n';
    return status;
}

int RunDump(const std::string& path, std::ostream& out, std::ostream& err) {
    try {
        out << dumpDocument(*OpenDocument(path));
        return kExitWritten;
    } catch (const SourceError& e) {
        err << e.what() << '\n';
        return kExitSourceUnreadable;
    }
}

}  // namespace tagloom
