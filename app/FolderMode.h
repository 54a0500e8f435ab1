// Folder mode: many documents into a mirrored tree of targets, on every core.
//   tagloom --out-dir OUT [--rules RUL | --html] [--jobs N] [--report FILE] [--update] SOURCE...
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tagloom {

struct FolderOptions {
    std::filesystem::path outDir;
    std::string rules;  // the rule set; empty with html
    bool html = false;
    unsigned jobs = 0;                 // documents converted at once; 0: one per core
    std::string report;                // JSON Lines, one record per source; empty: none
    bool update = false;               // skip a target newer than its source and the rules
    bool verbose = false;              // the readers' warnings on stderr, one line each
    std::vector<std::string> sources;  // Word files and folders
};

// True when the GNU-style arguments ask for folder mode (they hold --out-dir).
bool IsFolderInvocation(const std::vector<std::string>& arguments);

// The folder options, or the usage error that the command line holds.
struct FolderArguments {
    FolderOptions options;
    std::string error;  // empty when the options can be used
};
FolderArguments ParseFolderArguments(const std::vector<std::string>& arguments);

// One source of a run and what became of it.
struct FolderRecord {
    enum class Status { Written, Skipped, Failed };
    std::string source;
    std::string target;  // empty for a file that is not a Word document
    Status status = Status::Failed;
    int exitClass = 0;  // the exit status a one-file run would have ended with
    std::string message;
    std::int64_t paragraphs = 0;
    double seconds = 0;
    std::vector<std::string> warnings;  // damage the reader read around
};

// One line of the report: a JSON object with the record's fields.
std::string ReportLine(const FolderRecord& record);

// The work a run has before it converts: each Word document with its target, and the records
// of what is skipped or refused at once (files that are no Word documents, clashing targets,
// sources that do not exist).
struct FolderPlan {
    struct Job {
        std::filesystem::path source;
        std::filesystem::path target;
    };
    std::vector<Job> jobs;
    std::vector<FolderRecord> settled;
};
FolderPlan PlanFolderRun(const FolderOptions& options);

// Of several exit classes, the one that tells the worst outcome (0 when all are 0).
int WorstExitClass(int a, int b);

// The whole run: plan, rules, parallel conversion, report, summary. Messages and, on a
// terminal, the progress bar go to err. Returns the exit status.
int RunFolder(const FolderOptions& options, const std::filesystem::path& programDirectory,
              std::ostream& err, bool terminal);

// The command line of folder mode, parsed and run; a usage error is reported on err.
int RunFolderCommand(const std::vector<std::string>& arguments,
                     const std::filesystem::path& programDirectory, std::ostream& err,
                     bool terminal);

}  // namespace tagloom
