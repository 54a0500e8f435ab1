// Folder mode: the command line, the plan of a run, the report and whole runs over a small
// archive, in this process (so that the sanitizers see the workers) and through the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/ExitCodes.h"
#include "app/FolderMode.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

// The archive tests copy these real documents and rules; the batch fixture uses styles the example
// rules lack, so it converts only with --html.
const fs::path kData = fs::path(TAGLOOM_SOURCE_DIR) / "data";
const fs::path kExample = kData / "examples" / "example.doc";
const fs::path kExampleRules = kData / "examples" / "example.rul";
const fs::path kBatchDoc = fs::path(TAGLOOM_FIXTURES) / "app" / "batch.doc";

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string, which fails
// any comparison with real output.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent folders first, so a test can place a file deep in a tree with one call.
void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// copy_file without options throws if the destination exists, so each destination must be new.
void copyTo(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
}

// Splits at newlines; the report's final newline produces no empty last entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(FolderArguments, WhatIsFolderMode) {
    // --out-dir alone decides folder mode, given either as two arguments or with '='.
    EXPECT_TRUE(IsFolderInvocation({"--out-dir", "o", "--html", "d"}));
    EXPECT_TRUE(IsFolderInvocation({"--rules", "r", "--out-dir=o", "d"}));
    EXPECT_FALSE(IsFolderInvocation({"--source", "a", "--target", "b"}));
    EXPECT_FALSE(IsFolderInvocation({"--out-dir", "o", "--html", "d", "--help"}))
        << "help wins, as in the one-file mode";
    EXPECT_FALSE(IsFolderInvocation({"/source:a", "--out-dir", "/target:b", "/rules:c"}))
        << "the one-text syntax stays as it is, whatever its paths hold";
}

TEST(FolderArguments, ValidCommandLines) {
    // "--" ends the options, so the argument after it is a source even though it starts with
    // dashes.
    FolderArguments a =
        ParseFolderArguments({"--out-dir", "out", "--rules=r.rul", "--jobs", "3", "--report",
                              "r.jsonl", "--update", "a.doc", "folder", "--", "--odd name.doc"});
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.options.outDir, "out");
    EXPECT_EQ(a.options.rules, "r.rul");
    EXPECT_FALSE(a.options.html);
    EXPECT_EQ(a.options.jobs, 3u);
    EXPECT_EQ(a.options.report, "r.jsonl");
    // --update is a switch and takes no value, so "a.doc" after it is the first source.
    EXPECT_TRUE(a.options.update);
    EXPECT_EQ(a.options.sources, (std::vector<std::string>{"a.doc", "folder", "--odd name.doc"}));

    FolderArguments b = ParseFolderArguments({"--html", "d1", "--out-dir", "o", "d2"});
    ASSERT_EQ(b.error, "");
    EXPECT_TRUE(b.options.html);
    EXPECT_EQ(b.options.jobs, 0u) << "one per core";
    EXPECT_EQ(b.options.sources, (std::vector<std::string>{"d1", "d2"}));
}

TEST(FolderArguments, UsageErrorsSayWhatIsWrong) {
    // Each case differs from a valid folder command line in one respect; the map sorts the cases
    // by their arguments, which the loop does not rely on.
    const std::map<std::vector<std::string>, std::string> cases = {
        {{"--out-dir", "o", "d"}, "--out-dir needs --rules RUL or --html"},
        {{"--out-dir", "o", "--html", "--rules", "r", "d"}, "--rules and --html exclude"},
        {{"--out-dir", "o", "--html"}, "at least one source"},
        {{"--out-dir", "o", "--html", "--jobs", "0", "d"}, "--jobs needs a number from 1"},
        {{"--out-dir", "o", "--html", "--jobs", "2x", "d"}, "not \"2x\""},
        {{"--out-dir", "o", "--html", "--jobs", "2000", "d"}, "from 1 to 1024"},
        {{"--out-dir", "o", "--html", "--jobs"}, "--jobs needs a number"},
        {{"--out-dir", "o", "--html", "--source", "s", "d"}, "--source cannot be used with"},
        {{"--out-dir", "o", "--out-dir", "p", "--html", "d"}, "--out-dir given twice"},
        {{"--out-dir", "o", "--html", "--html", "d"}, "--html given twice"},
        {{"--out-dir", "o", "--html=yes", "d"}, "--html takes no value"},
        {{"--out-dir=", "--html", "d"}, "--out-dir needs a file"},
    };
    for (const auto& [arguments, expected] : cases) {
        const FolderArguments parsed = ParseFolderArguments(arguments);
        EXPECT_NE(parsed.error.find(expected), std::string::npos)
            << "for " << arguments[2] << ": " << parsed.error;
        EXPECT_TRUE(parsed.error.starts_with("error in commandline: ")) << parsed.error;
    }
}

TEST(FolderReport, OneValidJsonObjectPerLine) {
    FolderRecord record;
    record.source = "dir/\"quoted\" \\ name\t\x01.doc";
    record.target = "out/caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x93\x84.xml";  // UTF-8 passes whole
    record.status = FolderRecord::Status::Failed;
    record.exitClass = kExitSourceUnreadable;
    // Bytes that do not form valid UTF-8 are replaced one by one with the replacement character,
    // while the valid sequences in the target pass as they are.
    record.message = "latin-1 \xE9t\xE9, cut \xE2\x80, surrogate \xED\xA0\x80";
    record.paragraphs = 12;
    record.seconds = 0.25;
    // The fields come in a fixed order, and seconds carry three decimals, so 0.25 is written as
    // 0.250.
    EXPECT_EQ(ReportLine(record),
              "{\"source\":\"dir/\\\"quoted\\\" \\\\ name\\u0009\\u0001.doc\","
              "\"target\":\"out/caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x93\x84.xml\","
              "\"status\":\"failed\",\"exit\":3,"
              "\"message\":\"latin-1 \xEF\xBF\xBDt\xEF\xBF\xBD, cut \xEF\xBF\xBD\xEF\xBF\xBD, "
              "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\","
              "\"paragraphs\":12,\"seconds\":0.250}");
}

TEST(FolderReport, WorstClassWins) {
    // These pairs give the order Written, SourceUnreadable, ConversionStopped, Usage, Unexpected,
    // worst last; the result does not depend on the order of the arguments.
    EXPECT_EQ(WorstExitClass(kExitWritten, kExitSourceUnreadable), kExitSourceUnreadable);
    EXPECT_EQ(WorstExitClass(kExitConversionStopped, kExitSourceUnreadable),
              kExitConversionStopped);
    EXPECT_EQ(WorstExitClass(kExitSourceUnreadable, kExitConversionStopped),
              kExitConversionStopped);
    EXPECT_EQ(WorstExitClass(kExitUsage, kExitConversionStopped), kExitUsage);
    EXPECT_EQ(WorstExitClass(kExitUsage, kExitUnexpected), kExitUnexpected);
    EXPECT_EQ(WorstExitClass(kExitUnexpected, kExitWritten), kExitUnexpected);
}

class FolderRun : public ::testing::Test {
protected:
    // Clears err_ first so each run's messages are checked alone; the report file, in contrast, is
    // rewritten by every run, as the update test shows.
    int run(FolderOptions options) {
        err_.str("");
        return RunFolder(options, kData, err_, false);
    }
    // A valid run over dir_/archive with the example rules and a report file, using two workers
    // unless a test asks otherwise.
    FolderOptions options(unsigned jobs = 2) const {
        FolderOptions o;
        o.outDir = dir_ / "out";
        o.rules = kExampleRules.string();
        o.jobs = jobs;
        o.report = (dir_ / "report.jsonl").string();
        o.sources = {(dir_ / "archive").string()};
        return o;
    }
    std::vector<std::string> report() const { return lines(readBytes(dir_ / "report.jsonl")); }
    // The example converted by the one-file flow's pieces: what every copy must give.
    std::string exampleOutput() {
        // One worker, the report path cleared, and the example as the only source; a single file's
        // target lands directly in the output folder.
        FolderOptions o = options(1);
        o.outDir = dir_ / "reference";
        o.report.clear();
        o.sources = {kExample.string()};
        EXPECT_EQ(run(o), kExitWritten) << err_.str();
        return readBytes(dir_ / "reference" / "example.xml");
    }

    testing::TempFolder folder_;
    // Declared after folder_, so the temporary folder exists before its path is taken.
    fs::path dir_ = folder_.path();
    std::ostringstream err_;
};

TEST_F(FolderRun, MirrorsTheTreeSkipsOtherFilesAndReportsEachSource) {
    // Nine sources: three convertible copies, two files that are not documents, a damaged docx, a
    // damaged old doc, a document the rules cannot convert, and twin.docx, whose target collides
    // with twin.doc's.
    const fs::path archive = dir_ / "archive";
    fs::create_directories(archive);
    fs::copy_file(kExample, archive / "first.doc");
    copyTo(kExample, archive / "shelf" / "deeper" / "second.docx");
    writeBytes(archive / "notes.txt", "not a document");
    writeBytes(archive / "shelf" / "cover.png", "\x89PNG\r\n\x1a\n....");
    writeBytes(archive / "shelf" / "broken.docx", "PK\x03\x04 and then nothing");
    writeBytes(archive / "shelf" / "old.doc", "\xDB\xA5 a Word 2.0 head, and then nothing");
    copyTo(kBatchDoc, archive / "shelf" / "styles.doc");  // styles example.rul lacks
    fs::copy_file(kExample, archive / "twin.doc");
    fs::copy_file(kExample, archive / "twin.docx");  // the same target as twin.doc

    const std::string expected = exampleOutput();
    const int status = run(options());

    // twin.docx is refused as a usage failure, which ranks above the other failures, so it sets
    // the run's status.
    EXPECT_EQ(status, kExitUsage) << "the clash is the worst failure here: " << err_.str();
    EXPECT_EQ(readBytes(dir_ / "out" / "first.xml"), expected);
    // Subfolders are mirrored under the output folder, and a .docx target also ends in .xml.
    EXPECT_EQ(readBytes(dir_ / "out" / "shelf" / "deeper" / "second.xml"), expected);
    // twin.doc keeps the shared target; twin.docx is the one refused.
    EXPECT_EQ(readBytes(dir_ / "out" / "twin.xml"), expected);
    EXPECT_FALSE(fs::exists(dir_ / "out" / "shelf" / "styles.xml"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "shelf" / "broken.xml"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "notes.xml"));
    // Only complete targets: no temporary file is left beside them.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out")) {
        files += entry.is_regular_file();
    }
    // Exactly the three converted targets: any leftover partial or temporary file would raise the
    // count.
    EXPECT_EQ(files, 3u);

    std::map<std::string, std::string> bySource;
    for (const std::string& line : report()) {
        // 10 is the length of "source":" ; the value runs to the next quote, which works because
        // none of these paths holds a quote.
        const std::size_t start = line.find("\"source\":\"") + 10;
        bySource[line.substr(start, line.find('"', start) - start)] = line;
    }
    // One record for every source, skipped ones included: the 9 files of the archive.
    ASSERT_EQ(bySource.size(), 9u);
    // operator[] gives an empty line for a source without a record, so the checks below then fail
    // rather than crash.
    const auto recordOf = [&](const fs::path& path) { return bySource[path.string()]; };
    const auto has = [](const std::string& line, const std::string& part) {
        return line.find(part) != std::string::npos;
    };
    EXPECT_TRUE(has(recordOf(archive / "first.doc"), "\"status\":\"written\",\"exit\":0"));
    EXPECT_TRUE(has(recordOf(archive / "first.doc"), "\"paragraphs\":10"));
    // Skipped files get an empty target.
    EXPECT_TRUE(has(recordOf(archive / "notes.txt"), "\"target\":\"\",\"status\":\"skipped\""));
    EXPECT_TRUE(has(recordOf(archive / "shelf" / "cover.png"), "\"status\":\"skipped\""));
    EXPECT_TRUE(
        has(recordOf(archive / "shelf" / "broken.docx"), "\"status\":\"failed\",\"exit\":3"));
    EXPECT_TRUE(has(recordOf(archive / "shelf" / "old.doc"), "\"status\":\"failed\",\"exit\":3"));
    EXPECT_TRUE(
        has(recordOf(archive / "shelf" / "styles.doc"), "\"status\":\"failed\",\"exit\":5"));
    // The failure message names the style the rules lack.
    EXPECT_TRUE(has(recordOf(archive / "shelf" / "styles.doc"), "List Bullet"));
    EXPECT_TRUE(has(recordOf(archive / "twin.docx"), "same target as"));

    const std::string err = err_.str();
    // Each failure also goes to the error stream, prefixed with the program name and the source
    // path.
    EXPECT_NE(err.find("tagloom: " + (archive / "shelf" / "broken.docx").string() + ": "),
              std::string::npos)
        << err;
    // The summary: first, second and twin.doc written, notes.txt and cover.png skipped, and the 4
    // failures.
    EXPECT_NE(err.find("tagloom: 3 written, 2 skipped, 4 failed"), std::string::npos) << err;
}

TEST_F(FolderRun, ManyWorkersWriteWhatOneWorkerWrites) {
    // Documents of both formats and of different rules outcomes, many more than workers.
    const fs::path archive = dir_ / "archive";
    // i % 4 == 3 picks the batch fixture for 6 of the 24 documents (3, 7, 11, 15, 19, 23); odd
    // numbers get .doc and even ones .docx, spread over three folders, and the names stay distinct
    // so no targets clash.
    for (int i = 0; i < 24; ++i) {
        const fs::path folder = archive / ("part" + std::to_string(i % 3));
        fs::create_directories(folder);
        fs::copy_file(i % 4 == 3 ? kBatchDoc : kExample,
                      folder / ("doc" + std::to_string(i) + (i % 2 ? ".doc" : ".docx")));
    }
    FolderOptions one = options(1);
    one.outDir = dir_ / "one";
    FolderOptions html = options(1);
    html.outDir = dir_ / "html-one";
    html.rules.clear();
    html.html = true;
    // With the example rules the 6 batch documents stop and only 18 are written; --html needs no
    // rules and writes all 24.
    ASSERT_EQ(run(one), kExitConversionStopped) << err_.str();
    ASSERT_EQ(run(html), kExitWritten) << err_.str();

    FolderOptions four = one;
    four.outDir = dir_ / "four";
    four.jobs = 4;
    FolderOptions htmlFour = html;
    htmlFour.outDir = dir_ / "html-four";
    htmlFour.jobs = 4;
    EXPECT_EQ(run(four), kExitConversionStopped) << err_.str();
    EXPECT_EQ(run(htmlFour), kExitWritten) << err_.str();
    // The report holds only the last run's 24 records.
    EXPECT_EQ(report().size(), 24u);

    for (const auto& [a, b] :
         {std::pair{one.outDir, four.outDir}, {html.outDir, htmlFour.outDir}}) {
        std::size_t compared = 0;
        for (const auto& entry : fs::recursive_directory_iterator(a)) {
            if (!entry.is_regular_file()) continue;
            // The same relative path in the four-worker output; a missing twin reads as empty and
            // fails the comparison.
            const fs::path twin = b / entry.path().lexically_relative(a);
            EXPECT_EQ(readBytes(entry.path()), readBytes(twin)) << twin;
            ++compared;
        }
        // Counting keeps an empty folder from passing: 18 targets with rules, 24 with --html.
        EXPECT_EQ(compared, a == one.outDir ? 18u : 24u);
    }
}

TEST_F(FolderRun, UpdateSkipsTargetsNewerThanSourceAndRules) {
    const fs::path archive = dir_ / "archive";
    fs::create_directories(archive);
    fs::copy_file(kExample, archive / "a.doc");
    fs::copy_file(kExample, archive / "b.doc");
    const fs::path rules = dir_ / "rules.rul";
    fs::copy_file(kExampleRules, rules);
    FolderOptions o = options();
    o.rules = rules.string();
    o.update = true;
    // Sources and rules dated an hour back, so the targets written now are newer than both.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& p : {archive / "a.doc", archive / "b.doc", rules}) {
        fs::last_write_time(p, past);
    }
    ASSERT_EQ(run(o), kExitWritten) << err_.str();
    EXPECT_EQ(report().size(), 2u);
    for (const std::string& line : report()) {
        EXPECT_NE(line.find("\"status\":\"written\""), std::string::npos) << line;
    }

    // Nothing changed, so every target counts as up to date and is skipped with exit 0.
    ASSERT_EQ(run(o), kExitWritten);
    for (const std::string& line : report()) {
        EXPECT_NE(line.find("\"status\":\"skipped\",\"exit\":0,\"message\":\"up to date\""),
                  std::string::npos)
            << line;
    }

    // A changed source converts again; then a changed rule set converts everything.
    fs::last_write_time(archive / "b.doc",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    // b.doc now dates an hour ahead of its target, so only b converts again.
    ASSERT_EQ(run(o), kExitWritten);
    std::string all;
    for (const std::string& line : report()) all += line + "\n";
    EXPECT_NE(all.find("b.doc\",\"target\":\"" + (dir_ / "out" / "b.xml").string() +
                       "\",\"status\":\"written\""),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("a.doc\",\"target\":\"" + (dir_ / "out" / "a.xml").string() +
                       "\",\"status\":\"skipped\""),
              std::string::npos)
        << all;
    // The rule set is now newer than every target, which makes all of them out of date.
    fs::last_write_time(rules, fs::file_time_type::clock::now() + std::chrono::hours(2));
    ASSERT_EQ(run(o), kExitWritten);
    for (const std::string& line : report()) {
        EXPECT_NE(line.find("\"status\":\"written\""), std::string::npos) << line;
    }
}

TEST_F(FolderRun, RunLevelFailures) {
    const fs::path archive = dir_ / "archive";
    fs::create_directories(archive);
    fs::copy_file(kExample, archive / "a.doc");

    FolderOptions missingRules = options();
    missingRules.rules = (dir_ / "none.rul").string();
    // A rule file that does not exist ends the run before any conversion, and the error names it.
    EXPECT_EQ(run(missingRules), kExitRulesUnreadable);
    EXPECT_NE(err_.str().find("none.rul"), std::string::npos) << err_.str();

    writeBytes(dir_ / "bad.rul", "not a rule set\r\n");
    FolderOptions badRules = options();
    badRules.rules = (dir_ / "bad.rul").string();
    EXPECT_EQ(run(badRules), kExitRulesUnreadable);
    // The output folder is not even created when the rules cannot be read.
    EXPECT_FALSE(fs::exists(dir_ / "out")) << "nothing converts without rules";

    FolderOptions missingSource = options();
    missingSource.sources.push_back((dir_ / "gone").string());
    // One missing source sets the run's status but does not stop the existing sources from
    // converting.
    EXPECT_EQ(run(missingSource), kExitSourceUnreadable);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "a.xml")) << "the others still convert";
    EXPECT_NE(err_.str().find("gone: does not exist"), std::string::npos) << err_.str();

    // A folder of targets inside the archive is not read as sources on the next run.
    FolderOptions inside = options();
    // Output inside the archive: stray.doc, placed there beforehand, is not taken as a source, so
    // only a.doc is reported.
    inside.outDir = archive / "xml";
    copyTo(kExample, archive / "xml" / "stray.doc");
    EXPECT_EQ(run(inside), kExitWritten) << err_.str();
    EXPECT_EQ(report().size(), 1u);
    EXPECT_TRUE(fs::exists(archive / "xml" / "a.xml"));
}

// A target is never a file the run reads, however it is reached, and only a regular file is
// replaced; the files stay as they were.
TEST_F(FolderRun, TargetsThatMayNotBeWrittenAreRefused) {
    struct Case {
        const char* name;
        // Builds the case's situation in the fresh archive and output folder before the run.
        std::function<void(const fs::path& archive, const fs::path& out)> prepare;
        int status;
        const char* message;
        // When true the output folder is the archive itself, so targets land beside the sources.
        bool outDirIsArchive = false;
    };
    const Case cases[] = {
        {"hard link of the rule set",
         [&](const fs::path&, const fs::path& out) {
             fs::create_directories(out);
             // The target path is the same file as the rule set through a hard link, so writing it
             // would change the rules.
             fs::create_hard_link(dir_ / "house.rul", out / "a.xml");
         },
         kExitConversionStopped, "is the rule set"},
        {"hard link of the source",
         [](const fs::path& archive, const fs::path& out) {
             fs::create_directories(out);
             // The target path is the same file as the source document, so writing it would
             // destroy the input.
             fs::create_hard_link(archive / "a.doc", out / "a.xml");
         },
         kExitConversionStopped, "is the source document"},
        {"a directory",
         [](const fs::path&, const fs::path& out) { fs::create_directories(out / "a.xml"); },
         kExitConversionStopped, "is a directory"},
        {"another document of the run",
         [](const fs::path& archive, const fs::path&) {
             // With the output in the archive, a.xml is itself a source of the run and also
             // a.doc's target, which counts as a usage failure.
             fs::copy_file(archive / "a.doc", archive / "a.xml");  // a Word file by its content
         },
         kExitUsage, "the target would be the source", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new temporary place for each case, so the links and folders of one case do not reach
        // the next.
        const testing::TempFolder place;
        const fs::path archive = place / "archive";
        copyTo(kExample, archive / "a.doc");
        // copy_file throws on an existing file; removing first gives each case a fresh copy of the
        // example rules.
        fs::remove(dir_ / "house.rul");
        fs::copy_file(kExampleRules, dir_ / "house.rul");
        FolderOptions o = options();
        o.sources = {archive.string()};
        o.rules = (dir_ / "house.rul").string();
        o.outDir = c.outDirIsArchive ? archive : place / "out";
        c.prepare(archive, o.outDir);

        EXPECT_EQ(run(o), c.status) << err_.str();
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
        // After the refusal the source and the rule set still hold exactly their original bytes,
        // so nothing was written through a link.
        EXPECT_EQ(readBytes(archive / "a.doc"), readBytes(kExample));
        EXPECT_EQ(readBytes(dir_ / "house.rul"), readBytes(kExampleRules));
    }
}

}  // namespace
}  // namespace tagloom
