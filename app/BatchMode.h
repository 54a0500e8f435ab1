// The batch mode: one conversion from the command line, no window, no question, an exit status.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "app/MainState.h"
#include "base/RunReporter.h"

namespace tagloom {

// The start of every line the batch mode writes on stderr.
inline constexpr const char* kMessagePrefix = "tagloom: ";

// Reports on a stream (stderr): each message one line, "tagloom: " first; status and progress only
// on a terminal, redrawn in place and at most a few times a second. Questions answer no.
class BatchReporter : public RunReporter {
public:
    BatchReporter(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    ~BatchReporter() override { finish(); }

    void status(const std::string& text) override;
    void progressMaximum(std::int64_t maximum) override;
    void progressValue(std::int64_t value) override;
    void message(const std::string& text, const std::string& title = kProgramTitle) override;
    bool ask(const std::string& question, const std::string& title = kProgramTitle) override;

    // Clears the progress line, leaving the last status on a line of its own.
    void finish();

private:
    void draw(bool force);

    std::ostream& out_;
    bool terminal_;
    std::string status_;
    std::int64_t maximum_ = 0;
    std::int64_t value_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// Where the batch flow would open the windows (no rule set given): the caller decides
// whether they can open, and returns the exit status.
using OpenWindows = std::function<int(MainState&)>;

// The batch flow over the three values: existence tests, analysis, target, rule-set load,
// conversion. Returns an exit status of app/ExitCodes.h; messages go to the reporter.
// With verbose, the reader's warnings go to the reporter, one message each:
// "tagloom: FILE: warning: TEXT".
int RunBatch(MainState& state, const CommandLineValues& values, RunReporter& reporter,
             const OpenWindows& openWindows, bool verbose = false);

// The checks of RunBatch and RunHtml turn away, before anything is read, a target that
// TargetRefusal (app/TargetGuard.h) refuses against the files the run reads.

// --html: analysis, the automatic HTML rules and the conversion; a style that no row holds
// gets what the automatic rules give any other style name. On success the target's path
// is written to out.
int RunHtml(MainState& state, const CommandLineValues& values, RunReporter& reporter,
            std::ostream& out, bool verbose = false);

// --dump: what the reader understood of the document, on out; the failure on err.
int RunDump(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace tagloom
