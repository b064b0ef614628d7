// The main window's behaviour with no toolkit behind it: its layout, its
// menu commands and the file commands on real files in a temporary folder,
// with the fake backend answering the file dialogs and boxes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "dialogs.h"
#include "fake_platform.h"
#include "menu.h"
#include "printable.h"
#include "shell.h"
#include "scratch_folder.h"

namespace tavlo {
namespace {

namespace fs = std::filesystem;
namespace menu = resources::menu;
using fake::FileDialogKind;
using Geometry = platform::MainWindowWidget::Geometry;

// These ids are the keys of the fake window's controls; the GUI fixture finds the same two
// controls by these numbers as object names.
constexpr int kEditor = 1000;
constexpr int kGutter = 1001;
const std::string kTitle = "Tavlo Type RZ-7";
const std::string kOpenTitle = "Tavloのソースファイルを選択して下さい。";
const std::string kSaveTitle = "保存先を選択して下さい。";
const std::string kFilter = "Tavloのソースファイル(*.*)";

class ShellLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake backend is reached through free functions and its records outlast one shell, so
        // they are cleared before the new shell is built.
        fake::reset();
        shell_ = std::make_unique<shell::Shell>();
        shell_->window().show();
    }
    void TearDown() override
    {
        // Counted while the shell still exists. An answer left over means that a command did not
        // open the dialog or box the test had scripted for it, which the other checks could miss.
        EXPECT_EQ(fake::unusedAnswers(), 0u) << "a scripted window never opened";
        shell_.reset();
    }

    platform::MainWindowWidget& window() const { return fake::mainWindow(); }
    fs::path write(const std::string& name, const std::string& bytes) const { return scratch_.write(name, bytes); }
    static std::string read(const fs::path& path) { return test::readBytes(path); }
    void open(const fs::path& path)
    {
        // The answer is queued first because the dialog is asked for while choose() runs.
        fake::chooseFile(FileDialogKind::Open, path.string());
        window().choose(menu::kOpen);
    }

    // Members are destroyed in reverse order, so without the reset in TearDown the shell would
    // outlive scratch_. The reference dir_ is bound to scratch_ and has to stay declared after it.
    std::unique_ptr<shell::Shell> shell_;
    test::ScratchFolder scratch_{"tavlo-fake-files"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(ShellLogicTest, StartsWithItsCaptionMenuAndAnEmptyEditor)
{
    EXPECT_TRUE(window().shown);
    EXPECT_EQ(window().title, kTitle);
    std::vector<std::string> texts;
    for (const resources::MenuCommand& command : window().menu) {
        texts.emplace_back(command.text);
    }
    // The order matters here as well as the texts: the vector holds the commands as they stand in
    // the menu, left to right.
    EXPECT_EQ(texts, std::vector<std::string>({"開く(&O)", "保存(&S)", "上書保存", "実行(&R)"}));
    EXPECT_EQ(shell_->window().editorBytes(), "");
    EXPECT_EQ(shell_->currentPath(), "");
}

TEST_F(ShellLogicTest, EditorAndGutterFollowEverySizeAndNeverGetANegativeSize)
{
    // Rectangles are x, y, width, height. The editor gets the client width less 70 and the height
    // less 20, each held at 0 or more: 400x300 gives 330x280, while 50x5 would give -20x-15 and
    // gives 0x0. The gutter keeps its width of 36 even in an empty window.
    const struct {
        int width;
        int height;
        Geometry editor;
        Geometry gutter;
    } cases[] = {
        {400, 300, {60, 10, 330, 280}, {10, 10, 36, 280}},
        {640, 480, {60, 10, 570, 460}, {10, 10, 36, 460}},
        {1000, 35, {60, 10, 930, 15}, {10, 10, 36, 15}},
        {70, 20, {60, 10, 0, 0}, {10, 10, 36, 0}},
        {50, 5, {60, 10, 0, 0}, {10, 10, 36, 0}},
        {0, 0, {60, 10, 0, 0}, {10, 10, 36, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        window().resize(c.width, c.height);
        EXPECT_EQ(window().controls.at(kEditor), c.editor);
        EXPECT_EQ(window().controls.at(kGutter), c.gutter);
        // The gutter numbers as many rows as the editor shows, from line 0.
        const std::size_t rows = static_cast<std::size_t>(c.editor.height / fake::kEditorRowPitch);
        // A row is four digits and CR LF, six bytes. A height of 280 holds 17 rows of 16 pixels,
        // so 102 bytes; a height of 15 holds none and the text is empty, which is why the first
        // row is checked only when there is one.
        EXPECT_EQ(window().gutterText.size(), rows * 6);
        if (rows > 0) {
            EXPECT_EQ(window().gutterText.substr(0, 6), "0000\r\n");
        }
    }
}

TEST_F(ShellLogicTest, TheGutterFollowsTheEditorsScrollingAndStartsAgainAfterOpen)
{
    std::string program;
    // Sixty lines reach well past the 17 rows of the page, so there is something to scroll to.
    for (int line = 0; line < 60; ++line) {
        program += "inc a\r\n";
    }
    shell_->window().setEditorBytes(program);
    window().scrollTo(20);
    EXPECT_EQ(window().gutterText.substr(0, 12), "0020\r\n0021\r\n");
    EXPECT_EQ(window().gutterText.size(), 17u * 6);  // 280 pixels of 16-pixel rows
    window().scrollTo(59);
    EXPECT_EQ(window().gutterText.substr(0, 6), "0059\r\n");

    open(write("short.txt", "halt"));
    EXPECT_EQ(window().firstVisibleLine, 0);
    EXPECT_EQ(window().gutterText.substr(0, 12), "0000\r\n0001\r\n");
}

TEST_F(ShellLogicTest, MenuCommandsDispatchByIdAndOtherIdsDoNothing)
{
    fake::cancelFileDialog(FileDialogKind::Open);
    window().choose(menu::kOpen);
    // The editor needs text before the two saves. With an empty editor they open no dialog, and
    // the scripted cancels would be left unused and fail TearDown.
    shell_->window().setEditorBytes("loda 0002\r\nhalt\r\n5");
    fake::cancelFileDialog(FileDialogKind::Save);
    window().choose(menu::kSaveAs);
    // With no file yet, Overwrite save asks for a name, as Save As does.
    fake::cancelFileDialog(FileDialogKind::Save);
    window().choose(menu::kOverwriteSave);
    // The log grows with calls into the backend, so an unchanged size shows that the ids below
    // reached nothing. Among them are 1000 and 1001, the ids of the editor and the gutter, which
    // must not be taken for menu commands.
    const std::size_t calls = fake::log().size();
    for (int id : {0, 1, 2, 1000, 1001, 40000, 40004, 40006, 65535, -1}) {
        shell_->command(id);
    }
    EXPECT_EQ(fake::log().size(), calls) << fake::log().back();
    // The steps are queued before kRun is chosen and play while the run dialog is open. The
    // listing puts a four-digit address before each line. One step runs "loda 0002", which loads
    // the word at address 2, so register A shows 5.
    fake::whenDialog("IDD_PROGRAM_RUN")
        .check([](const fake::DialogState& d) {
            EXPECT_EQ(d.owner, "main");
            EXPECT_EQ(d.control(resources::run_dialog::kListing).items,
                      std::vector<std::string>({"0000 loda 0002", "0001 halt", "0002 5"}));
        })
        .click(resources::run_dialog::kStepButton)
        .check([](const fake::DialogState& d) { EXPECT_EQ(d.control(resources::run_dialog::kRegisterA).text, "5"); })
        .escape();
    window().choose(menu::kRun);

    // Save As and Overwrite save open the same dialog, with the same title and filter. The run
    // dialog is not among these records.
    EXPECT_EQ(fake::fileDialogs(), std::vector<fake::FileDialogRecord>({
                                       {FileDialogKind::Open, "main", kOpenTitle, kFilter},
                                       {FileDialogKind::Save, "main", kSaveTitle, kFilter},
                                       {FileDialogKind::Save, "main", kSaveTitle, kFilter},
                                   }));
    // Cancelled dialogs change nothing, and a run leaves the editor alone.
    EXPECT_EQ(window().title, kTitle);
    EXPECT_EQ(shell_->currentPath(), "");
    // A cancelled save must not leave even an empty file behind.
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(shell_->window().editorBytes(), "loda 0002\r\nhalt\r\n5");
}

TEST_F(ShellLogicTest, OpenLoadsWhatTheFileHoldsOrRefusesIt)
{
    // Windows has no named pipe in a folder of files, and a page's in-memory
    // file system has none at all.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
#endif
    fs::create_directory(dir_ / "folder");
    const std::string notFound = "ファイルまたはフォルダーが見つかりません。";
    const std::string notAFile = "通常のファイルではありません（フォルダー、パイプ、デバイスなど）。";
    const struct {
        const char* name;
        std::string bytes;   // written to `name` unless it is "pipe", "folder" or "missing"
        std::string loaded;  // what the editor holds afterwards
        bool opened;         // the file became the current one
        bool tooLarge;       // the size box says so
        std::string why;     // the cause the box of a file that cannot be read gives
    } cases[] = {
        {"prog1.txt", "loda 0003\r\nadd 0004\nhalt\r\n\x83\x76\x83\x8d\r\n5\n7",
         "loda 0003\r\nadd 0004\nhalt\r\n\x83\x76\x83\x8d\r\n5\n7", true, false, ""},
        {"exact", std::string(9998, 'x'), std::string(9998, 'x'), true, false, ""},
        {"zero", std::string("lod\0after", 9), "lod", true, false, ""},
        {"empty", "", "", true, false, ""},
        {"big", std::string(9999, 'y'), "before", false, true, ""},
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
        {"pipe", "", "before", false, false, notAFile},
#endif
        {"folder", "", "before", false, false, notAFile},
        {"missing", "", "before", false, false, notFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::reset();
        shell_.reset();
        shell_ = std::make_unique<shell::Shell>();
        shell_->window().show();
        shell_->window().setEditorBytes("before");
        const std::string name = c.name;
        const bool made = name == "pipe" || name == "folder" || name == "missing";
        const fs::path path = made ? dir_ / name : write(name, c.bytes);
        if (c.tooLarge || !c.why.empty()) {
            fake::chooseFile(FileDialogKind::Open, path.string());
            fake::dismissMessageBox();
            window().choose(menu::kOpen);
        } else {
            open(path);
        }
        EXPECT_EQ(shell_->window().editorBytes(), c.loaded);
        EXPECT_EQ(window().title, c.opened ? kTitle + " - " + name : kTitle);
        EXPECT_EQ(shell_->currentPath(), c.opened ? path.string() : "");
        std::vector<fake::MessageBoxRecord> boxes;
        if (c.tooLarge) {
            boxes.push_back({"main", "ファイルサイズが大きすぎます", "最大サイズをオーバーしました。"});
        } else if (!c.why.empty()) {
            // The path as the dialog gave it, the cause below it.
            boxes.push_back({"main", path.string() + "\n" + c.why, "ファイルオープンエラー"});
        }
        EXPECT_EQ(fake::messageBoxes(), boxes);
    }
}

TEST_F(ShellLogicTest, SaveAsWritesTheBytesAndOverwriteSaveThenReusesTheFile)
{
    // Two kinds of line end and two bytes that are not valid UTF-8: the comparison fails if saving
    // converts either.
    const std::string bytes = "get a\r\nput a\nhalt\r\n\x82\xa0";
    shell_->window().setEditorBytes(bytes);
    const fs::path path = dir_ / "saved";
    fake::chooseFile(FileDialogKind::Save, path.string());
    window().choose(menu::kSaveAs);
    EXPECT_EQ(read(path), bytes);
    EXPECT_EQ(window().title, kTitle + " - saved");
    EXPECT_EQ(shell_->currentPath(), path.string());

    // No dialog this time: the current file is replaced, the caption stays.
    shell_->window().setEditorBytes("halt");
    window().choose(menu::kOverwriteSave);
    EXPECT_EQ(read(path), "halt");
    EXPECT_EQ(window().title, kTitle + " - saved");
    // Still the one dialog of Save As, so the overwrite asked nothing.
    EXPECT_EQ(fake::fileDialogs().size(), 1u);

    // A file that was opened is the current one too.
    const fs::path other = write("other.txt", "inc a");
    open(other);
    shell_->window().setEditorBytes("dec a");
    window().choose(menu::kOverwriteSave);
    // The overwrite follows the file opened last; the one saved earlier keeps its "halt".
    EXPECT_EQ(read(other), "dec a");
    EXPECT_EQ(read(path), "halt");
}

TEST_F(ShellLogicTest, OverwriteSaveBeforeAnyFileAsksForANameLikeSaveAs)
{
    shell_->window().setEditorBytes("halt");
    const fs::path path = dir_ / "first.txt";
    fake::chooseFile(FileDialogKind::Save, path.string());
    // The save dialog answers a different command this time, but the caption and the current path
    // must end up as after Save As.
    window().choose(menu::kOverwriteSave);
    EXPECT_EQ(read(path), "halt");
    EXPECT_EQ(window().title, kTitle + " - first.txt");
    EXPECT_EQ(shell_->currentPath(), path.string());
}

TEST_F(ShellLogicTest, SavesOfAnEmptyEditorDoNothingAtAll)
{
    // Even with a current file, an empty editor is never written over it.
    const fs::path path = write("kept.txt", "halt");
    open(path);
    shell_->window().setEditorBytes("");
    // No answer is scripted for these two saves; a dialog from either would add a second record to
    // the one left by Open.
    window().choose(menu::kSaveAs);
    window().choose(menu::kOverwriteSave);
    EXPECT_EQ(fake::fileDialogs().size(), 1u);  // the Open
    EXPECT_TRUE(fake::messageBoxes().empty());
    EXPECT_EQ(read(path), "halt");
}

TEST_F(ShellLogicTest, AFailedSaveShowsThePathAndChangesNothing)
{
    shell_->window().setEditorBytes("halt");
    // A file nobody may write is never replaced, root or not.
    const fs::path readOnly = write("locked.txt", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fake::chooseFile(FileDialogKind::Save, readOnly.string());
    fake::dismissMessageBox();
    // The box names the file and the cause; the details go to standard error.
    ::testing::internal::CaptureStderr();
    window().choose(menu::kSaveAs);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("tavlo: " + text::printable(readOnly.string()) +
                                                            " is read-only\n"),
              std::string::npos);
    EXPECT_EQ(read(readOnly), "old");
    EXPECT_EQ(window().title, kTitle);
    EXPECT_EQ(shell_->currentPath(), "");

    // The current file's folder disappears before an overwrite save.
    const fs::path folder = dir_ / "gone";
    fs::create_directory(folder);
    const fs::path path = folder / "prog.txt";
    fake::chooseFile(FileDialogKind::Save, path.string());
    window().choose(menu::kSaveAs);
    fs::remove_all(folder);
    fake::dismissMessageBox();
    ::testing::internal::CaptureStderr();
    window().choose(menu::kOverwriteSave);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(": No such file or directory\n"), std::string::npos);
    EXPECT_EQ(shell_->currentPath(), path.string());
    EXPECT_EQ(window().title, kTitle + " - prog.txt");

    const std::string caption = "ファイルクローズエラー";
    EXPECT_EQ(fake::messageBoxes(),
              std::vector<fake::MessageBoxRecord>({
                  {"main", readOnly.string() + "\n読み取り専用のため書き込めません。", caption},
                  {"main", path.string() + "\nファイルまたはフォルダーが見つかりません。", caption},
              }));
}

// The zoom keys walk the steps and stop at either end; keys the shell has
// no use for are handed back, so that the system's own handling sees them.
TEST_F(ShellLogicTest, ZoomKeysWalkTheStepsAndOtherKeysAreHandedBack)
{
    using platform::Key;
    using platform::KeyPress;
    using platform::kCtrl;
    using platform::kShift;
    const KeyPress in{Key::Plus, kCtrl};
    const KeyPress shiftedIn{Key::Plus, kCtrl | kShift};
    const KeyPress out{Key::Minus, kCtrl};
    const KeyPress normal{Key::Digit0, kCtrl};

    EXPECT_TRUE(window().press(in));
    EXPECT_EQ(shell_->zoom(), 125);
    // A "+" typed with Shift, as most layouts have it, is the same key.
    EXPECT_TRUE(window().press(shiftedIn));
    EXPECT_EQ(shell_->zoom(), 150);
    for (int i = 0; i < 8; ++i) {
        window().press(in);
    }
    EXPECT_EQ(shell_->zoom(), 300);
    EXPECT_TRUE(window().press(out));
    EXPECT_EQ(shell_->zoom(), 250);
    EXPECT_TRUE(window().press(normal));
    EXPECT_EQ(shell_->zoom(), 100);
    EXPECT_TRUE(window().press(out));
    EXPECT_EQ(shell_->zoom(), 100);

    for (const KeyPress unused : {KeyPress{Key::Plus, platform::kNoModifiers}, KeyPress{Key::Digit0, kShift},
                                  KeyPress{Key::Minus, kCtrl | kShift}, KeyPress{Key::F2, platform::kNoModifiers}}) {
        EXPECT_FALSE(window().press(unused)) << static_cast<int>(unused.key);
    }
    EXPECT_EQ(shell_->zoom(), 100);
}

// F1 opens the guide, every time it is pressed, and nothing else: F1 with
// a modifier is handed back, and the menu bar keeps its four commands.
TEST_F(ShellLogicTest, F1OpensTheGuideAndLeavesTheMenuBarAsItIs)
{
    using platform::Key;
    using platform::KeyPress;
    const std::vector<resources::MenuCommand> menuBefore = window().menu;
    EXPECT_TRUE(window().press(KeyPress{Key::F1, platform::kNoModifiers}));
    EXPECT_TRUE(window().press(KeyPress{Key::F1, platform::kNoModifiers}));
    EXPECT_EQ(window().guideOpened, 2);
    for (const platform::Modifiers held : {platform::kShift, platform::kCtrl}) {
        EXPECT_FALSE(window().press(KeyPress{Key::F1, held})) << int{held};
    }
    EXPECT_EQ(window().guideOpened, 2);
    ASSERT_EQ(window().menu.size(), resources::kMenu.commands.size());
    for (std::size_t i = 0; i < window().menu.size(); ++i) {
        EXPECT_EQ(window().menu[i].id, menuBefore[i].id);
        EXPECT_EQ(window().menu[i].text, resources::kMenu.commands[i].text);
    }
}

// The projector view's layout: the gutter widens with its text and the
// editor keeps its distance; the window hears the zoom, from the keys and
// from the start option alike.
TEST_F(ShellLogicTest, ZoomWidensTheGutterAndMovesTheEditorAlong)
{
    using platform::Key;
    window().resize(800, 600);
    window().press({Key::Plus, platform::kCtrl});
    EXPECT_EQ(window().zoom, 125);
    EXPECT_EQ(window().controls.at(kGutter), (Geometry{10, 10, 45, 580}));
    EXPECT_EQ(window().controls.at(kEditor), (Geometry{73, 10, 717, 580}));
    window().press({Key::Digit0, platform::kCtrl});
    EXPECT_EQ(window().zoom, 100);
    EXPECT_EQ(window().controls.at(kGutter), (Geometry{10, 10, 36, 580}));
    EXPECT_EQ(window().controls.at(kEditor), (Geometry{60, 10, 730, 580}));

    // Started at 300%: the first size the window reports is laid out so.
    shell_.reset();
    fake::reset();
    shell_ = std::make_unique<shell::Shell>(300);
    EXPECT_EQ(window().zoom, 300);
    shell_->window().show();
    EXPECT_EQ(window().controls.at(kGutter).width, 108);
    EXPECT_EQ(window().controls.at(kEditor).x, 160);
    // Nothing more to step up to.
    window().press({Key::Plus, platform::kCtrl});
    EXPECT_EQ(fake::logLines("main setZoom").size(), 1u);
}

}  // namespace
}  // namespace tavlo
