// How a conversion or an analysis tells the user what it does: the window or the batch mode.
#pragma once

#include <cstdint>
#include <string>

namespace tagloom {

inline constexpr const char* kProgramTitle = "tagloom";

class RunReporter {
public:
    virtual ~RunReporter() = default;

    // The status line (lblInfoNeu).
    virtual void status(const std::string& text) = 0;
    // The progress bar (barStatus).
    virtual void progressMaximum(std::int64_t maximum) = 0;
    virtual void progressValue(std::int64_t value) = 0;
    // A message box with an OK button; blocks in the window, never in batch mode.
    virtual void message(const std::string& text, const std::string& title = kProgramTitle) = 0;
    // A yes/no question; true for yes.
    virtual bool ask(const std::string& question, const std::string& title = kProgramTitle) = 0;
    // The run's duration, once it has ended.
    virtual void elapsed(double seconds) { (void)seconds; }
};

// Swallows everything; answers no.
class SilentReporter : public RunReporter {
public:
    void status(const std::string&) override {}
    void progressMaximum(std::int64_t) override {}
    void progressValue(std::int64_t) override {}
    void message(const std::string&, const std::string&) override {}
    bool ask(const std::string&, const std::string&) override { return false; }
};

}  // namespace tagloom
