// Errors that leave an event handler end in the application's error box; the message box is the
// plain one the program uses for its own messages.

#include "Application.h"
#include "GuiTestSupport.h"
#include "MessageBox.h"
#include "Streams.h"
#include "TestFiles.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <memory>

using namespace platform;
using namespace testing_support;

namespace {

// Throws errors inside CallHandler and opens message boxes directly, then checks what the user
// would see. A ModalDialogs object is set up before the call that opens a box, with an action that
// inspects the box if need be and presses a key to close it. Control comes back to the test once
// the box is gone, and the test then reads the recorded class, text, title and icon from seen().
// The fixture supplies the folder for the files that the stream errors need.
class ErrorDisplayTest : public TempDirTest {};

// The key is captured by value because the action runs later, when a dialog is open and this call
// has long returned.
ModalDialogs::Action press(int key) {
    return [key](QWidget* dialog) { pressKey(dialog, key); };
}

} // namespace

TEST_F(ErrorDisplayTest, ShowsEachStreamErrorWithAFullStopTheTitleAndTheErrorIcon) {
    const std::string missing = path("missing.pwd");
    const struct {
        const char* what;
        std::function<void()> fail;
        // The expected text includes the full stop that the display adds: "Out of luck" is thrown
        // and "Out of luck." must be shown.
        std::string shown;
    } cases[] = {
        {"open", [&] { TFileStream(missing, TFileMode::fmOpenRead); },
         "Cannot open file \"" + missing + "\". No such file or directory."},
        {"create", [&] { TFileStream(path("no/such/folder.rtf"), TFileMode::fmCreate); },
         "Cannot create file \"" + path("no/such/folder.rtf") + "\". No such file or directory."},
        {"read",
         [&] {
             // The file holds four bytes and the header asks for five, so the read comes up one
             // byte short.
             writeFile(path("short.pwd"), "{\\pw");
             char header[5];
             TFileStream(path("short.pwd"), TFileMode::fmOpenRead)
                 .ReadBuffer(header, sizeof header);
         },
         "Stream read error."},
        // The window's text stays the same whatever the cause.
        {"write", [] { throw EWriteError(std::make_error_code(std::errc::no_space_on_device)); },
         "Stream write error."},
        {"any other error", [] { throw std::runtime_error("Out of luck"); }, "Out of luck."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case keeps seen()[0] the box of this case and not of an earlier
        // one.
        ModalDialogs dialogs({press(Qt::Key_Return)});
        CallHandler(c.fail);
        // This must stop the test on failure, since the lines below index the first entry.
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialogs.seen()[0].className, "QMessageBox");
        EXPECT_EQ(dialogs.seen()[0].text.toStdString(), c.shown);
        EXPECT_EQ(dialogs.seen()[0].title, Application->Title());
        EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::Critical);
    }
}

TEST_F(ErrorDisplayTest, TheSilentAbortShowsNothingAndHandlersGoOnAfterAnError) {
    // One key press is supplied for the whole test, so the abort must leave it unused for the read
    // error's box.
    ModalDialogs dialogs({press(Qt::Key_Escape)});
    CallHandler([] { throw EAbort(); });
    EXPECT_TRUE(dialogs.seen().empty());

    CallHandler([] { throw EReadError(); });
    bool ranAfterwards = false;
    CallHandler([&] { ranAfterwards = true; });
    // The count is still one after three handlers: the abort and the successful handler add no
    // box.
    EXPECT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(ranAfterwards);
}

TEST(MessageBox, HasNoIconOneOkAndClosesOnEnterOrEscape) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        QString buttons;
        QRect frame;
        bool modal = false;
        // Buttons, frame and modality are read while the box is open, before the key closes it.
        // The variables are declared ahead of the recorder because the action writes to them by
        // reference.
        ModalDialogs dialogs({[&](QWidget* dialog) {
            const auto* box = static_cast<QMessageBox*>(dialog);
            // Joining the texts with semicolons checks number and wording at once: a second button
            // would make the result longer than "OK;".
            for (const QAbstractButton* button : box->buttons())
                buttons += button->text() + ";";
            frame = dialog->frameGeometry();
            modal = dialog->windowModality() == Qt::ApplicationModal;
            pressKey(dialog, key);
        }});
        ShowMessageBox(nullptr, "This file is not \"Pocket PC Word\" format!", "Title",
                       TMessageBoxIcon::None);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialogs.seen()[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(dialogs.seen()[0].title, "Title");
        EXPECT_EQ(dialogs.seen()[0].text, "This file is not \"Pocket PC Word\" format!");
        // The ampersand that marks a keyboard shortcut is taken out, so the check does not depend
        // on whether the button has one.
        EXPECT_EQ(buttons.remove(u'&'), "OK;");
        EXPECT_TRUE(modal);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The halves are whole numbers: a frame 301 wide on a screen 800 wide must start at 249.
        EXPECT_EQ(frame.x(), (screen.width() - frame.width()) / 2);
        EXPECT_EQ(frame.y(), (screen.height() - frame.height()) / 2);
    }
}

TEST(MessageBox, WrapsLongTextWithinHalfTheScreenAndShowsMarkupAsText) {
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += "word ";
    // With the 60 words of five characters before it, the text is 315 characters long, and the
    // tags must survive as typed.
    longText += "<b>not bold</b>";
    int width = 0;
    QString shown;
    // Starts as a value other than the expected one, so PlainText can come only from the box
    // itself.
    Qt::TextFormat format = Qt::AutoText;
    ModalDialogs dialogs({[&](QWidget* dialog) {
        width = dialog->width();
        format = static_cast<QMessageBox*>(dialog)->textFormat();
        pressKey(dialog, Qt::Key_Return);
    }});
    ShowMessageBox(nullptr, longText, "Title", TMessageBoxIcon::None);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    // The limit leaves 100 pixels beyond half the screen: on a screen 800 wide the box may be up
    // to 500.
    EXPECT_LE(width, QGuiApplication::primaryScreen()->geometry().width() / 2 + 100);
    EXPECT_EQ(format, Qt::PlainText);
}
