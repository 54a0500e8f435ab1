// How the text editor is started: the target path stays one argument, whatever it holds.
#include <gtest/gtest.h>

#include "app/gui/Desktop.h"

namespace tagloom::gui {
namespace {

const QString kPath = "/home/me/my docs/out 1.xml";

TEST(EditorCommand, VisualThenEditorEachWithThePathAsOneArgument) {
    struct Case {
        const char* visual;
        const char* editor;
        QStringList command;
    };
    const Case cases[] = {
        {"", "", {}},
        {"", "nano", {"nano", kPath}},
        {"code -w", "nano", {"code", "-w", kPath}},
        {"\"/opt/my editor/bin/ed\" --new", "", {"/opt/my editor/bin/ed", "--new", kPath}},
        {"  ", "vi", {"vi", kPath}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorCommand(c.visual, c.editor, kPath), c.command) << c.visual << c.editor;
}

TEST(DesktopEntryCommand, FieldCodesTakeThePathOrItsUrl) {
    const QString url = QUrl::fromLocalFile(kPath).toString();
    struct Case {
        const char* exec;
        QStringList command;
    };
    const Case cases[] = {
        {"gedit %U", {"gedit", url}},
        {"mousepad %F", {"mousepad", kPath}},
        {"kate -b %f", {"kate", "-b", kPath}},
        {"editor --icon %i --name %c", {"editor", "--icon", "--name", kPath}},
        {"leafpad", {"leafpad", kPath}},
        {"pad --ratio=50%%", {"pad", "--ratio=50%", kPath}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopEntryCommand(c.exec, kPath), c.command) << c.exec;
}

}  // namespace
}  // namespace tagloom::gui
