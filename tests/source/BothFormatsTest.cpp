// One document in both formats (tests/fixtures/alike, made by make-alike.sh there) reads alike.
#include <gtest/gtest.h>

#include "source/DocumentDump.h"
#include "source/DocumentOpener.h"

namespace tagloom {
namespace {

TEST(BothFormats, ReadAlike) {
    const std::string base = std::string(TAGLOOM_FIXTURES) + "/alike/alike";
    const std::string docx = DumpDocument(*OpenDocument(base + ".docx"));
    const std::string doc = DumpDocument(*OpenDocument(base + ".doc"));
    EXPECT_EQ(docx, doc);
    // What the two agree on is what Word shows.
    for (const char* shown : {
             "text: Temperature 20\u00B0C, angle \u03B1 done \u2714.",  // symbol fonts
             "text: Kept inserted end.",                   // deleted text left out, inserted kept
             "text: Moved here back now.",                 // moved-away text left out
             "text: Joined together.",                     // a deleted paragraph mark joins
             "text: Visible text\\x02 after.",             // hidden text left out
             "note 12 #1: Note shown",                     // in notes too, with deleted text
             "link 6+7 \"http://example.com/\": example",  // a format switch before the target
             "text: Box after box.",                       // a floating text box gives nothing
         }) {
        EXPECT_NE(doc.find(shown), std::string::npos) << shown << "\n" << doc;
    }
}

}  // namespace
}  // namespace tagloom
