/*
 * Converts many Word documents at once into a mirrored tree of XML or HTML targets, and writes a
 * console summary and an optional JSON Lines report. RunFolderCommand parses the arguments and
 * hands the options to RunFolder. RunFolder loads the shared rule set once, then asks
 * PlanFolderRun for the jobs and the records it settled at once. Worker threads then take jobs
 * from an atomic counter and run convertOne on each. Each finished record goes through one
 * mutex-guarded sink into the Console, the report and the worst exit class. An interrupt handler
 * sets a flag that stops workers from taking new jobs, and RunFolder then returns 128 + SIGINT.
 */
#include "app/FolderMode.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "app/Commands.h"
#include "app/ExitCodes.h"
#include "app/MainState.h"
#include "app/TargetGuard.h"
#include "convert/CharTable.h"
#include "convert/Conversion.h"
#include "convert/Template.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "source/DocumentOpener.h"
#include "source/SourceError.h"

namespace tagloom {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Every usage error of folder mode is worded this way, so a script sees the same shape as in
// one-file mode.
std::string usageError(const std::string& problem) {
    return "error in commandline: " + problem + "; type tagloom --help for help";
}

// The option's name when the argument is "--name" or "--name=value".
std::string_view optionName(std::string_view argument) {
    // Without an '=', find returns npos and substr keeps the whole argument; "--jobs=4" gives
    // "--jobs".
    return argument.substr(0, argument.find('='));
}

// Word documents come in two containers: a compound file (.doc) or a zip package (.docx).
// Anything else in a folder is not looked at further.
bool mayBeWordDocument(const fs::path& path) {
    // Only the first 8 bytes are read; a file shorter than that passes only the bytes it has to
    // HasWordSignature.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return true;  // let the reader name the problem
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return HasWordSignature(std::span<const std::uint8_t>(head, got));
}

// How bad a class is, for choosing the worst: a program fault, then the command line, then
// a conversion that stopped, then a source that cannot be read.
int severity(int exitClass) {
    // Values outside the named classes fall to the default and rank highest, so an unknown status
    // is never hidden by a known one.
    switch (exitClass) {
        case kExitWritten:
            return 0;
        case kExitSourceUnreadable:
            return 1;
        case kExitConversionStopped:
            return 2;
        case kExitRulesUnreadable:
            return 3;
        case kExitUsage:
            return 4;
        default:
            return 5;
    }
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A well-formed UTF-8 sequence passes; any other byte (a file name in another
            // encoding) becomes U+FFFD, so that every line stays valid JSON.
            const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            // Lead bytes 0x80 to 0xC1 get length 0 and so are invalid, as is a sequence that would
            // run past the end of the text.
            bool valid = length > 0 && i + length <= text.size() && !(c >= 0xF5);
            for (int k = 1; valid && k < length; ++k) {
                // Each following byte must be a continuation byte, 10xxxxxx.
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            if (valid && length == 3) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                // This rejects overlong three-byte forms (E0 followed by less than A0) and the
                // surrogate range (ED followed by A0 or more).
                valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
            }
            if (valid && length == 4) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                // This rejects overlong four-byte forms (F0 followed by less than 90) and code
                // points above U+10FFFF (F4 followed by 90 or more).
                valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
            }
            if (valid) {
                out.append(text.substr(i, length));
                // The loop's ++i moves past the last byte; "\xC3\xA9" is copied whole and i steps
                // by 2.
                i += length - 1;
            } else {
                // Only the one bad byte is replaced, and scanning resumes at the next byte. A
                // stray continuation byte after it has length 0, so it gets its own U+FFFD.
                out += "\xEF\xBF\xBD";
            }
        }
    }
    out += '"';
}

// Failed and any value outside the enum both give "failed".
const char* statusName(FolderRecord::Status status) {
    switch (status) {
        case FolderRecord::Status::Written:
            return "written";
        case FolderRecord::Status::Skipped:
            return "skipped";
        case FolderRecord::Status::Failed:
            break;
    }
    return "failed";
}

// Builds the record of a source that is refused before conversion, with the given exit class and
// reason.
FolderRecord failed(const std::string& source, const std::string& target, int exitClass,
                    const std::string& message) {
    FolderRecord record;
    record.source = source;
    record.target = target;
    record.status = FolderRecord::Status::Failed;
    record.exitClass = exitClass;
    record.message = message;
    return record;
}

// A path that names the same place however it was written, for comparing targets.
std::string placeOf(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves links and "..", but only for the part that exists. That lets a
    // target not yet written compare equal to the same place written another way.
    fs::path place = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // If canonicalisation fails, a purely lexical normal form is used. This call has no error
    // code, so it can throw.
    if (ec) place = fs::absolute(path).lexically_normal();
    return place.string();
}

// A file whose time cannot be read counts as oldest. An unreadable input then never makes a target
// look stale.
fs::file_time_type modified(const fs::path& path) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(path, ec);
    return ec ? fs::file_time_type::min() : time;
}

// Collects messages instead of showing them; nobody is asked anything.
class CollectingReporter : public RunReporter {
public:
    // Progress and status are dropped; only message text is kept, for the record's message.
    void status(const std::string&) override {}
    void progressMaximum(std::int64_t) override {}
    void progressValue(std::int64_t) override {}
    void message(const std::string& text, const std::string&) override {
        // Messages are joined with "; ", so "a" then "b" gives "a; b".
        if (!messages.empty()) messages += "; ";
        messages += text;
    }
    // Any question the conversion asks is answered no, since nobody is there to answer it.
    bool ask(const std::string&, const std::string&) override { return false; }

    std::string messages;
};

// What every document of a run shares; read only while the workers run.
struct Shared {
    // This is a reference, so the options must outlive every worker; RunFolder keeps them alive
    // until the threads are joined.
    const FolderOptions& options;
    fs::path programDirectory;
    MainState rules;  // the loaded rule set and its template
    // The newest time among the rule set, the template and, when used, the entity table. In
    // --update, a target counts as current only if it is newer than this.
    fs::file_time_type newestInput = fs::file_time_type::min();
};

// Makes a message fit on one console line and one report field.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// The files a document's run reads besides the document.
std::vector<RunInput> runInputs(const Shared& shared, const std::string& source) {
    std::vector<RunInput> inputs{{"the source document", source}};
    if (shared.options.html) {
        inputs.push_back({"the template", (shared.programDirectory / kHtmlTemplateName).string()});
    } else {
        inputs.push_back({"the rule set", shared.options.rules});
        inputs.push_back({"the template", TemplatePath(shared.rules.rules)});
    }
    inputs.push_back({"the entity table", (shared.programDirectory / kCharTableFile).string()});
    return inputs;
}

// One document, in a state of its own: nothing is shared with the other workers but the
// read-only rules, so any number of these run at once.
FolderRecord convertOne(const FolderPlan::Job& job, const Shared& shared) {
    // Every return goes through finish, which stamps the status, the one-line message and the
    // elapsed seconds, then returns a copy of record.
    const auto started = Clock::now();
    FolderRecord record;
    record.source = job.source.string();
    record.target = job.target.string();
    const auto finish = [&](FolderRecord::Status status, int exitClass, std::string message) {
        record.status = status;
        record.exitClass = exitClass;
        record.message = oneLine(std::move(message));
        record.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        return record;
    };

    if (shared.options.update) {
        std::error_code ec;
        const fs::file_time_type target = fs::last_write_time(job.target, ec);
        // Skipped only if the target exists and is strictly newer than both its source and every
        // shared input. If the target's time cannot be read, the document is converted.
        if (!ec && target > modified(job.source) && target > shared.newestInput) {
            return finish(FolderRecord::Status::Skipped, kExitWritten, "up to date");
        }
    }
    try {
        CollectingReporter reporter;
        // Each document gets a fresh state. Shared rules are copied into it later, so no worker
        // writes to what the others read.
        MainState state;
        for (StyleRule& row : state.rules.rows) row.level = "1";
        state.programDirectory = shared.programDirectory;
        try {
            AnalyseSourceFile(state, record.source, reporter);
        } catch (const SourceError& e) {
            // An unreadable source gets class 3, as a one-file run would; the reader's reason
            // becomes the message.
            return finish(FolderRecord::Status::Failed, kExitSourceUnreadable, e.reason());
        }
        // Paragraphs and warnings are kept even if a later step fails, so the report still shows
        // what was read.
        record.paragraphs = state.ParagraphCount;
        if (state.document) {
            const auto warnings = state.document->warnings();
            record.warnings.assign(warnings.begin(), warnings.end());
        }

        std::error_code ec;
        fs::create_directories(job.target.parent_path(), ec);
        // An error from create_directories is ignored when the folder is there anyway.
        if (ec && !fs::is_directory(job.target.parent_path())) {
            return finish(FolderRecord::Status::Failed, kExitConversionStopped,
                          "cannot create the folder " + job.target.parent_path().string() + ": " +
                              ec.message());
        }
        // As on the command line: never a file the run reads, however written, and only a
        // regular file the user may replace.
        if (const std::string refusal =
                TargetRefusal(record.target, runInputs(shared, record.source));
            !refusal.empty()) {
            return finish(FolderRecord::Status::Failed, kExitConversionStopped, refusal);
        }
        state.txtTarget = record.target;
        FallbackRule fallback;
        if (shared.options.html) {
            // HTML mode prepares its own rules per document; any failure reports what the reporter
            // collected.
            if (!PrepareHtmlConversion(state, reporter)) {
                return finish(FolderRecord::Status::Failed, kExitConversionStopped,
                              reporter.messages);
            }
            fallback = HtmlFallbackRule();
        } else {
            // The rule set and template frame come from the single load in RunFolder.
            state.rules = shared.rules.rules;
            state.templateFrame = shared.rules.templateFrame;
        }
        const RunResult result = ConvertActiveDocument(state, reporter, fallback);
        if (result.outcome == RunOutcome::Written) {
            return finish(FolderRecord::Status::Written, kExitWritten, reporter.messages);
        }
        // An explicit error from the conversion is preferred; otherwise the collected messages
        // explain the stop.
        return finish(FolderRecord::Status::Failed, kExitConversionStopped,
                      result.error.empty() ? reporter.messages : result.error);
    } catch (const std::exception& e) {
        // Any other exception fails only this document with class 1, so the other workers go on.
        return finish(FolderRecord::Status::Failed, kExitUnexpected,
                      std::string("unexpected error: ") + e.what());
    }
}

// Formats rounded seconds as m:ss, or h:mm:ss from an hour on: 125 gives "2:05", 3725 gives
// "1:02:05".
std::string duration(double seconds) {
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// The console of a run: failure lines, and on a terminal one progress line redrawn in place.
class Console {
public:
    Console(std::ostream& err, bool terminal, std::size_t total, bool verbose)
        : err_(err),
          terminal_(terminal),
          verbose_(verbose),
          total_(total),
          started_(Clock::now()) {}

    // Called under the run's mutex for every record, settled ones included, so done_ counts up to
    // total_.
    void record(const FolderRecord& record) {
        if (verbose_ && !record.warnings.empty()) {
            // The progress line is wiped first, so the text does not land in the middle of the
            // bar.
            clear();
            for (const std::string& warning : record.warnings)
                err_ << "tagloom: " << record.source << ": warning: " << warning << '\n';
        }
        if (record.status == FolderRecord::Status::Failed) {
            clear();
            err_ << "tagloom: " << record.source << ": " << record.message << '\n';
            ++failed_;
        } else if (record.status == FolderRecord::Status::Written) {
            ++written_;
        } else {
            ++skipped_;
        }
        ++done_;
        draw(false);
    }

    void draw(bool force) {
        if (!terminal_) return;
        const auto now = Clock::now();
        // Redraws at most every 200 ms unless forced; the first draw always happens.
        if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
        lastDraw_ = now;
        const double elapsed = std::chrono::duration<double>(now - started_).count();
        const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0;
        constexpr std::size_t kWidth = 24;
        // With 48 records and 12 done, 12 * 24 / 48 fills 6 of 24 cells. Zero records shows a full
        // bar.
        const std::size_t filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
        std::string bar(filled, '#');
        bar.resize(kWidth, '-');
        char line[160];
        std::snprintf(line, sizeof line, "[%s] %zu/%zu  %zu failed  %.1f docs/s", bar.c_str(),
                      done_, total_, failed_, rate);
        // A carriage return and the erase-line sequence redraw the same line in place.
        err_ << "\r\x1b[K" << line;
        if (rate > 0 && done_ < total_) {
            // Remaining time assumes the rate so far: 36 left at 2.0 docs/s shows "0:18 left".
            err_ << "  " << duration(static_cast<double>(total_ - done_) / rate) << " left";
        }
        err_ << std::flush;
        drawn_ = true;
    }

    void clear() {
        if (drawn_) err_ << "\r\x1b[K" << std::flush;
        drawn_ = false;
    }

    // The rate here counts only written documents, while the progress rate counts every finished
    // record.
    void summary(bool interrupted) {
        clear();
        const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
        char line[200];
        std::snprintf(line, sizeof line,
                      "tagloom: %zu written, %zu skipped, %zu failed in %.1f s (%.1f documents/s)",
                      written_, skipped_, failed_, elapsed,
                      elapsed > 0 ? static_cast<double>(written_) / elapsed : 0.0);
        err_ << line << '\n';
        if (interrupted) {
            // total_ - done_ counts what never reached the console, which is the jobs no worker
            // took.
            err_ << "tagloom: interrupted: " << total_ - done_
                 << " documents were not converted; run again with --update to finish\n";
        }
        err_ << std::flush;
    }

private:
    std::ostream& err_;
    bool terminal_;
    bool verbose_;
    std::size_t total_;
    Clock::time_point started_;
    Clock::time_point lastDraw_{};
    bool drawn_ = false;
    std::size_t done_ = 0, written_ = 0, skipped_ = 0, failed_ = 0;
};

// Set by the interrupt handler, read by the workers: lock-free, so safe in a handler.
std::atomic<bool> stopRequested{false};
// The handler only stores to this atomic, which must be lock-free to be used from a signal
// handler.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RequestStop(int) {
    stopRequested = true;
}

// While alive, the first interrupt lets the documents under way finish and starts no more;
// a second one ends the program as usual.
class InterruptGuard {
public:
    // The flag is cleared first, so an interrupt from an earlier run does not stop this one.
    InterruptGuard() {
        stopRequested = false;
        struct sigaction action = {};
        action.sa_handler = RequestStop;
        // SA_RESETHAND restores the default action after the first signal, so a second SIGINT or
        // SIGTERM ends the process.
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        // The previous handlers are saved so the destructor can put them back.
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction oldInt_ = {}, oldTerm_ = {};
};

}  // namespace

bool IsFolderInvocation(const std::vector<std::string>& arguments) {
    // Folder mode needs the first argument to be an option. "a.doc --out-dir out" stays in
    // one-file mode, while "--out-dir=out a.doc" is folder mode.
    if (arguments.empty() || !arguments.front().starts_with("--")) return false;
    const auto holds = [&](auto test) {
        return std::any_of(arguments.begin(), arguments.end(), test);
    };
    // Help and version win over everything, as in the one-file mode.
    if (holds([](const std::string& a) { return a == "--help" || a == "-h" || a == "--version"; }))
        return false;
    // Both "--out-dir X" and "--out-dir=X" count.
    return holds([](const std::string& a) { return optionName(a) == "--out-dir"; });
}

FolderArguments ParseFolderArguments(const std::vector<std::string>& arguments) {
    FolderArguments result;
    FolderOptions& options = result.options;
    bool outDirGiven = false, rulesGiven = false, jobsGiven = false, reportGiven = false;
    bool onlySources = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--", even arguments that begin with "--" are sources.
        if (onlySources || !argument.starts_with("--")) {
            options.sources.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlySources = true;
            continue;
        }
        const std::string name(optionName(argument));
        // A value counts as attached when an '=' follows the name, even with nothing after it.
        const bool hasValue = name.size() < argument.size();
        if (name == "--html" || name == "--update" || name == "--verbose") {
            bool& flag = name == "--html"     ? options.html
                         : name == "--update" ? options.update
                                              : options.verbose;
            if (hasValue) {
                result.error = usageError(name + " takes no value");
            } else if (flag) {
                result.error = usageError(name + " given twice");
            }
            flag = true;
            if (!result.error.empty()) return result;
            continue;
        }
        // Each option that takes a value may appear once. Any other option is rejected here,
        // including the one-file mode's options.
        bool* given = name == "--out-dir"  ? &outDirGiven
                      : name == "--rules"  ? &rulesGiven
                      : name == "--jobs"   ? &jobsGiven
                      : name == "--report" ? &reportGiven
                                           : nullptr;
        if (given == nullptr) {
            result.error = usageError(name + " cannot be used with --out-dir");
            return result;
        }
        if (*given) {
            result.error = usageError(name + " given twice");
            return result;
        }
        *given = true;
        std::string value;
        if (hasValue) {
            value = argument.substr(name.size() + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even if it starts with "--", so "--rules
            // --html" makes "--html" the rule file.
            value = arguments[++i];
        }
        // A missing value, at the end of the line or as "--out-dir=", is a usage error.
        if (value.empty()) {
            result.error =
                usageError(name + (name == "--jobs" ? " needs a number" : " needs a file"));
            return result;
        }
        if (name == "--out-dir") {
            options.outDir = value;
        } else if (name == "--rules") {
            options.rules = value;
        } else if (name == "--report") {
            options.report = value;
        } else {
            unsigned jobs = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), jobs);
            // The whole text must be a number from 1 to 1024, so "8x", "0" and "2000" are all
            // refused.
            if (error != std::errc() || end != value.data() + value.size() || jobs < 1 ||
                jobs > 1024) {
                result.error =
                    usageError("--jobs needs a number from 1 to 1024, not \"" + value + "\"");
                return result;
            }
            options.jobs = jobs;
        }
    }
    // Exactly one of --rules and --html must be given: both, or neither, is an error.
    if (options.html == rulesGiven) {
        result.error = usageError(options.html ? "--rules and --html exclude each other"
                                               : "--out-dir needs --rules RUL or --html");
    } else if (options.sources.empty()) {
        result.error = usageError("--out-dir needs at least one source file or folder");
    }
    return result;
}

// One report line, e.g.
// {"source":"a.doc","target":"out/a.xml","status":"written","exit":0,"message":"","paragraphs":12,"seconds":0.125};
// warnings are not part of it.
std::string ReportLine(const FolderRecord& record) {
    std::string line = "{\"source\":";
    appendJsonString(line, record.source);
    line += ",\"target\":";
    appendJsonString(line, record.target);
    line += ",\"status\":\"";
    line += statusName(record.status);
    line += "\",\"exit\":" + std::to_string(record.exitClass);
    line += ",\"message\":";
    appendJsonString(line, record.message);
    line += ",\"paragraphs\":" + std::to_string(record.paragraphs);
    char seconds[32];
    // Three decimals give millisecond precision.
    std::snprintf(seconds, sizeof seconds, "%.3f", record.seconds);
    line += ",\"seconds\":";
    line += seconds;
    line += '}';
    return line;
}

int WorstExitClass(int a, int b) {
    // On equal severity the first argument is kept.
    return severity(b) > severity(a) ? b : a;
}

FolderPlan PlanFolderRun(const FolderOptions& options) {
    FolderPlan plan;
    const std::string extension = options.html ? ".html" : ".xml";
    // Compared as a resolved place, so an output folder inside a source folder is recognised
    // however it was written.
    const std::string outPlace = placeOf(options.outDir);
    // Keyed by the resolved target place, so two sources bound for one file are caught even when
    // the paths are written differently.
    std::map<std::string, std::string> claimed;  // target place -> the source that has it

    const auto add = [&](const fs::path& source, const fs::path& relative) {
        fs::path target = options.outDir / relative;
        // The extension is replaced, so a.doc and a.docx in one folder both want a.xml. In sorted
        // order a.doc comes first and takes it, and a.docx is refused with "same target as".
        target.replace_extension(extension);
        const std::string place = placeOf(target);
        if (place == placeOf(source)) {
            plan.settled.push_back(failed(source.string(), target.string(), kExitUsage,
                                          "the target would be the source itself"));
            return;
        }
        const auto [it, fresh] = claimed.emplace(place, source.string());
        if (!fresh) {
            plan.settled.push_back(failed(source.string(), target.string(), kExitUsage,
                                          "same target as " + it->second));
            return;
        }
        plan.jobs.push_back({source, target});
    };

    for (const std::string& given : options.sources) {
        const fs::path source(given);
        std::error_code ec;
        // If status fails for a reason other than not_found, the path falls to the last branch and
        // is treated as a file.
        const fs::file_status status = fs::status(source, ec);
        if (fs::is_directory(status)) {
            std::vector<fs::path> files;
            fs::recursive_directory_iterator it(source,
                                                fs::directory_options::skip_permission_denied, ec);
            // Any error, from increment or from the entry checks sharing ec, ends the walk. The
            // files found so far are still planned.
            for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (it->is_directory(ec)) {
                    // The targets of this run are no sources of it.
                    if (placeOf(it->path()) == outPlace) it.disable_recursion_pending();
                } else if (it->is_regular_file(ec)) {
                    files.push_back(it->path());
                }
            }
            if (ec) {
                plan.settled.push_back(failed(given, "", kExitSourceUnreadable,
                                              "cannot be read completely: " + ec.message()));
            }
            // Sorting makes the order of jobs, and which source wins a clashing target, the same
            // on every run.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                if (mayBeWordDocument(file)) {
                    // The path relative to the folder given is kept, so the target tree mirrors
                    // the source tree under outDir.
                    add(file, file.lexically_relative(source));
                } else {
                    FolderRecord record;
                    record.source = file.string();
                    record.status = FolderRecord::Status::Skipped;
                    record.message = "not a Word document";
                    plan.settled.push_back(record);
                }
            }
        } else if (status.type() == fs::file_type::not_found) {
            plan.settled.push_back(failed(given, "", kExitSourceUnreadable, "does not exist"));
        } else {
            // A file named on the command line is converted whatever it holds; the reader
            // says what is wrong with it.
            add(source, source.filename());
        }
    }
    // A target that is another document of the run would replace that document before or
    // after it is read: such a target is refused.
    std::map<std::string, std::string> sourcePlaces;
    for (const FolderPlan::Job& job : plan.jobs)
        sourcePlaces.emplace(placeOf(job.source), job.source.string());
    std::vector<FolderPlan::Job> jobs;
    for (FolderPlan::Job& job : plan.jobs) {
        const auto it = sourcePlaces.find(placeOf(job.target));
        if (it == sourcePlaces.end()) {
            jobs.push_back(std::move(job));
        } else {
            plan.settled.push_back(failed(job.source.string(), job.target.string(), kExitUsage,
                                          "the target would be the source " + it->second));
        }
    }
    plan.jobs = std::move(jobs);
    return plan;
}

int RunFolder(const FolderOptions& options, const fs::path& programDirectory, std::ostream& err,
              bool terminal) {
    Shared shared{options, programDirectory, {}, fs::file_time_type::min()};
    shared.rules.programDirectory = programDirectory;
    // The shared state is prepared the same way as each document's own state in convertOne before
    // the rules are loaded.
    for (StyleRule& row : shared.rules.rules.rows) row.level = "1";
    CollectingReporter loadReporter;
    if (options.html) {
        shared.newestInput = modified(programDirectory / kHtmlTemplateName);
    } else {
        std::error_code ec;
        // A missing rule file is reported before LoadRulesAndTemplate is ever called.
        if (!fs::is_regular_file(options.rules, ec)) {
            err << "tagloom: " << options.rules << ": the rule set does not exist\n";
            return kExitRulesUnreadable;
        }
        try {
            bool templateRead = true;
            LoadRulesAndTemplate(shared.rules, options.rules, loadReporter, &templateRead);
            // Output without the template the rule set names would pass for the real thing.
            if (!templateRead) {
                err << "tagloom: " << oneLine(loadReporter.messages)
                    << "; the conversion stopped: nothing was written\n";
                return kExitConversionStopped;
            }
        } catch (const RuleFileError& e) {
            err << "tagloom: the rule set cannot be read: " << oneLine(e.what()) << '\n';
            return kExitRulesUnreadable;
        }
        shared.newestInput =
            std::max(modified(options.rules), modified(shared.rules.rules.txtTemplate));
        // The entity table only counts as an input when chkUml is 1.
        if (shared.rules.rules.chkUml == 1) {
            shared.newestInput =
                std::max(shared.newestInput, modified(programDirectory / kCharTableFile));
        }
    }
    // Warnings from loading go out once, before any document, and do not stop the run.
    if (!loadReporter.messages.empty())
        err << "tagloom: " << oneLine(loadReporter.messages) << '\n';

    std::ofstream report;
    if (!options.report.empty()) {
        // Truncated before planning, so a failed open stops the run before any work. Each line is
        // flushed so an interrupted run keeps what it finished.
        report.open(options.report, std::ios::binary | std::ios::trunc);
        if (!report) {
            err << "tagloom: " << options.report << ": the report cannot be written\n";
            return kExitUsage;
        }
    }

    const FolderPlan plan = PlanFolderRun(options);
    // The total includes settled records, so the bar reaches its end only when every source has a
    // record.
    Console console(err, terminal, plan.jobs.size() + plan.settled.size(), options.verbose);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t finishedJobs = 0;
    int worst = kExitWritten;
    // Called only while mutex is held or before any worker starts, so console, worst and report
    // are never touched by two threads at once.
    const auto take = [&](const FolderRecord& record) {
        console.record(record);
        worst = WorstExitClass(worst, record.exitClass);
        if (report.is_open()) report << ReportLine(record) << '\n' << std::flush;
    };
    for (const FolderRecord& record : plan.settled) take(record);

    // libzip turns the packages' DOS times into time_t through mktime, and glibc reads the
    // time zone on its first use; once here, the workers' calls find it read already.
    ::tzset();
    const InterruptGuard interruptGuard;
    // Each fetch_add hands out a distinct index, so no job is converted twice. Workers fetch past
    // the end once and stop.
    std::atomic<std::size_t> next{0};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Never more workers than jobs; with no jobs, no thread starts and the wait loop below is
    // skipped.
    const std::size_t workers =
        std::min<std::size_t>(options.jobs ? options.jobs : cores, plan.jobs.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                // The stop flag is checked before each new job; a job already under way finishes
                // and its record is kept.
                while (!stopRequested) {
                    const std::size_t index = next.fetch_add(1);
                    if (index >= plan.jobs.size()) break;
                    const FolderRecord record = convertOne(plan.jobs[index], shared);
                    const std::lock_guard lock(mutex);
                    take(record);
                    ++finishedJobs;
                    changed.notify_all();
                }
            });
        }
        std::unique_lock lock(mutex);
        while (finishedJobs < plan.jobs.size() && !stopRequested) {
            // The timeout lets the bar and the time estimate refresh while no document finishes,
            // and lets the loop notice an interrupt.
            changed.wait_for(lock, std::chrono::milliseconds(250));
            console.draw(false);
        }
        // The workers take the lock for their last records before they can be joined.
        lock.unlock();
    }
    // This counts jobs that finished, not jobs taken, so an interrupt that lands after the last
    // job has begun but before it finishes still counts as interrupted.
    const bool interrupted = finishedJobs < plan.jobs.size();
    console.summary(interrupted);
    // A failing stream at the end means some report line was not written; the run's exit class is
    // raised to at least 1.
    if (report.is_open() && !report) {
        err << "tagloom: " << options.report << ": the report could not be written completely\n";
        worst = WorstExitClass(worst, kExitUnexpected);
    }
    // An interrupted run returns 128 + SIGINT whatever the worst class was, and whichever of the
    // two signals stopped it.
    if (interrupted) return 128 + SIGINT;
    return worst;
}

}  // namespace tagloom

namespace tagloom {

int RunFolderCommand(const std::vector<std::string>& arguments, const fs::path& programDirectory,
                     std::ostream& err, bool terminal) {
    // A usage error stops here with class 2; nothing is planned or loaded.
    const FolderArguments parsed = ParseFolderArguments(arguments);
    if (!parsed.error.empty()) {
        err << parsed.error << '\n';
        return kExitUsage;
    }
    return RunFolder(parsed.options, programDirectory, err, terminal);
}

}  // namespace tagloom
