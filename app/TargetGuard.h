// The checks a conversion's target passes before anything is read or written, shared by the
// batch mode and the windows: a run never overwrites a file it was given to read, never
// replaces something that is not a regular file, and never replaces a file the user may not
// write. No Qt here.
#pragma once

#include <string>
#include <vector>

namespace tagloom {

// The target that stands for standard output on the command line.
inline constexpr const char* kStandardOutputTarget = "-";

// A file the run reads, with what it is to the user ("the source document", "the rule set",
// "the template", "the entity table"). An empty path is skipped.
struct RunInput {
    std::string role;
    std::string path;
};

// Empty when target may be written; otherwise why not, as a message naming the paths
// (quoted) and the problem, without the program's prefix. Checks, in this order:
// - the target is the same file as an input (same device and inode, however written,
//   through symbolic or hard links);
// - the target (the file a symbolic link points to) exists but is a directory, or not a
//   regular file (FIFO, socket, device);
// - an existing target the user may not write;
// - the folder that would hold the new file is missing or not writable (named).
// kStandardOutputTarget passes; callers that cannot write standard output refuse it first.
std::string TargetRefusal(const std::string& target, const std::vector<RunInput>& inputs);

}  // namespace tagloom
