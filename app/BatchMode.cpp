#include "app/BatchMode.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ExitCodes.h"
#include "app/TargetGuard.h"
#include "base/MessageText.h"
#include "convert/CharTable.h"
#include "convert/Conversion.h"
#include "convert/Template.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/DocumentDump.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

namespace {

// The message for an input that cannot be read as a file, or "" when it is a regular file.
std::string inputProblem(const std::string& what, const std::string& path) {
    const std::string prefix = "Error executing commandline - " + what;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return prefix + " not found: " + QuotedText(path);
        return prefix + " " + QuotedText(path) + " cannot be read: " + std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) return prefix + " " + QuotedText(path) + " is a directory";
    if (!S_ISREG(info.st_mode)) return prefix + " " + QuotedText(path) + " is not a regular file";
    return {};
}

// The analysis on the batch road: a source that cannot be opened is reported with the file
// and the reason instead of ending the program unannounced; so is one too large for memory.
int analyse(MainState& state, const std::string& source, RunReporter& reporter, bool verbose) {
    if (const std::string problem = inputProblem("Source-File", source); !problem.empty()) {
        reporter.message(problem);
        return kExitSourceUnreadable;
    }
    const std::string prefix = "Error executing commandline - Source-File cannot be read: ";
    try {
        AnalyseSourceFile(state, source, reporter);
    } catch (const SourceError& e) {
        reporter.message(prefix + QuotedText(e.file()) + ": " + PrintableText(e.reason()));
        return kExitSourceUnreadable;
    } catch (const std::bad_alloc&) {
        reporter.message(prefix + QuotedText(source) + ": not enough memory to read the document");
        return kExitSourceUnreadable;
    }
    if (verbose && state.document) {
        for (const std::string& warning : state.document->warnings())
            reporter.message("tagloom: " + source + ": warning: " + warning);
    }
    return kExitWritten;
}

// The target checked against the files the run reads; a refusal is said and stops the run.
bool targetAccepted(const std::string& target, const std::vector<RunInput>& inputs,
                    RunReporter& reporter) {
    const std::string refusal = TargetRefusal(target, inputs);
    if (refusal.empty()) return true;
    reporter.message(refusal);
    return false;
}

std::string entityTable(const MainState& state) {
    return (state.programDirectory / kCharTableFile).string();
}

// True when the rule set stopped the run: a style without a row, or a field that is no tag.
bool stoppedByRules(const RunResult& result) {
    return result.outcome == RunOutcome::RuleError || result.outcome == RunOutcome::InvalidName;
}

// The window's message for a style without a row names neither; a script needs both. prefix
// comes first (the rule file, when the rule set stopped the run).
int exitFor(const RunResult& result, RunReporter& reporter, const std::string& prefix = "") {
    if (result.outcome == RunOutcome::RuleError && !result.error.empty()) {
        reporter.message(prefix + result.error);
    }
    return result.outcome == RunOutcome::Written ? kExitWritten : kExitConversionStopped;
}

// Holds a run's messages until its outcome is known, so that those of a run the rule set
// stopped can name the rule file first, as a rule file that cannot be read does; status and
// progress pass straight on.
class HeldMessages : public RunReporter {
public:
    explicit HeldMessages(RunReporter& out) : out_(out) {}
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    ~HeldMessages() override { deliver(""); }

    void status(const std::string& text) override { out_.status(text); }
    void progressMaximum(std::int64_t maximum) override { out_.progressMaximum(maximum); }
    void progressValue(std::int64_t value) override { out_.progressValue(value); }
    void message(const std::string& text, const std::string& title) override {
        held_.emplace_back(text, title);
    }
    bool ask(const std::string& question, const std::string& title) override {
        return out_.ask(question, title);
    }
    void elapsed(double seconds) override { out_.elapsed(seconds); }

    // Passes the held messages on, each with prefix first.
    void deliver(const std::string& prefix) {
        for (const auto& [text, title] : held_) out_.message(prefix + text, title);
        held_.clear();
    }

private:
    RunReporter& out_;
    std::vector<std::pair<std::string, std::string>> held_;
};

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
    // Every line says whose it is; what came from a file cannot move the cursor.
    const std::string line = PrintableText(oneLine(text));
    if (!line.starts_with(kMessagePrefix)) out_ << kMessagePrefix;
    out_ << line << '\n' << std::flush;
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
             const OpenWindows& openWindows, bool verbose) {
    if (!values.source.empty()) {
        if (const std::string problem = inputProblem("Source-File", values.source);
            !problem.empty()) {
            reporter.message(problem);
            return kExitSourceUnreadable;
        }
    }
    if (!values.rules.empty()) {
        if (const std::string problem = inputProblem("Rules-File", values.rules);
            !problem.empty()) {
            reporter.message(problem);
            return kExitRulesUnreadable;
        }
        // A conversion without a source would write an empty document as if it had worked.
        if (values.source.empty()) {
            reporter.message(kSyntaxError + std::string(": a conversion needs a source document"));
            return kExitUsage;
        }
        if (values.target.empty()) {
            reporter.message("select target-file first!");
            return kExitUsage;
        }
        if (!targetAccepted(values.target,
                            {{"the source document", values.source},
                             {"the rule set", values.rules},
                             {"the entity table", entityTable(state)}},
                            reporter)) {
            return kExitConversionStopped;
        }
    }
    if (!values.source.empty()) {
        if (const int status = analyse(state, values.source, reporter, verbose)) return status;
    }
    if (!values.target.empty()) state.txtTarget = values.target;
    if (values.rules.empty()) return openWindows(state);
    try {
        bool templateRead = true;
        LoadRulesAndTemplate(state, values.rules, reporter, &templateRead);
        if (!templateRead) {
            reporter.message("the conversion stopped: nothing was written");
            return kExitConversionStopped;
        }
    } catch (const RuleFileError& e) {
        reporter.message(
            "Error executing commandline - Rules-File cannot be read: " + QuotedText(e.file()) +
            ": " + (e.line() > 0 ? "line " + std::to_string(e.line()) + ": " : "") +
            PrintableText(e.reason()));
        return kExitRulesUnreadable;
    }
    // The template is known only now, from the rule set.
    if (!targetAccepted(values.target, {{"the template", TemplatePath(state.rules)}}, reporter)) {
        return kExitConversionStopped;
    }
    HeldMessages held(reporter);
    const RunResult result = ConvertClick(state, held);
    const std::string prefix = stoppedByRules(result) ? QuotedText(values.rules) + ": " : "";
    held.deliver(prefix);
    return exitFor(result, reporter, prefix);
}

int RunHtml(MainState& state, const CommandLineValues& values, RunReporter& reporter,
            std::ostream& out, bool verbose) {
    if (const std::string problem = inputProblem("Source-File", values.source); !problem.empty()) {
        reporter.message(problem);
        return kExitSourceUnreadable;
    }
    const std::string target = HtmlTarget(values.target, values.source);
    if (!targetAccepted(target,
                        {{"the source document", values.source},
                         {"the template", (state.programDirectory / kHtmlTemplateName).string()},
                         {"the entity table", entityTable(state)}},
                        reporter)) {
        return kExitConversionStopped;
    }
    if (const int status = analyse(state, values.source, reporter, verbose)) return status;
    state.txtTarget = target;
    if (!PrepareHtmlConversion(state, reporter)) {
        reporter.message("the conversion stopped: nothing was written");
        return kExitConversionStopped;
    }
    // Documents often use more than sixteen styles: here every style no row holds is
    // converted as the automatic rules treat any other style name.
    const int status =
        exitFor(ConvertActiveDocument(state, reporter, HtmlFallbackRule()), reporter);
    if (status == kExitWritten && state.txtTarget != kStandardOutputTarget) {
        out << state.txtTarget << '\n';
    }
    return status;
}

int RunDump(const std::string& path, std::ostream& out, std::ostream& err) {
    try {
        const std::shared_ptr<const WordDocument> document = OpenDocument(path);
        for (const std::string& warning : document->warnings()) {
            err << kMessagePrefix << QuotedText(path) << ": " << warning << '\n';
        }
        out << DumpDocument(*document);
        return kExitWritten;
    } catch (const SourceError& e) {
        err << "tagloom: " << QuotedText(e.file()) << ": " << PrintableText(e.reason()) << '\n';
        return kExitSourceUnreadable;
    } catch (const std::bad_alloc&) {
        err << "tagloom: " << QuotedText(path) << ": not enough memory to read the document\n";
        return kExitSourceUnreadable;
    }
}

}  // namespace tagloom
