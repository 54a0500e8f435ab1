/*
 * AttributeEditor holds the five attribute slots, the child element and the ignore-text flag of
 * one StyleRule. fill loads a row into the editor, replacing every field; ok writes the fields
 * back into a row and rebuilds its summaryText. Marking a slot dynamic hides its value and empties
 * it. Whether a stored value survives fill depends on the state of that slot's box before the
 * call.
 */
#include <gtest/gtest.h>

#include "rules/AttributeEditor.h"

namespace tagloom {
namespace {

// Slot 3 has a value but no name, and the stale summary shows that ok writes a new one.
StyleRule rowWithSlots() {
    StyleRule row;
    row.slot(1) = {"class", "intro", 0};
    row.slot(2) = {"title", "", -1};
    row.slot(3) = {"", "orphan", 0};
    row.childElement = "span";
    row.ignoreText = 1;
    row.summaryText = "stale";
    return row;
}

TEST(AttributeEditor, FillShowsTheRowAndOkWritesItBackWithTheSummary) {
    AttributeEditor editor;
    const StyleRule original = rowWithSlots();
    editor.fill(original);
    EXPECT_EQ(editor.name(1), "class");
    EXPECT_EQ(editor.value(1), "intro");
    EXPECT_TRUE(editor.valueVisible(1));
    EXPECT_TRUE(editor.dynamic(2));
    // A dynamic slot (-1) hides its value box.
    EXPECT_FALSE(editor.valueVisible(2));
    EXPECT_EQ(editor.value(3), "orphan");
    EXPECT_EQ(editor.child(), "span");
    EXPECT_TRUE(editor.noText());

    // ok on a copy of the original must give back every slot unchanged.
    StyleRule row = original;
    editor.ok(row);
    for (int s = 1; s <= 5; ++s) {
        EXPECT_EQ(row.slot(s).name, original.slot(s).name) << s;
        EXPECT_EQ(row.slot(s).value, original.slot(s).value) << s;
        EXPECT_EQ(row.slot(s).dynamic, original.slot(s).dynamic) << s;
    }
    // The nameless slot keeps its value but does not show; two blanks before " In Child".
    EXPECT_EQ(row.summaryText, "class='intro' title=''  In Child: span ignore text ");
}

TEST(AttributeEditor, DynamicBoxEmptiesTheValueAndTurningItOffLeavesItEmpty) {
    AttributeEditor editor;
    editor.fill(StyleRule{});
    editor.name(4) = "alt";
    editor.value(4) = "typed";
    // Switching the box on empties the typed value, and switching it off does not bring the value
    // back.
    editor.setDynamic(4, true);
    EXPECT_FALSE(editor.valueVisible(4));
    EXPECT_EQ(editor.value(4), "");
    editor.setDynamic(4, false);
    EXPECT_TRUE(editor.valueVisible(4));
    EXPECT_EQ(editor.value(4), "");
}

TEST(AttributeEditor, AStoredValueOfADynamicSlotSurvivesOnlyWhenTheBoxWasOnAlready) {
    StyleRule loaded;
    loaded.slot(1) = {"id", "kept", -1};

    // On a fresh editor, fill empties the stored value of a dynamic slot, and ok then writes the
    // empty value back.
    AttributeEditor boxWasOff;
    boxWasOff.fill(loaded);
    EXPECT_EQ(boxWasOff.value(1), "");
    StyleRule row = loaded;
    boxWasOff.ok(row);
    EXPECT_EQ(row.slot(1).value, "");
    EXPECT_EQ(row.slot(1).dynamic, -1);

    AttributeEditor boxWasOn;
    boxWasOn.fill(StyleRule{});
    // With the box already on before the fill, the stored value is shown and written back
    // unchanged.
    boxWasOn.setDynamic(1, true);
    boxWasOn.fill(loaded);
    EXPECT_EQ(boxWasOn.value(1), "kept");
    row = loaded;
    boxWasOn.ok(row);
    EXPECT_EQ(row.slot(1).value, "kept");
}

TEST(AttributeEditor, OpeningAnotherRowShowsThatRowInEveryField) {
    StyleRule seven = rowWithSlots();
    StyleRule three;
    three.slot(5) = {"lang", "de", 0};
    AttributeEditor editor;
    editor.fill(seven);
    // The second fill clears everything the first one showed, including the child element and the
    // no-text flag.
    editor.fill(three);
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(editor.name(s), "") << s;
        EXPECT_EQ(editor.value(s), "") << s;
        EXPECT_FALSE(editor.dynamic(s)) << s;
        EXPECT_TRUE(editor.valueVisible(s)) << s;
    }
    EXPECT_EQ(editor.value(5), "de");
    EXPECT_EQ(editor.child(), "");
    EXPECT_FALSE(editor.noText());
}

TEST(AttributeEditor, IgnoreTextAloneGivesItsSummary) {
    AttributeEditor editor;
    editor.fill(StyleRule{});
    // With only the flag set, the summary is just " ignore text ", and ok stores the flag as 1.
    editor.setNoText(true);
    StyleRule row;
    editor.ok(row);
    EXPECT_EQ(row.summaryText, " ignore text ");
    EXPECT_EQ(row.ignoreText, 1);
}

}  // namespace
}  // namespace tagloom
