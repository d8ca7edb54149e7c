// Errors that leave an event handler end in the application's error box; the message box is the
// plain one the program uses for its own messages.

#include "GuiTestSupport.h"
#include "TestFiles.h"
#include "TextBreaks.h"
#include "platform/streams/Streams.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/MessageBox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <memory>
#include <new>

using namespace platform;
using namespace testing_support;

namespace {

// Handlers that throw and direct calls of ShowMessageBox open a modal box, which holds up the
// calling test until it closes. So a test first makes a ModalDialogs with one action for the box
// it expects, then makes the call, and checks afterwards what the action and ModalDialogs
// recorded. The action has to press a key that closes the box, or the call would not return. The
// last test needs no box: it checks how AllowBreaksInLongRuns marks text that has to wrap.
class ErrorDisplayTest : public TempDirTest {};

// The key is captured by value because the action runs after this function has returned.
ModalDialogs::Action press(int key) {
    return [key](QWidget* dialog) { pressKey(dialog, key); };
}

} // namespace

TEST_F(ErrorDisplayTest, ShowsEachStreamErrorWithAFullStopTheTitleAndTheErrorIcon) {
    const std::string missing = path("missing.pwd");
    const struct {
        const char* what;
        // Run later through CallHandler, not while the table is built. The lambdas that capture by
        // reference use this test's locals, which outlive the loop.
        std::function<void()> fail;
        std::string shown;
    } cases[] = {
        {"open", [&] { TFileStream(missing, TFileMode::fmOpenRead); },
         "Cannot open file \"" + missing + "\". No such file or directory."},
        {"create", [&] { TFileStream(path("no/such/folder.rtf"), TFileMode::fmCreate); },
         "Cannot create file \"" + path("no/such/folder.rtf") + "\". No such file or directory."},
        {"read",
         [&] {
             // The text is four bytes long, since the escaped backslash counts as one, and the
             // header asks for five. The file opens and the read falls one byte short, which gives
             // the read error and not the open error.
             writeFile(path("short.pwd"), "{\\pw");
             char header[5];
             TFileStream(path("short.pwd"), TFileMode::fmOpenRead)
                 .ReadBuffer(header, sizeof header);
         },
         "Stream read error."},
        // The window's text stays the same whatever the cause.
        {"write", [] { throw EWriteError(std::make_error_code(std::errc::no_space_on_device)); },
         "Stream write error."},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"any other error", [] { throw std::runtime_error("Out of luck"); }, "Out of luck."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each case, so the count of one box below does not include those of
        // earlier cases.
        ModalDialogs dialogs({press(Qt::Key_Return)});
        CallHandler(c.fail);
        // Stops the test here if no box appeared, as the checks below index the first entry.
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialogs.seen()[0].className, "QMessageBox");
        EXPECT_EQ(dialogs.seen()[0].text.toStdString(), c.shown);
        EXPECT_EQ(dialogs.seen()[0].title, QString::fromStdString(Application->Title()));
        EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::Critical);
    }
}

// The one scripted Escape has to be left over for the read error: the abort opens no box and so
// uses up no action. The third handler throws nothing and shows that an error does not keep later
// handlers from running.
TEST_F(ErrorDisplayTest, TheSilentAbortShowsNothingAndHandlersGoOnAfterAnError) {
    ModalDialogs dialogs({press(Qt::Key_Escape)});
    CallHandler([] { throw EAbort(); });
    EXPECT_TRUE(dialogs.seen().empty());

    CallHandler([] { throw EReadError(); });
    bool ranAfterwards = false;
    CallHandler([&] { ranAfterwards = true; });
    EXPECT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(ranAfterwards);
}

TEST(MessageBox, HasNoIconOneOkAndClosesOnEnterOrEscape) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // These three are filled while the box is open and checked once ShowMessageBox has
        // returned.
        QString buttons;
        QRect frame;
        bool modal = false;
        ModalDialogs dialogs({[&](QWidget* dialog) {
            const auto* box = static_cast<QMessageBox*>(dialog);
            for (const QAbstractButton* button : box->buttons())
                buttons += button->text() + ";";
            frame = dialog->frameGeometry();
            modal = dialog->windowModality() == Qt::ApplicationModal;
            // Comes last because it closes the box; the buttons, frame and modality have to be
            // read before that.
            pressKey(dialog, key);
        }});
        ShowMessageBox(nullptr, "This file is not \"Pocket PC Word\" format!", "Title",
                       TMessageBoxIcon::None);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(dialogs.seen()[0].title, "Title");
        EXPECT_EQ(dialogs.seen()[0].text, "This file is not \"Pocket PC Word\" format!");
        // Qt may mark a shortcut letter with an ampersand, so "&OK;" counts as "OK;". The
        // semicolon added after each button would show a second one, as in "OK;Cancel;".
        EXPECT_EQ(buttons.remove(u'&'), "OK;");
        EXPECT_TRUE(modal);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window frame is centred, not just its contents. Halves round down: 499 spare pixels
        // put the left edge at 249.
        EXPECT_EQ(frame.x(), (screen.width() - frame.width()) / 2);
        EXPECT_EQ(frame.y(), (screen.height() - frame.height()) / 2);
    }
}

TEST(MessageBox, WrapsLongTextAndLongRunsWithinHalfTheScreen) {
    QString words;
    for (int i = 0; i < 60; ++i)
        words += "word ";
    // The words can wrap at their spaces, but the 150 letters in this path offer no such place, so
    // they test the breaking of a single long run.
    const QString deepFolder = "/tmp/" + QString(150, u'd') + "/missing.pwd";
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"words", words},
        {"a deep path", "Cannot open file \"" + deepFolder + "\". No such file or directory."},
    };
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0;
        ModalDialogs dialogs({[&](QWidget* dialog) {
            width = dialog->width();
            pressKey(dialog, Qt::Key_Return);
        }});
        ShowMessageBox(nullptr, c.text.toStdString(), "Title", TMessageBoxIcon::Error);
        // A width still at 0 would pass the limit below, so this makes sure that a box was shown.
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_LE(width, screenWidth / 2);
        EXPECT_EQ(dialogs.seen()[0].text, c.text);
    }
}

TEST(MessageBox, ShowsMarkupAsText) {
    // Starts as a value the test does not accept. The text check alone would not do, since a box
    // that renders markup still returns its source text.
    Qt::TextFormat format = Qt::AutoText;
    ModalDialogs dialogs({[&](QWidget* dialog) {
        format = static_cast<QMessageBox*>(dialog)->textFormat();
        pressKey(dialog, Qt::Key_Return);
    }});
    ShowMessageBox(nullptr, "<b>not bold</b>", "Title", TMessageBoxIcon::None);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].text, "<b>not bold</b>");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(TextBreaks, LetsOnlyRunsWiderThanTheLimitBreakAndNeverInsideACharacter) {
    // Limits are measured in the font itself, so the cases do not depend on its size. With the
    // width of "cde" as the limit, "cdef" is too wide and gets a break between its letters, while
    // "ab" and "g" stay as they are.
    const QFontMetrics metrics(QGuiApplication::font());
    // With a limit of 0 even one character is too wide. Accent, emoji and "x" take five UTF-16
    // units but are three characters, so two breaks are expected, not four.
    const QString accented = QString("e") + QChar(0x0301);       // e and a combining acute accent
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84"); // a surrogate pair
    const QChar b = AnywhereBreak;
    const struct {
        const char* what;
        QString text;
        int limit;
        QString result;
    } cases[] = {
        {"short runs stay whole", "a short text", 1000, "a short text"},
        {"a wide run breaks", "ab cdef g", metrics.horizontalAdvance("cde"),
         QString("ab c%1d%1e%1f g").arg(b)},
        {"accents and surrogate pairs stay whole", accented + emoji + "x", 0,
         accented + b + emoji + b + "x"},
        {"line breaks end runs", "abc\ndef", metrics.horizontalAdvance("abcd"), "abc\ndef"},
        {"empty", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AllowBreaksInLongRuns(c.text, metrics, c.limit), c.result);
    }
}
