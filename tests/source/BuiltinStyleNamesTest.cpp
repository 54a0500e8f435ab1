/*
 * Checks that DisplayStyleName turns stored built-in style names into the names Word shows and
 * returns any other name unchanged.
 */
#include <gtest/gtest.h>

#include "source/BuiltinStyleNames.h"

namespace {

TEST(BuiltinStyleNames, ShowsTheNameWordShows) {
    // Lookup ignores the case of the stored name ("title" and "Title" both give "Title"). Some
    // entries differ in wording, not just case, such as "annotation text" giving "Comment Text".
    const std::pair<const char*, const char*> cases[] = {
        {"heading 1", "Heading 1"},
        {"heading 9", "Heading 9"},
        {"title", "Title"},
        {"Title", "Title"},
        {"footnote text", "Footnote Text"},
        {"toc 1", "TOC 1"},
        {"index 3", "Index 3"},
        {"annotation text", "Comment Text"},
        {"annotation reference", "Comment Reference"},
        {"macro", "Macro Text"},
        {"toa heading", "TOA Heading"},
        {"table of figures", "Table of Figures"},
        {"Normal Table", "Table Normal"},
        {"HTML Top of Form", "z-Top of Form"},
        {"Normal", "Normal"},
        {"normal", "Normal"},
        {"List Bullet 3", "List Bullet 3"},
        {"grid table 4 accent 2", "Grid Table 4 Accent 2"},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(tagloom::DisplayStyleName(stored), shown) << stored;
}

TEST(BuiltinStyleNames, LeavesOtherNamesAlone) {
    // Custom names are never recapitalised, even when they look like built-in ones.
    for (const char* name : {"my heading", "heading 10", "Überschrift 1", "toc", "", "Heading 1x"})
        EXPECT_EQ(tagloom::DisplayStyleName(name), name);
}

}  // namespace
