// The main window as its definition builds it, its keys, and the two buttons driven through the
// real dialogs.

#include "Controls.h"
#include "FileDialogTestParts.h"
#include "GuiTestSupport.h"
#include "SystemTestFiles.h"
#include "window/Unit1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace platform;
using namespace testing_support;
using Unit1::TForm1;

namespace {

// What the user must see for a file that is not a document, written out as the user reads it.
const std::string notPocketWord = "This file is not \"Pocket PC Word\" format!";

// A dialog holds up the click that opens it until it is closed, so a test cannot act on it
// afterwards. The helpers therefore return actions, and a test hands them to ModalDialogs before
// it clicks, one for each dialog in the order they will appear.
class MainWindowTest : public TempDirTest {
protected:
    // Shows the window and waits until it has the keyboard.
    void show(TForm1& form) {
        // ASSERT_TRUE in a helper returns from the helper alone: if the window never becomes
        // active the test is marked failed but still runs on.
        form.Show();
        ASSERT_TRUE(
            processEventsUntil([&] { return QApplication::activeWindow() == WidgetOf(form); }));
    }

    // The name is captured by value because the action runs later, when the caller's string, often
    // a temporary from path(), is gone. Its place in the list must match a QFileDialog, which the
    // cast takes for granted.
    static ModalDialogs::Action chooseFile(const std::string& name) {
        return [name](QWidget* dialog) {
            FileNameEditOf(*qobject_cast<QFileDialog*>(dialog))
                ->setText(QString::fromStdString(name));
            pressKey(dialog, Qt::Key_Return);
        };
    }
    // Return closes a message box and Escape cancels the file dialog, so this one action serves
    // for both.
    static ModalDialogs::Action press(int key) {
        return [key](QWidget* dialog) { pressKey(dialog, key); };
    }
};

// Replaces the screen's density and font measurement with fixed numbers, so that scaling can be
// tested on any display. A font's Height is negative when it gives a pixel size, so -11 is
// recorded as 11. The pointer is copied into the function and must stay valid for as long as the
// form may measure.
FormMetrics fixedMetrics(int pixelsPerInch, int textHeight, int* measuredPixelSize = nullptr) {
    return {pixelsPerInch, [=](const TFont& font) {
                if (measuredPixelSize)
                    *measuredPixelSize = -font.Height;
                return textHeight;
            }};
}

} // namespace

// No metrics are passed here, so the numbers rest on the real display: 96 pixels per inch and a
// text height of 13 give exactly this layout, as the first row of the scaling test shows.
TEST_F(MainWindowTest, IsBuiltAsDesigned) {
    TForm1 form;
    EXPECT_EQ(WidgetOf(form)->windowTitle(), "Quillmark");
    EXPECT_EQ(WidgetOf(form)->size(), QSize(195, 136));
    EXPECT_EQ(WidgetOf(form)->minimumSize(),
              WidgetOf(form)->maximumSize()); // the user cannot resize it
    const Qt::WindowFlags flags = WidgetOf(form)->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(WidgetOf(form)->palette().color(QPalette::Window),
              WidgetOf(form)->palette().color(QPalette::Button));
    EXPECT_EQ(WidgetOf(form)->font().pixelSize(), 11);
    EXPECT_FALSE(WidgetOf(form)->windowIcon().isNull());

    // The checks below dereference these pointers, so a missing one has to end the test here.
    ASSERT_TRUE(form.Button1 && form.Button2 && form.OpenDialog1);
    EXPECT_EQ(WidgetOf(*form.Button1)->geometry(), QRect(8, 8, 177, 57));
    EXPECT_EQ(WidgetOf(*form.Button1)->text(), "Open");
    EXPECT_EQ(WidgetOf(*form.Button2)->geometry(), QRect(8, 72, 177, 57));
    EXPECT_EQ(WidgetOf(*form.Button2)->text(), "Convert");
    EXPECT_EQ(WidgetOf(*form.Button1)->font(), WidgetOf(form)->font());
    // With no default button, Return can only act on the button that has the focus.
    EXPECT_FALSE(WidgetOf(*form.Button1)->isDefault() || WidgetOf(*form.Button2)->isDefault());

    // The filter is a list of label and pattern pairs split by bars, and FilterIndex counts the
    // pairs from 1, so the dialog starts on *.pwd.
    EXPECT_EQ(form.OpenDialog1->Filter, "Pocket PC WORD   (*.PWD)|*.pwd|All File   (*.*)|*.*");
    EXPECT_EQ(form.OpenDialog1->FilterIndex, 1);
    EXPECT_TRUE(form.OpenDialog1->EnableSizing);
    EXPECT_FALSE(form.OpenDialog1->ShowPlacesBar);
    EXPECT_EQ(form.OpenDialog1->FileName, "");
}

TEST_F(MainWindowTest, TheStandInFontKeepsTheDesignedLineHeight) {
    // Where the design font is missing, its stand-in must measure 13 or the layout rescales.
    TForm1 form;
    // QFontInfo reports the family the system really picked, where QFont would only repeat the one
    // asked for.
    const QString family = QFontInfo(WidgetOf(form)->font()).family();
    EXPECT_TRUE(family == "Tahoma" || family == "DejaVu Sans") << family.toStdString();
    EXPECT_EQ(QFontMetrics(WidgetOf(form)->font()).height(), 13);
    EXPECT_EQ(WidgetOf(form)->size(), QSize(195, 136));
}

// Two scalings follow one another. Density changes the font alone: 11 pixels at 120 per inch is 11
// * 120 / 96 = 13.75, so 14, and the layout stays put while the text still measures 13. The
// measured height then scales the layout by textHeight / 13: at 16 the width is 195 * 16 / 13 =
// 240.
TEST_F(MainWindowTest, ScalesTheFontByDensityThenTheLayoutByTextHeight) {
    const struct {
        int pixelsPerInch, textHeight;
        int fontPixels;
        QSize client;
        // Edges are scaled and rounded, and sizes are what lies between them, so equal buttons can
        // differ by a pixel. At text height 20 the first runs from 8 to 65, which become 12 and
        // 100, a height of 88; the second runs from 72 to 129, which become 111 and 198, a height
        // of 87.
        QRect button1, button2;
    } cases[] = {
        {96, 13, 11, {195, 136}, {8, 8, 177, 57}, {8, 72, 177, 57}},
        {120, 13, 14, {195, 136}, {8, 8, 177, 57}, {8, 72, 177, 57}},
        {96, 16, 11, {240, 167}, {10, 10, 218, 70}, {10, 89, 218, 70}},
        {144, 20, 17, {300, 209}, {12, 12, 273, 88}, {12, 111, 273, 87}},
        {96, 11, 11, {165, 115}, {7, 7, 150, 48}, {7, 61, 150, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelsPerInch << " ppi, text height " << c.textHeight);
        // Starts at 0 for each row, so a form that never measured its font fails the check below.
        int measuredPixelSize = 0;
        TForm1 form(nullptr, fixedMetrics(c.pixelsPerInch, c.textHeight, &measuredPixelSize));
        EXPECT_EQ(measuredPixelSize, c.fontPixels); // the font was scaled before it was measured
        EXPECT_EQ(WidgetOf(form)->font().pixelSize(), c.fontPixels);
        EXPECT_EQ(WidgetOf(form)->size(), c.client);
        // The minimum must follow the scaled size, or the fixed window would keep the limits of
        // the unscaled design.
        EXPECT_EQ(WidgetOf(form)->minimumSize(), c.client);
        EXPECT_EQ(WidgetOf(*form.Button1)->geometry(), c.button1);
        EXPECT_EQ(WidgetOf(*form.Button2)->geometry(), c.button2);
    }
}

TEST_F(MainWindowTest, FocusStartsOnOpenAndTabMovesItEscapeDoesNothing) {
    TForm1 form;
    show(form);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.Button1));
    // The focused widget is looked up again for each key, so every step starts from where the last
    // one really left the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.Button2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.Button1));
    // Going back from the first button wraps round to the last, as Tab wraps the other way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*form.Button2));

    // An empty list means no dialog is expected; it has to be in place before the key, so that one
    // opened by Escape would be seen.
    ModalDialogs dialogs({});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents(); // whatever the key posted has run
    EXPECT_TRUE(WidgetOf(form)->isVisible());
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(MainWindowTest, EnterReturnAndSpacePressTheFocusedButton) {
    writeFile(path("notes.txt"), "plain text");
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // A new window for each key starts with the focus on Open and with no document held,
        // whatever the previous key did.
        TForm1 form;
        show(form);
        {
            // The inner block ends this watcher before the next one is made, so each counts only
            // the dialogs of its own button.
            ModalDialogs dialogs({press(Qt::Key_Escape)});
            // Qt::Key_Enter is the Enter of the number pad, which a real keyboard sends with the
            // keypad modifier; Return is the main key.
            QTest::keyClick(WidgetOf(*form.Button1), static_cast<Qt::Key>(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            ASSERT_EQ(dialogs.seen().size(), 1u);
            EXPECT_EQ(dialogs.seen()[0].className, "QFileDialog");
        }
        // The document is opened without the dialog, as only Convert is under test from here. A
        // file that is not a document makes Convert show a box, which proves that the key pressed
        // the button.
        form.Operations.Open(path("notes.txt"));
        WidgetOf(*form.Button2)->setFocus();
        ModalDialogs dialogs({press(Qt::Key_Return)});
        QTest::keyClick(WidgetOf(*form.Button2), static_cast<Qt::Key>(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].text.toStdString(), notPocketWord);
    }
}

TEST_F(MainWindowTest, OpenThenConvertWritesTheRtfBesideItAndShowsNothing) {
    // Over 100000 bytes, so that the copy is checked well past the header and not just on a few
    // bytes.
    const std::string body =
        std::string("{\\pwd\\ansi{\\fonttbl}") + std::string(100000, 'x') + "}";
    writeFile(path("memo.pwd"), body);
    TForm1 form;
    show(form);
    // One action for one dialog: a box shown by Convert would find none left and count as
    // unexpected.
    ModalDialogs dialogs({chooseFile(path("memo.pwd"))});
    WidgetOf(*form.Button1)->click();
    EXPECT_TRUE(form.Operations.HoldsSource());
    WidgetOf(*form.Button2)->click();
    EXPECT_EQ(dialogs.seen().size(), 1u); // only the file dialog
    EXPECT_EQ(dialogs.unexpected(), 0);
    // Only the five bytes of the header are exchanged, {\pwd for {\rtf, so everything from offset
    // 5 on must come back unchanged.
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf" + body.substr(5));
    // A finished conversion lets go of the document, so a second Convert would have nothing to
    // work on.
    EXPECT_FALSE(form.Operations.HoldsSource());
}

TEST_F(MainWindowTest, AnUnrecognisedFileShowsTheMessageOnceAndLeavesNoFile) {
    writeFile(path("notes.txt"), "plain text");
    TForm1 form;
    show(form);
    ModalDialogs dialogs({chooseFile(path("notes.txt")), press(Qt::Key_Return)});
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button2)->click();
    WidgetOf(*form.Button2)->click(); // nothing is held any more: nothing to say
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(dialogs.seen()[1].text.toStdString(), notPocketWord);
    // This message is the window's own and has no icon, unlike errors, which come in a box with
    // the critical icon.
    EXPECT_EQ(dialogs.seen()[1].title, QString::fromStdString(Application->Title()));
    EXPECT_EQ(dialogs.seen()[1].icon, QMessageBox::NoIcon);
    // Neither an output nor a partly written file may stay behind for a refused document.
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{"notes.txt"});
}

TEST_F(MainWindowTest, AFailedOpenShowsTheErrorAndTheWindowKeepsWorking) {
    writeFile(path("memo.pwd"), "{\\pwd}");
    TForm1 form;
    show(form);
    // The actions follow the clicks: the first Open takes a missing name and then its error box,
    // the second takes a good one, and Convert shows nothing.
    ModalDialogs dialogs(
        {chooseFile(path("missing.pwd")), press(Qt::Key_Return), chooseFile(path("memo.pwd"))});
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button2)->click();
    ASSERT_EQ(dialogs.seen().size(), 3u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(dialogs.seen()[1].text.toStdString(),
              "Cannot open file \"" + path("missing.pwd") + "\". No such file or directory.");
    EXPECT_EQ(dialogs.seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf}");
}

TEST_F(MainWindowTest, CancellingOpenKeepsTheHeldSource) {
    writeFile(path("memo.pwd"), "{\\pwd memo}");
    TForm1 form;
    show(form);
    // The second Open is cancelled with Escape, which must change neither the dialog's name nor
    // the held document; Convert then still writes memo.pwd.rtf.
    ModalDialogs dialogs({chooseFile(path("memo.pwd")), press(Qt::Key_Escape)});
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button2)->click();
    EXPECT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(form.OpenDialog1->FileName, path("memo.pwd"));
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf memo}");
}

// The document converted is the one whose name was confirmed, however long: after memo.pwd, a
// long-named document is opened and converted and memo.pwd.rtf is never written. A name longer
// than the system opens gets the error box naming the cause, and memo.pwd stays held.
TEST_F(MainWindowTest, TheNameConfirmedIsTheDocumentConvertedWhateverItsLength) {
    writeFile(path("memo.pwd"), "{\\pwd memo}");
    const struct {
        // The lengths lie on both sides of Linux's path limit of 4096 bytes: 4000 fits even with
        // .rtf added, 5000 does not.
        std::size_t bytes;
        std::string box; // empty when the long-named document is opened
    } cases[] = {
        {300, ""},
        {4000, ""},
        {5000, "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each length gets a folder of its own, so the rows cannot meet each other's files.
        makeFolder(path(std::to_string(c.bytes)));
        const std::string chosen = longPathIn(path(std::to_string(c.bytes)), c.bytes, ".pwd");
        // A name the system refuses cannot be given a file either, so the last row has only the
        // name.
        if (c.box.empty()) {
            // One file name holds at most 255 bytes on common Linux file systems, so a path this
            // long needs nested folders, made before the file.
            std::filesystem::create_directories(std::filesystem::path(chosen).parent_path());
            writeFile(chosen, "{\\pwd long}");
        }
        TForm1 form;
        show(form);
        // The third action is used only in the row with an error box; in the others it is left
        // over, which is why the number of dialogs is checked separately.
        ModalDialogs dialogs(
            {chooseFile(path("memo.pwd")), chooseFile(chosen), press(Qt::Key_Return)});
        WidgetOf(*form.Button1)->click();
        WidgetOf(*form.Button1)->click();
        EXPECT_EQ(dialogs.unexpected(), 0);
        // The dialog keeps the confirmed name in full even when opening it then fails.
        EXPECT_EQ(form.OpenDialog1->FileName, chosen);
        if (!c.box.empty()) {
            ASSERT_EQ(dialogs.seen().size(), 3u);
            EXPECT_EQ(dialogs.seen()[2].text.toStdString(),
                      "Cannot open file \"" + chosen + "\". " + c.box + ".");
            EXPECT_EQ(dialogs.seen()[2].icon, QMessageBox::Critical);
            // The failed Open must not have let go of memo.pwd, which was opened before it.
            EXPECT_TRUE(form.Operations.HoldsSource());
            continue;
        }
        WidgetOf(*form.Button2)->click();
        EXPECT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(readFile(chosen + ".rtf"), "{\\rtf long}");
        EXPECT_FALSE(exists(path("memo.pwd.rtf")));
    }
}

// A Convert that fails part way shows its error and leaves the old output as it was.
TEST_F(MainWindowTest, AFailedConvertKeepsTheOldOutput) {
    // Twice the limit set below, so the write is sure to fail with part of the output already
    // made.
    writeFile(path("memo.pwd"), "{\\pwd" + std::string(200000, 'x'));
    writeFile(path("memo.pwd.rtf"), "the old complete output");
    TForm1 form;
    show(form);
    // A file-size limit makes the output fill up part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. An ordinary process cannot raise its hard limit again, so
    // lowering that too would make the restore fail.
    rlimit limit{100000, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write fails with an error the program can report.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    ModalDialogs dialogs({chooseFile(path("memo.pwd")), press(Qt::Key_Return)});
    WidgetOf(*form.Button1)->click();
    WidgetOf(*form.Button2)->click();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal apply to the whole process, so both are put back before the next
    // ASSERT, which could leave the test early.
    std::signal(SIGXFSZ, savedSignal);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(dialogs.seen()[1].text.toStdString(), "Stream write error.");
    EXPECT_EQ(dialogs.seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "the old complete output");
    // The unfinished new content must be gone as well, not just kept apart from the old output.
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));
    // Unlike a file that is not a document, one whose conversion failed stays held, so Convert can
    // be pressed again.
    EXPECT_TRUE(form.Operations.HoldsSource());
}

// Dropped files go one by one through Open and Convert: a file that is not a document shows its
// message and the drop goes on; the Open dialog then offers the last one.
TEST_F(MainWindowTest, ADropConvertsEachFileAsOpenThenConvertWould) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("notes.txt"), "plain text");
    writeFile(path("c.pwd"), "{\\pwd c}");
    TForm1 form;
    show(form);
    // Only notes.txt should bring up a box; the documents before and after it convert without one.
    ModalDialogs dialogs({press(Qt::Key_Return)});
    form.DropFiles({path("a.pwd"), path("notes.txt"), path("c.pwd")});
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(dialogs.seen()[0].text.toStdString(), notPocketWord);
    EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_EQ(readFile(path("c.pwd.rtf")), "{\\rtf c}");
    EXPECT_FALSE(exists(path("notes.txt.rtf")));
    // The dialog's name follows each dropped file in turn, so it ends on the last.
    EXPECT_EQ(form.OpenDialog1->FileName, path("c.pwd"));
    EXPECT_FALSE(form.Operations.HoldsSource());
}

// An error ends the drop at its file, as it ends any handler: the files after it are untouched.
TEST_F(MainWindowTest, AnErrorEndsTheDropAtThatFile) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("c.pwd"), "{\\pwd c}");
    TForm1 form;
    show(form);
    ModalDialogs dialogs({press(Qt::Key_Return)});
    form.DropFiles({path("a.pwd"), path("missing.pwd"), path("c.pwd")});
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].text.toStdString(),
              "Cannot open file \"" + path("missing.pwd") + "\". No such file or directory.");
    EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_FALSE(exists(path("c.pwd.rtf")));
    // The name is taken over before the file is opened, so the dialog is left with the one that
    // failed, not with a.pwd.
    EXPECT_EQ(form.OpenDialog1->FileName, path("missing.pwd"));
}

// A stop that arrives while a handler runs, with no box up, never reaches the loop before the
// handler returns: the drop sees it all the same and opens no further file.
TEST_F(MainWindowTest, ASignalDuringAHandlerStopsTheDropBeforeItsNextFile) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    TForm1 form;
    show(form);
    ModalDialogs dialogs({});
    // raise returns only after the signal's handler has run, so the stop is already noted when the
    // drop begins.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The handler is called directly, so no turn of the event loop comes between the signal and
    // the drop; it has to notice the stop by itself.
    form.FormDropFiles(&form, {path("a.pwd")});
    EXPECT_FALSE(exists(path("a.pwd.rtf")));
    EXPECT_FALSE(form.Operations.HoldsSource());
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_TRUE(Application->Terminated());
}

// Only local files may be dropped; anything else is refused while it is dragged. A drop that is
// taken is handled once the drag has ended.
TEST_F(MainWindowTest, TakesDragsOfLocalFilesAloneAndConvertsWhatIsDropped) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    makeFolder(path("folder"));
    TForm1 form;
    show(form);
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(path("a.pwd")));
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(path("folder")));
    const QUrl remote("https://example.org/memo.pwd");
    const QString localPath = QString::fromStdString(path("a.pwd"));
    struct Case {
        const char* what;
        QList<QUrl> urls;
        QString text;
        // One unsuitable address is enough to refuse the whole drag, as the mixed row shows. An
        // address naming localhost counts as local, one naming another host does not.
        bool taken;
    } cases[] = {
        {"a local file", {local}, {}, true},
        {"text", {}, "some text", false},
        {"a remote address", {remote}, {}, false},
        {"a folder", {folder}, {}, false},
        {"a local file and a remote one", {local, remote}, {}, false},
        {"a file on another host", {QUrl("file://otherhost" + localPath)}, {}, false},
        {"a file of localhost", {QUrl("file://localhost" + localPath)}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        // Addresses and text are set only where a row has them, so the drag does not carry an
        // empty format that it should lack.
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        QDragEnterEvent enter({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the answer can be read from it at
        // once.
        QApplication::sendEvent(WidgetOf(form), &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
    }

    // A file manager proposes a move on Shift: the drop is taken as a copy all the same.
    QMimeData moved;
    moved.setUrls({local});
    // Both actions are on offer here and Shift is held, so the window itself has to choose the
    // copy; a move could lead the source to delete the user's document.
    QDragEnterEvent move({10, 10}, Qt::CopyAction | Qt::MoveAction, &moved, Qt::LeftButton,
                         Qt::ShiftModifier);
    QApplication::sendEvent(WidgetOf(form), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);

    QMimeData data;
    data.setUrls({local});
    QDropEvent drop({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    ModalDialogs dialogs({});
    QApplication::sendEvent(WidgetOf(form), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Accepting the drop only schedules the work, so the loop must run until the output appears.
    EXPECT_TRUE(processEventsUntil([&] { return exists(path("a.pwd.rtf")); }));
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_TRUE(dialogs.seen().empty());
}
