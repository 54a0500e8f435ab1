// Runs the built program as a user or a script runs it: arguments in, exit status, stdout,
// stderr and the target out. No display: every run unsets what would let windows open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "support/DocxBuilder.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

// Fixture folders come from build-time macros; the app fixtures hold batch.doc, batch.rul,
// batch_template.txt, batch.xml and many_styles.doc, and the examples hold the shipped example
// documents and rule files.
const fs::path kFixtures = fs::path(TAGLOOM_FIXTURES) / "app";
const fs::path kExamples = fs::path(TAGLOOM_SOURCE_DIR) / "data" / "examples";

// Reads the whole file as raw bytes with no newline translation, so CRLF rule files and binary
// outputs compare byte for byte; a missing file gives an empty string rather than an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps text in single quotes for /bin/sh and turns each embedded quote into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and spaces or other shell characters in paths stay
// literal.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Status stays -1 when the shell did not exit normally, which no expected exit code matches.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class Program : public ::testing::Test {
protected:
    // Runs the program through std::system in the working directory, or in the test's own folder
    // when none is given. The display variables are removed so no window can open, and stdin comes
    // from /dev/null. Stdout and stderr always go to files in dir_, even when the run happens
    // elsewhere, and are read back after the run.
    Outcome run(const std::vector<std::string>& arguments, const fs::path& workingDirectory = {}) {
        std::string command =
            "cd " + shellQuoted((workingDirectory.empty() ? dir_ : workingDirectory).string()) +
            " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
            shellQuoted(TAGLOOM_EXECUTABLE);
        for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
        command += " >" + shellQuoted((dir_ / "stdout").string()) + " 2>" +
                   shellQuoted((dir_ / "stderr").string()) + " </dev/null";
        const int raw = std::system(command.c_str());
        Outcome result;
        // A run ended by a signal has no exit status, so it is reported as -1.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readBytes(dir_ / "stdout");
        result.err = readBytes(dir_ / "stderr");
        return result;
    }

    testing::TempFolder folder_;
    // Member order matters here: folder_ is declared first, so it is constructed before dir_ reads
    // its path.
    fs::path dir_ = folder_.path();
};

TEST_F(Program, HelpAndVersion) {
    // Each of the four slash and dash spellings must print exactly the syntax help plus one
    // newline, with nothing on stderr.
    for (const char* help : {"/?", "-?", "-help", "/help"}) {
        const Outcome r = run({help});
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out, std::string(kSyntaxHelp) + "\n") << help;
        EXPECT_EQ(r.err, "") << help;
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tagloom v1.0.0\n");
    // The long help is only searched for one option line, not compared whole like the short form.
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--html DOC"), std::string::npos);
}

// ---- The command line's cases, each in a fresh folder ------------------------------------

// One entry of a folder as a run may change it or must leave it: kind, bytes (a link's
// target), permission bits, owner and group.
struct Entry {
    char kind = '?';  // f file, d directory, l symbolic link, p FIFO, o other
    std::string content;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    // The defaulted comparison covers all five members, so two FolderStates are equal only if
    // every entry matches in kind, bytes, mode and owner.
    bool operator==(const Entry&) const = default;
};
using FolderState = std::map<std::string, Entry>;

// Records every entry below the folder, keyed by its path relative to it, e.g. "sub/old.xml".
// lstat describes a symbolic link itself rather than what it points to, so a run that replaces a
// link with a file shows up as a change of kind. Entries that vanish before lstat are skipped.
FolderState stateOf(const fs::path& folder) {
    FolderState state;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(item.path().c_str(), &info) != 0) continue;
        Entry entry;
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits, which kind already records.
        entry.mode = info.st_mode & 07777;
        entry.uid = info.st_uid;
        entry.gid = info.st_gid;
        if (S_ISREG(info.st_mode)) {
            entry.kind = 'f';
            // Only regular files are read. Opening a FIFO for reading would wait for a writer and
            // hang the test.
            entry.content = readBytes(item.path());
        } else if (S_ISDIR(info.st_mode)) {
            entry.kind = 'd';
        } else if (S_ISLNK(info.st_mode)) {
            entry.kind = 'l';
            entry.content = fs::read_symlink(item.path()).string();
        } else {
            entry.kind = S_ISFIFO(info.st_mode) ? 'p' : 'o';
        }
        state[item.path().lexically_relative(folder).string()] = entry;
    }
    return state;
}

// Builds one line per entry for failure messages, e.g. "  old.xml f 0644 1000:1000 7 bytes". It
// gives sizes rather than contents, so the message stays short.
std::string describe(const FolderState& state) {
    std::string text;
    for (const auto& [name, entry] : state) {
        char mode[8];
        // Eight bytes fit "%04o" of the masked mode: at most four octal digits for 07777, plus the
        // terminator.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode));
        text += "  " + name + " " + entry.kind + " " + mode + " " + std::to_string(entry.uid) +
                ":" + std::to_string(entry.gid) + " " + std::to_string(entry.content.size()) +
                " bytes\n";
    }
    return text;
}

// umask can only be read by setting it, so the old mask is taken and put back at once. With mask
// 022 the result is 0666 & ~022 = 0644, the mode a newly created output file should get.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Used only as a marker compared by value: in written and stdoutPart it stands for the bytes of
// the batch fixture's expected output.
const std::string kGolden = "(the golden batch output)";

// Cases are built by aggregate initialization, so each brace list fills these fields in
// declaration order. A case that sets stdoutPart must also spell out every field before it.
struct CommandCase {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> keywords;  // each in stderr
    // Files the run writes, with their bytes afterwards (kGolden: the batch fixture's output);
    // every other entry of the folder must be as before, byte for byte, with its mode and
    // owner, and no entry may be added.
    std::map<std::string, std::string> written = {};
    std::function<void(const fs::path&)> prepare = nullptr;  // beyond the standard files
    std::string environment = {};                            // "NAME=value ..." for env
    bool asOtherUser = false;     // permissions that root would pass over
    std::string stdoutFile = {};  // stdout's destination instead of a file beside the folder
    std::string stdoutPart = {};  // in stdout; kGolden: stdout is exactly the output
};

// A failed ASSERT here returns only from this helper, so the case continues and fails later on its
// own checks.
void makeFifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// Rule files use CRLF line ends. The loop steps past number minus one separators to reach the
// 1-based line. For number 2, start lands just after the first "\r\n", and the text up to the next
// "\r\n" is replaced.
void replaceLine(const fs::path& file, int number, const std::string& line) {
    std::string text = readBytes(file);
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
    text.replace(start, text.find("\r\n", start) - start, line);
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(Program, CommandLineCases) {
    // The golden bytes are read once and stand in for kGolden wherever a case expects the batch
    // output.
    const std::string golden = readBytes(kFixtures / "batch.xml");
    // The shipped rule set, given by absolute path, is used in the case where a document style has
    // no rule row.
    const std::string example = (kExamples / "example.rul").string();
    const std::string longName = std::string(246, 'n') + ".xml";  // 250 bytes
    const CommandCase cases[] = {
        // Files given to read are never the target, however the path is written.
        {"target is the source",
         {"--source", "batch.doc", "--target", "batch.doc", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"tagloom: the target \"batch.doc\" is the source document \"batch.doc\""}},
        {"target is the source by another path",
         {"--source", "batch.doc", "--target", "sub/../batch.doc", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"\"sub/../batch.doc\" is the source document"},
         {},
         [](const fs::path& d) { fs::create_directory(d / "sub"); }},
        {"target is a hard link of the rule set",
         {"--source", "batch.doc", "--target", "same.rul", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"is the rule set \"batch.rul\""},
         {},
         [](const fs::path& d) { fs::create_hard_link(d / "batch.rul", d / "same.rul"); }},
        {"target is a symbolic link to the source",
         {"--source", "batch.doc", "--target", "link.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"\"link.xml\" is the source document"},
         {},
         [](const fs::path& d) { fs::create_symlink("batch.doc", d / "link.xml"); }},
        {"target is the template",
         {"/source:batch.doc /target:batch_template.txt /rules:batch.rul"},
         kExitConversionStopped,
         {"is the template \"batch_template.txt\""}},
        {"html target is its source",
         {"--html", "batch.doc", "--target", "batch.doc"},
         kExitConversionStopped,
         {"is the source document"}},
        {"rule set converted onto itself",
         {"--convert-rules", "batch.rul", "sub/../batch.rul"},
         kExitConversionStopped,
         {"tagloom: the target \"sub/../batch.rul\" is the rule set \"batch.rul\""},
         {},
         [](const fs::path& d) { fs::create_directory(d / "sub"); }},
        {"rule set converted onto a link to it",
         {"--convert-rules", "batch.rul", "link.toml"},
         kExitConversionStopped,
         {"\"link.toml\" is the rule set"},
         {},
         [](const fs::path& d) { fs::create_symlink("batch.rul", d / "link.toml"); }},
        // Only regular files are replaced.
        {"target is a directory",
         {"--source", "batch.doc", "--target", "out.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"\"out.xml\" is a directory"},
         {},
         [](const fs::path& d) { fs::create_directory(d / "out.xml"); }},
        {"target is a FIFO",
         {"--source", "batch.doc", "--target", "out.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"\"out.xml\" is not a regular file (it is a FIFO)"},
         {},
         [](const fs::path& d) { makeFifo(d / "out.xml"); }},
        {"rule set converted into a FIFO",
         {"--convert-rules", "batch.rul", "out.toml"},
         kExitConversionStopped,
         {"\"out.toml\" is not a regular file (it is a FIFO)"},
         {},
         [](const fs::path& d) { makeFifo(d / "out.toml"); }},
        // A link stays a link; the file it points to gets the output.
        {"target is a symbolic link",
         {"--source", "batch.doc", "--target", "link.xml", "--rules", "batch.rul"},
         kExitWritten,
         {},
         {{"old.xml", kGolden}},
         [](const fs::path& d) { fs::create_symlink("old.xml", d / "link.xml"); }},
        {"target is a link into another folder",
         {"--source", "batch.doc", "--target", "link.xml", "--rules", "batch.rul"},
         kExitWritten,
         {},
         {{"sub/old.xml", kGolden}},
         [](const fs::path& d) {
             // old.xml is copied into sub so the link's target already has the old content;
             // afterwards only sub/old.xml changes, and the link entry stays as it was.
             fs::create_directory(d / "sub");
             fs::copy_file(d / "old.xml", d / "sub" / "old.xml");
             fs::create_symlink("sub/old.xml", d / "link.xml");
         }},
        {"target is a link to a file not there yet",
         {"--source", "batch.doc", "--target", "link.xml", "--rules", "batch.rul"},
         kExitWritten,
         {},
         {{"new.xml", kGolden}},
         [](const fs::path& d) { fs::create_symlink("new.xml", d / "link.xml"); }},
        // A replaced file keeps its permissions, and its owner when root replaces it.
        {"permissions kept",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "batch.rul"},
         kExitWritten,
         {},
         {{"old.xml", kGolden}},
         [](const fs::path& d) { fs::permissions(d / "old.xml", fs::perms(0640)); }},
        {"file the user may not write",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"\"old.xml\" cannot be replaced: Permission denied"},
         {},
         [](const fs::path& d) { fs::permissions(d / "old.xml", fs::perms(0444)); },
         "",
         true},
        {"writable file in a read-only folder",
         {"--source", "batch.doc", "--target", "ro/old.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"the folder \"ro\" of the target \"ro/old.xml\" does not take new files"},
         {},
         [](const fs::path& d) {
             // The file itself is writable (0666) while its folder is 0555, so the expected
             // refusal names the folder, not the file.
             fs::create_directory(d / "ro");
             fs::copy_file(d / "old.xml", d / "ro" / "old.xml");
             fs::permissions(d / "ro" / "old.xml", fs::perms(0666));
             fs::permissions(d / "ro", fs::perms(0555));
         },
         "",
         true},
        {"file name of 250 bytes",
         {"--source", "batch.doc", "--target", longName, "--rules", "batch.rul"},
         kExitWritten,
         {},
         {{longName, kGolden}},
         [&longName](const fs::path& d) { std::ofstream(d / longName) << "<old/>\n"; }},
        {"standard output",
         {"--source", "batch.doc", "--target", "-", "--rules", "batch.rul"},
         kExitWritten,
         {},
         {},
         nullptr,
         "",
         false,
         "",
         kGolden},
        // Usage errors.
        {"conversion without --source",
         {"--target", "out.xml", "--rules", "batch.rul"},
         kExitUsage,
         {"needs a --source document"}},
        {"conversion without --target",
         {"--source", "batch.doc", "--rules", "batch.rul"},
         kExitUsage,
         {"needs a --target file"}},
        {"one-text without source",
         {"/source: /target:out.xml /rules:batch.rul"},
         kExitUsage,
         {"a conversion needs a source document"}},
        {"one-text without target",
         {"/source:batch.doc /target: /rules:batch.rul"},
         kExitUsage,
         {"select target-file first!"}},
        {"one-text with blanks around the values",
         {"/source: batch.doc  /target:out.xml  /rules:batch.rul "},
         kExitWritten,
         {},
         {{"out.xml", kGolden}}},
        {"double quote",
         {"/source:\"batch.doc\" /target:out.xml /rules:batch.rul"},
         kExitUsage,
         {"Error in Commandline: Please do not use \" in path- or filenames"}},
        {"keys out of order",
         {"/source:batch.doc /rules:batch.rul /target:out.xml"},
         kExitUsage,
         {"error in commandline-syntax, type tagloom /? for help"}},
        {"unknown option", {"--frobnicate"}, kExitUsage, {"unknown option --frobnicate"}},
        {"-h", {"-h"}, kExitWritten, {}, {}, nullptr, "", false, "", "Usage:"},
        {"-V", {"-V"}, kExitWritten, {}, {}, nullptr, "", false, "", "tagloom v"},
        // Inputs that cannot be read.
        {"source missing",
         {"/source:where.doc /target:old.xml /rules:batch.rul"},
         kExitSourceUnreadable,
         {"Source-File not found: \"where.doc\""}},
        {"source is a directory",
         {"--source", "d.doc", "--target", "old.xml", "--rules", "batch.rul"},
         kExitSourceUnreadable,
         {"Source-File \"d.doc\" is a directory"},
         {},
         [](const fs::path& d) { fs::create_directory(d / "d.doc"); }},
        {"source is not a document",
         {"--source", "text.doc", "--target", "old.xml", "--rules", "batch.rul"},
         kExitSourceUnreadable,
         {"Source-File cannot be read: \"text.doc\": "},
         {},
         [](const fs::path& d) { std::ofstream(d / "text.doc") << "just some text\n"; }},
        {"dump of a missing file",
         {"--dump", "where.doc"},
         kExitSourceUnreadable,
         {"tagloom: \"where.doc\": "}},
        {"rule set missing",
         {"/source:batch.doc /target:old.xml /rules:where.rul"},
         kExitRulesUnreadable,
         {"Rules-File not found: \"where.rul\""}},
        {"rule set is a directory",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "r.rul"},
         kExitRulesUnreadable,
         {"Rules-File \"r.rul\" is a directory"},
         {},
         [](const fs::path& d) { fs::create_directory(d / "r.rul"); }},
        {"rule set in UTF-16",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "u16.rul"},
         kExitRulesUnreadable,
         {"\"u16.rul\": is not a rule file: it holds NUL bytes"},
         {},
         [](const fs::path& d) {
             // Builds a UTF-16LE version of the batch rule set: the little-endian byte order mark,
             // then each byte followed by a NUL. The reader should reject it for the NUL bytes.
             std::string text = "\xFF\xFE";
             for (char c : readBytes(d / "batch.rul")) text += std::string{c, '\0'};
             std::ofstream(d / "u16.rul", std::ios::binary) << text;
         }},
        {"rule set with control bytes",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "ctl.rul"},
         kExitRulesUnreadable,
         {"is not a rule file (it holds control bytes): expected the hard-format switch as a "
          "whole number, found \"\\x01\\x02\""},
         {},
         [](const fs::path& d) {
             // Three CRLF lines whose third holds two control bytes, which the expected message
             // reports where it wanted the hard-format switch as a whole number.
             std::ofstream(d / "ctl.rul", std::ios::binary) << "a\r\nb\r\n\x01\x02\r\n";
         }},
        {"rule set larger than any real one",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "big.rul"},
         kExitRulesUnreadable,
         {"\"big.rul\": is not a rule file: it is larger than 1 MiB"},
         {},
         [](const fs::path& d) {
             // 2 << 20 is 2,097,152 bytes, twice the 1 MiB limit the expected message names.
             std::ofstream(d / "big.rul", std::ios::binary) << std::string(2 << 20, 'x');
         }},
        // Degraded output is no success.
        {"template missing",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", "batch.rul"},
         kExitConversionStopped,
         {"Template \"gone.txt\" not found!", "nothing was written"},
         {},
         [](const fs::path& d) { replaceLine(d / "batch.rul", 2, "gone.txt"); }},
        {"template beside the rule set",
         {"--source", "batch.doc", "--target", "out.xml", "--rules", "sub/batch.rul"},
         kExitWritten,
         {},
         {{"out.xml", kGolden}},
         [](const fs::path& d) {
             // The rule set and its template move together into sub, and the target stays in the
             // current folder. The bare template name can then only be found beside the rule set.
             fs::create_directory(d / "sub");
             fs::rename(d / "batch.rul", d / "sub" / "batch.rul");
             fs::rename(d / "batch_template.txt", d / "sub" / "batch_template.txt");
         }},
        {"style without a rule row",
         {"--source", "batch.doc", "--target", "old.xml", "--rules", example},
         kExitConversionStopped,
         {"tagloom: \"" + example + "\": Logic Error in Rules! Please redefine rules",
          "tagloom: \"" + example +
              "\": paragraph 4: no rule row holds the style \"List Bullet\""}},
        // Standard output that cannot take the text.
        {"help into a full disk",
         {"--help"},
         kExitUnexpected,
         {"cannot write to standard output: No space left on device"},
         {},
         nullptr,
         "",
         false,
         "/dev/full"},
        {"dump into a full disk",
         {"--dump", "batch.doc"},
         kExitUnexpected,
         {"cannot write to standard output"},
         {},
         nullptr,
         "",
         false,
         "/dev/full"},
        // No display: one line and status 6, never an abort.
        {"no display at all", {}, kExitNoWindows, {"no display is available"}},
        {"no rule set and no display",
         {"/source:batch.doc /target:old.xml /rules:"},
         kExitNoWindows,
         {"no rule set given, so the windows would open with this analysis; no display"}},
        {"X display that does not answer",
         {},
         kExitNoWindows,
         {"no display is available (nothing answers at DISPLAY=\":97\")"},
         {},
         nullptr,
         "DISPLAY=:97"},
        {"Wayland display that does not answer",
         {"--source", "batch.doc"},
         kExitNoWindows,
         {"nothing answers at WAYLAND_DISPLAY=\"wayland-97\""},
         {},
         nullptr,
         "WAYLAND_DISPLAY=wayland-97 XDG_RUNTIME_DIR=."},
        {"Qt platform that cannot start",
         {},
         kExitNoWindows,
         {"windows"},
         {},
         nullptr,
         "QT_QPA_PLATFORM=xcb"},
    };
    // Permission checks do not stop root, so cases marked asOtherUser switch to uid and gid 65534
    // only when the test runs as root.
    const bool root = ::geteuid() == 0;
    fs::permissions(dir_, fs::perms(0755));  // the other user's way into the case folder
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy of the standard files plus old.xml, so no case can
        // see what an earlier one wrote.
        const fs::path folder = dir_ / "case";
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (const char* name : {"batch.doc", "batch.rul", "batch_template.txt"}) {
            fs::copy_file(kFixtures / name, folder / name);
        }
        // old.xml gets the default mode from the umask; prepare may change it, e.g. to 0640 or
        // 0444.
        std::ofstream(folder / "old.xml") << "<old/>\n";
        // A world-writable case folder lets the other user create entries there, so in those cases
        // only the permissions a case sets itself can stop the run.
        if (c.asOtherUser) fs::permissions(folder, fs::perms(0777));
        if (c.prepare) c.prepare(folder);
        // The snapshot is taken after prepare, so links, FIFOs and modes the case set up are part
        // of what must stay unchanged.
        const FolderState before = stateOf(folder);

        // The case's variables follow the unset list, so a case can put back a value such as
        // DISPLAY=:97 that env would otherwise remove.
        std::string command = "cd " + shellQuoted(folder.string()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              c.environment + " ";
        // Root passes over permissions; the user the checks are for is somebody else.
        if (c.asOtherUser && root) command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        command += shellQuoted(TAGLOOM_EXECUTABLE);
        for (const std::string& argument : c.arguments) command += " " + shellQuoted(argument);
        // A stdoutFile such as /dev/full replaces the stdout file; in that case stdout is not read
        // back and counts as empty.
        const std::string out = c.stdoutFile.empty() ? (dir_ / "stdout").string() : c.stdoutFile;
        command += " >" + shellQuoted(out) + " 2>" + shellQuoted((dir_ / "stderr").string()) +
                   " </dev/null";
        const int raw = std::system(command.c_str());
        // A signal gives 128 plus its number, as a shell reports it, so a crash shows up as a
        // status no case expects.
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        const std::string err = readBytes(dir_ / "stderr");
        const std::string stdoutText = c.stdoutFile.empty() ? readBytes(dir_ / "stdout") : "";

        EXPECT_EQ(status, c.status) << err;
        for (const std::string& keyword : c.keywords) {
            EXPECT_NE(err.find(keyword), std::string::npos) << "wanted: " << keyword << "\n" << err;
        }
        // Every message is a line of its own that says whose it is.
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with("tagloom: ")) << line;
        }
        EXPECT_TRUE(err.empty() || err.ends_with("\n")) << err;
        // Stderr must be empty exactly when the run reports success: every failure explains
        // itself, and a successful run prints nothing there.
        EXPECT_EQ(err.empty(), c.status == kExitWritten) << err;
        // kGolden asks for stdout to equal the batch output exactly, another non-empty value only
        // needs to appear in it, and an empty one means stdout must stay empty.
        if (c.stdoutPart == kGolden) {
            EXPECT_EQ(stdoutText, golden);
        } else if (!c.stdoutPart.empty()) {
            EXPECT_NE(stdoutText.find(c.stdoutPart), std::string::npos) << stdoutText;
        } else {
            EXPECT_EQ(stdoutText, "");
        }

        // The expected folder is the snapshot plus the written files, so any other added, removed
        // or altered entry fails the comparison.
        FolderState expected = before;
        for (const auto& [name, bytes] : c.written) {
            // operator[] inserts a default Entry with kind '?' for a name not there before. That
            // new file is expected to have the umask-derived mode and the run's effective owner;
            // files that already existed keep their mode and owner.
            Entry& entry = expected[name];
            if (entry.kind == '?') {
                entry.kind = 'f';
                entry.mode = newFileMode();
                entry.uid = ::geteuid();
                entry.gid = ::getegid();
            }
            // For links, written names the link's target file. The link entry keeps its recorded
            // target text and is still expected to be a link.
            entry.content = bytes == kGolden ? golden : bytes;
        }
        const FolderState after = stateOf(folder);
        EXPECT_TRUE(after == expected) << "expected:\n"
                                       << describe(expected) << "found:\n"
                                       << describe(after);
        // describe shows only sizes, so entries whose bytes differ are reported again here with
        // their full content.
        for (const auto& [name, entry] : after) {
            const auto wanted = expected.find(name);
            if (wanted != expected.end() && entry.content != wanted->second.content) {
                ADD_FAILURE() << name << " holds other bytes than expected:\n" << entry.content;
            }
        }
        // Permissions are restored so the next iteration's remove_all can delete inside the case
        // folder and inside ro, which is 0555 after that case.
        fs::permissions(folder, fs::perms(0755));
        if (fs::exists(folder / "ro")) fs::permissions(folder / "ro", fs::perms(0755));
    }
}

// ---- Interrupted runs ------------------------------------------------------------------------

// A document long enough that writing its output takes a moment.
void writeLongDocx(const fs::path& path) {
    // 60000 paragraphs make the output large enough that writing it lasts long enough for the poll
    // below to catch.
    docx::testing::DocxSpec spec;
    for (int i = 0; i < 60000; ++i) {
        spec.body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) +
                     " of a long document, with words enough to fill a line of output.</w:t>"
                     "</w:r></w:p>";
    }
    const std::vector<std::uint8_t> bytes = docx::testing::MakeDocx(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Forks and runs the program directly, without a shell, so the returned pid is the program's own
// and signals reach it. The parent returns the pid, or -1 if fork failed, which the caller's
// ASSERT_GT catches.
pid_t startProgram(const fs::path& folder, const std::vector<std::string>& arguments,
                   bool namedTemporary) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child leaves with _exit, never exit, so it skips the test process's exit handlers and
    // cannot run test teardown twice.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(name);
    // TAGLOOM_NO_O_TMPFILE set to 1 selects the named-temporary path, and its absence the unnamed
    // one, so each attempt tests the path its case names.
    if (namedTemporary) {
        ::setenv("TAGLOOM_NO_O_TMPFILE", "1", 1);
    } else {
        ::unsetenv("TAGLOOM_NO_O_TMPFILE");
    }
    // Stdin, stdout and stderr all point at /dev/null, so the program's output cannot mix with the
    // test's.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    // execv takes non-const char pointers, hence the casts. The strings stay alive in the child's
    // copy of arguments until exec replaces the process.
    std::vector<char*> argv{const_cast<char*>(TAGLOOM_EXECUTABLE)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(TAGLOOM_EXECUTABLE, argv.data());
    ::_exit(127);
}

// True once the program has its output's temporary file open: a hidden name in the folder
// (the named way), or an unnamed file of the folder among its open files.
bool writingOutput(pid_t pid, const fs::path& folder, bool named) {
    // The error_code overloads make a vanished folder or process end the scan quietly instead of
    // throwing mid-poll.
    std::error_code ec;
    // The folder otherwise holds only long.docx and out.html, so any name starting with a dot is
    // the program's temporary.
    if (named) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().filename().string().starts_with(".")) return true;
        }
        return false;
    }
    // On Linux, an open file with no name shows in /proc/<pid>/fd as a path in its folder ending
    // in "(deleted)". That is how the unnamed temporary is spotted.
    const std::string inFolder = folder.string() + "/";
    for (const fs::directory_entry& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string file = fs::read_symlink(entry.path(), ec).string();
        if (file.starts_with(inFolder) && file.ends_with("(deleted)")) return true;
    }
    return false;
}

// A run stopped by a signal while it writes its output leaves the old target and nothing
// else: the hidden temporary removed on SIGINT, SIGTERM and SIGHUP, and none there at all
// for SIGKILL while the output has no name yet.
TEST_F(Program, InterruptedWritesLeaveNothingBehind) {
    // One folder serves every case: each check compares against this snapshot of the document and
    // the old out.html.
    const fs::path folder = dir_ / "long";
    fs::create_directory(folder);
    writeLongDocx(folder / "long.docx");
    std::ofstream(folder / "out.html") << "<old/>\n";
    const FolderState before = stateOf(folder);
    const std::vector<std::string> arguments = {"--html", "long.docx", "--target", "out.html"};
    struct Case {
        bool named;
        int signal;
    };
    // Catchable signals are tried on the named temporary. SIGKILL, which gives the program no
    // chance to clean up, is only tried while the output is still unnamed.
    for (const Case c : {Case{true, SIGINT}, Case{true, SIGTERM}, Case{true, SIGHUP},
                         Case{false, SIGKILL}, Case{false, SIGINT}}) {
        SCOPED_TRACE(std::string(c.named ? "named, " : "unnamed, ") + ::strsignal(c.signal));
        bool interrupted = false;
        // The program may finish before a poll sees its temporary, so up to five runs are made
        // until one is caught mid-write.
        for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
            const pid_t pid = startProgram(folder, arguments, c.named);
            ASSERT_GT(pid, 0);
            int status = 0;
            // The loop polls without sleeping to keep the window for a hit as wide as it can.
            // waitpid with WNOHANG returns 0 while the program runs and the pid once it has ended.
            for (;;) {
                if (writingOutput(pid, folder, c.named)) {
                    ::kill(pid, c.signal);
                    interrupted = true;
                    break;
                }
                if (::waitpid(pid, &status, WNOHANG) == pid) break;
            }
            if (interrupted) {
                // The status must report death by the very signal sent, not a normal exit.
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
                const FolderState after = stateOf(folder);
                // Equality with the snapshot means out.html kept its old bytes and no temporary
                // was left in the folder.
                EXPECT_TRUE(after == before) << describe(after);
            } else {
                // Done before the write was seen: the whole output, and again.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                // Only the entry count is compared, since out.html now holds the real output. It
                // is then reset so the next attempt starts from the snapshot's bytes.
                EXPECT_EQ(stateOf(folder).size(), before.size());
                std::ofstream(folder / "out.html") << "<old/>\n";
            }
        }
        // The case fails if every attempt finished before the write was seen.
        EXPECT_TRUE(interrupted) << "the write was never seen";
    }
}

TEST_F(Program, BatchConversionGivesTheGoldenOutput) {
    // The rule set names its template by a bare name, found in the current directory.
    const std::string target = (dir_ / "batch.xml").string();
    // The one-text slash form and the dash form must give the same golden bytes.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/source:batch.doc /target:" + target + " /rules:batch.rul"},
          std::vector<std::string>{"--source", "batch.doc", "--target", target, "--rules",
                                   "batch.rul"}}) {
        // Removing the target first stops the previous form's output from satisfying the check.
        fs::remove(target);
        // The run happens in the fixture folder, so the template's bare name is found there.
        const Outcome r = run(arguments, kFixtures);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readBytes(target), readBytes(kFixtures / "batch.xml"));
    }
}

TEST_F(Program, ShippedExampleConvertsIdenticallyByEitherRuleFile) {
    const std::string target = (dir_ / "example out.xml").string();
    const Outcome r =
        run({"/source:" + (kExamples / "example.doc").string() + " /target:" + target +
             " /rules:" + (kExamples / "example.rul").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The XPath checks look at the converted structure, not exact bytes: two sections, two tip
    // notes and one bold phrase.
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(target.c_str())) << readBytes(target);
    EXPECT_EQ(xml.select_nodes("/article/section").size(), 2u);
    EXPECT_EQ(xml.select_nodes("//note[@type='tip']").size(), 2u);
    EXPECT_TRUE(xml.select_node("//p/b[.='square cards']"));

    const std::string byToml = (dir_ / "by toml.xml").string();
    const Outcome t = run({"--source", (kExamples / "example.doc").string(), "--target", byToml,
                           "--rules", (kExamples / "example.tagloom.toml").string()});
    EXPECT_EQ(t.status, 0) << t.err;
    // The TOML rule file must give output byte-identical to the .rul one.
    EXPECT_EQ(readBytes(byToml), readBytes(target));
}

TEST_F(Program, ConvertRulesBetweenTheForms) {
    // A round trip .rul to TOML and back must reproduce the shipped .rul byte for byte, CRLFs
    // included.
    const Outcome toToml =
        run({"--convert-rules", (kExamples / "example.rul").string(), "example.toml"});
    EXPECT_EQ(toToml.status, kExitWritten) << toToml.err;
    const Outcome back = run({"--convert-rules", "example.toml", "back.rul"});
    EXPECT_EQ(back.status, kExitWritten) << back.err;
    EXPECT_EQ(readBytes(dir_ / "back.rul"), readBytes(kExamples / "example.rul"));

    std::ofstream(dir_ / "typo.toml") << "root = \"a\"\n[styles.Normal]\ntga = \"p\"\n";
    const Outcome typo = run({"--convert-rules", "typo.toml", "typo.rul"});
    EXPECT_EQ(typo.status, kExitRulesUnreadable);
    EXPECT_EQ(typo.err,
              "tagloom: typo.toml: line 3, column 1: unknown key \"tga\" in "
              "[styles.\"Normal\"]; did you mean \"tag\"? (the keys here are tag level "
              "child ignore_text attributes row)\n");
    // A failed conversion must not leave even a partial target behind.
    EXPECT_FALSE(fs::exists(dir_ / "typo.rul"));
}

TEST_F(Program, HtmlModeTakesEveryStyle) {
    const fs::path source = dir_ / "many_styles.doc";
    fs::copy_file(kFixtures / "many_styles.doc", source);
    // With no --target, the output goes beside the source with ".html" appended, and its path is
    // printed on stdout.
    const Outcome r = run({"--html", source.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string target = source.string() + ".html";
    EXPECT_EQ(r.out, target + "\n");
    pugi::xml_document html;
    ASSERT_TRUE(html.load_file(target.c_str())) << readBytes(target);
    const pugi::xml_node body = html.child("html").child("body");
    // Each of the 20 custom styles becomes a class attribute, while a heading maps to h1.
    EXPECT_EQ(body.select_nodes("p[starts-with(@class, 'Custom Style ')]").size(), 20u);
    EXPECT_TRUE(body.select_node("p[@class='Custom Style 20']"));
    EXPECT_TRUE(body.select_node("h1"));
    EXPECT_EQ(body.select_nodes("p[not(@class)]").size(), 1u);  // "Normal"
}

TEST_F(Program, DumpPrintsWhatTheReaderUnderstood) {
    const Outcome r = run({"--dump", (kFixtures / "batch.doc").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The dump is searched for the style name and the list marker the reader found in the batch
    // document.
    EXPECT_NE(r.out.find("style=\"Aside\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("list=2/1"), std::string::npos) << r.out;
}

// The damage a reader read around: in the dump, and with --verbose on stderr, one line each
// naming the file; without --verbose, nothing.
TEST_F(Program, WarningsOfTheReader) {
    const std::string warned = std::string(TAGLOOM_FIXTURES) + "/alike/warned.docx";
    const std::string deep =
        "fields are nested deeper than 64 levels; what the deeper ones hold is left out";
    const Outcome dump = run({"--dump", warned});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("\nwarning: " + deep + "\n"), std::string::npos) << dump.out;

    const Outcome verbose = run({"--verbose", "--html", warned, "--target", "out.html"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    // Each verbose warning is prefixed with the program name and the document path.
    EXPECT_NE(verbose.err.find("tagloom: " + warned + ": warning: " + deep + "\n"),
              std::string::npos)
        << verbose.err;
    EXPECT_NE(verbose.err.find("tagloom: " + warned + ": warning: paragraphs name lists"),
              std::string::npos)
        << verbose.err;

    // The same warning must appear when the output goes to a folder given by --out-dir, with the
    // options in another order.
    const Outcome folder = run({"--out-dir", "out", "--html", "--verbose", warned});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_NE(folder.err.find("tagloom: " + warned + ": warning: " + deep + "\n"),
              std::string::npos)
        << folder.err;

    const Outcome quiet = run({"--html", warned, "--target", "out.html"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    // Without --verbose, stderr must not contain the word warning at all.
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;
}

// Every corpus document the readers open converts by the automatic HTML rules into a page
// that parses; the others are refused with the source status and a message naming the file.
TEST_F(Program, HtmlOverTheCorpus) {
    // Counts converted documents so the test can skip, rather than pass empty, when no corpus is
    // present.
    int converted = 0;
    for (const char* folder : {"doc", "docx"}) {
        const fs::path corpus = fs::path(TAGLOOM_CORPUS) / folder;
        // A missing doc or docx subfolder is skipped; the other may still hold documents.
        if (!fs::is_directory(corpus)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
            const std::string target = (dir_ / "out.html").string();
            // The old target is removed first, so a refused document can be checked to have
            // written nothing.
            fs::remove(target);
            const Outcome r = run({"--html", entry.path().string(), "--target", target});
            const std::string shown = entry.path().filename().string();
            // A refusal must quote the full path given and leave no output file.
            if (r.status == kExitSourceUnreadable) {
                EXPECT_NE(r.err.find("\"" + entry.path().string() + "\": "), std::string::npos)
                    << shown;
                EXPECT_FALSE(fs::exists(target)) << shown;
                continue;
            }
            ASSERT_EQ(r.status, 0) << shown << "\n" << r.err;
            pugi::xml_document html;
            // Comments and whitespace-only text are kept as nodes, so the check below treats an
            // element holding only a comment or a blank as non-empty.
            const pugi::xml_parse_result parsed = html.load_file(
                target.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata);
            EXPECT_TRUE(parsed) << shown << ": " << parsed.description() << " at " << parsed.offset;
            EXPECT_TRUE(html.child("html").child("body")) << shown;
            // No format element is empty, as a formatted paragraph or cell mark would give (an
            // object's comment and a blank count as content).
            EXPECT_TRUE(
                html.select_nodes("//*[self::strong or self::em or self::u][not(node())]").empty())
                << shown;
            ++converted;
        }
    }
    // Skips the test when neither corpus folder held a document the readers could convert.
    if (converted == 0) GTEST_SKIP() << "no corpus at " << TAGLOOM_CORPUS;
}

}  // namespace
}  // namespace tagloom
