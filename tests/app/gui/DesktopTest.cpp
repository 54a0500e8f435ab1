// How the text editor is started: the target path stays one argument, whatever it holds.
#include <gtest/gtest.h>

#include "app/gui/Desktop.h"

namespace tagloom::gui {
namespace {

// The folder and the file name both hold spaces, so splitting the path on blanks would turn it
// into three words and fail every comparison below.
const QString kPath = "/home/me/my docs/out 1.xml";

// Cases in order: both values empty give no command; a blank first value falls back to the second;
// a set first value wins and is split into words, with double quotes keeping a spaced program path
// together; in every non-empty case the path is appended as one last element.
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
    // Both inputs are streamed into the failure message so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(EditorCommand(c.visual, c.editor, kPath), c.command) << c.visual << c.editor;
}

TEST(DesktopEntryCommand, FieldCodesTakeThePathOrItsUrl) {
    // The expected URL comes from the same QUrl call instead of being typed out, so the test does
    // not fix how the spaces are escaped.
    const QString url = QUrl::fromLocalFile(kPath).toString();
    struct Case {
        const char* exec;
        QStringList command;
    };
    // The URL code takes the file URL and the file codes take the plain path. Codes with no file
    // meaning drop out, and the path is still appended. With no code at all the path is appended
    // too. A doubled percent becomes one, and an empty line gives no command.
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

namespace tagloom::gui {
namespace {

TEST(TerminalEditor, TerminalEditorsRunInsideATerminalEmulator) {
    // Only the program's base name counts, and the editor that can open a window of its own counts
    // as a terminal editor only with its no-window flag.
    EXPECT_TRUE(IsTerminalEditor({"/usr/bin/vim", kPath}));
    EXPECT_TRUE(IsTerminalEditor({"nano", kPath}));
    EXPECT_TRUE(IsTerminalEditor({"emacs", "-nw", kPath}));
    EXPECT_FALSE(IsTerminalEditor({"emacs", kPath}));
    EXPECT_FALSE(IsTerminalEditor({"gedit", kPath}));
    EXPECT_FALSE(IsTerminalEditor({}));

    const QStringList vim = {"vim", kPath};
    // only(name) builds an availability check under which exactly one program is installed.
    auto only = [](const QString& name) {
        return [name](const QString& program) { return program == name; };
    };
    struct Case {
        const char* terminal;
        std::function<bool(const QString&)> available;
        QStringList command;
    };
    // With no terminal configured, the one available emulator is used, followed by its own
    // separator (or none) and then the editor words; if nothing is available the command is empty.
    // A configured terminal is used even when unavailable: a known name gets its flag, an unknown
    // name gets -e, and one configured with its own words is split and gets nothing added.
    const Case cases[] = {
        {"", only("x-terminal-emulator"), {"x-terminal-emulator", "-e", "vim", kPath}},
        {"", only("gnome-terminal"), {"gnome-terminal", "--", "vim", kPath}},
        {"", only("kitty"), {"kitty", "vim", kPath}},
        {"", only("none"), {}},
        {"xfce4-terminal", only("xterm"), {"xfce4-terminal", "-x", "vim", kPath}},
        {"st", only("xterm"), {"st", "-e", "vim", kPath}},
        {"wezterm start --", only("xterm"), {"wezterm", "start", "--", "vim", kPath}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalCommand(vim, c.terminal, c.available), c.command) << c.terminal;
}

}  // namespace
}  // namespace tagloom::gui
