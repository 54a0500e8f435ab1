#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/Preview.h"
#include "convert/Conversion.h"
#include "source/StoredDocument.h"

namespace tagloom {
namespace {

// Paragraphs "text 1", "text 2", ...; every tenth a heading.
MainState stateWith(std::int64_t paragraphs) {
    auto document = std::make_shared<StoredDocument>();
    for (std::int64_t i = 1; i <= paragraphs; ++i) {
        ParagraphData p;
        p.text = "text " + std::to_string(i);
        p.style = i % 10 == 0 ? "Heading 1" : "Standard";
        document->appendParagraph(std::move(p));
    }
    MainState state;
    state.document = document;
    state.ParagraphCount = paragraphs;
    state.rules.row(1) = {"Standard", "p", "1", {}, "", 0, ""};
    state.rules.row(2) = {"Heading 1", "h1", "1", {}, "", 0, ""};
    state.rules.row(2).slot(1) = {"id", "", -1};
    state.rules.mnuWhitespace = 0;  // one line: easy to search
    return state;
}

TEST(Preview, ShowsJustTheChosenParagraphsAsARunWouldWriteThem) {
    const MainState state = stateWith(40000);
    const PreviewResult near = PreviewParagraphs(state, 39998, 5);
    EXPECT_EQ(near.first, 39998);
    EXPECT_EQ(near.last, 40000);
    EXPECT_TRUE(near.error.empty()) << near.error;
    EXPECT_NE(near.output.find("<p>text 39999</p>"), std::string::npos) << near.output;
    EXPECT_NE(near.output.find("<h1 id=\"text 40000\""), std::string::npos) << near.output;
    EXPECT_EQ(near.output.find("text 39997"), std::string::npos) << near.output;
    EXPECT_NE(near.output.find("<body>"), std::string::npos) << near.output;

    // The same paragraphs converted as part of the whole document look the same.
    MainState small = stateWith(12);
    const PreviewResult middle = PreviewParagraphs(small, 9, 2);
    std::string whole;
    SilentReporter silent;
    ASSERT_EQ(Convert(ConversionInputOf(small), silent, whole).outcome, RunOutcome::Written);
    const std::size_t from = middle.output.find("<p>text 9</p>");
    ASSERT_NE(from, std::string::npos) << middle.output;
    const std::string slice = middle.output.substr(from, middle.output.find("</body>") - from);
    EXPECT_NE(whole.find(slice), std::string::npos) << slice << "\n---\n" << whole;
}

TEST(Preview, EdgesAndStops) {
    MainState state = stateWith(3);
    // Past the end: nothing beyond the last paragraph; no document or no count: nothing.
    EXPECT_EQ(PreviewParagraphs(state, 7, 10).first, 3);
    EXPECT_EQ(PreviewParagraphs(state, 0, 10).first, 1);
    EXPECT_TRUE(PreviewParagraphs(state, 1, 0).output.empty());
    EXPECT_TRUE(PreviewParagraphs(MainState{}, 1, 10).output.empty());

    // The template frames the whole output, never the preview.
    state.templateFrame = {{"<html>", "<!-- word text -->", "</html>", ""}, 3};
    EXPECT_EQ(PreviewParagraphs(state, 1, 3).output.find("<html>"), std::string::npos);

    // A style without a row: the stop, naming the style, and no output.
    state.rules.row(1).styleName = "Body";
    const PreviewResult stopped = PreviewParagraphs(state, 1, 3);
    EXPECT_TRUE(stopped.output.empty());
    EXPECT_NE(stopped.error.find("\"Standard\""), std::string::npos) << stopped.error;
}

}  // namespace
}  // namespace tagloom
