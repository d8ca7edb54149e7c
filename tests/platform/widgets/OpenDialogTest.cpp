// The file-open dialog: its filter as written and matched case-blind, the name and filter entry it
// keeps, names of any length, and where it appears.

#include "platform/widgets/OpenDialog.h"

#include "FileDialogParts.h"
#include "FileDialogTestParts.h"
#include "GuiTestSupport.h"
#include "SystemTestFiles.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSet>

using namespace platform;
using namespace testing_support;

namespace {

// Execute does not return until the dialog closes, so the tests that call it first give
// ModalDialogs an action to carry out on the open dialog. The action reaches Qt's widgets through
// the small helpers below, types or chooses like a user, copies what it sees into locals and ends
// with Return or Escape. The checks follow once Execute is back, on those locals and on the name
// and filter entry the dialog object holds. The filter here is made of pairs, a description and
// its mask, parted by bars.
constexpr char documentFilter[] = "Pocket PC WORD   (*.PWD)|*.pwd|All File   (*.*)|*.*";

class OpenDialogTest : public TempDirTest {
protected:
    // The base goes first because it provides the folder that path() points into. Three files end
    // in .pwd in different cases, so a match that minds case would find a.pwd alone; e.pwd.bak has
    // the ending in the wrong place.
    void SetUp() override {
        TempDirTest::SetUp();
        dialog.Filter = documentFilter;
        dialog.ShowPlacesBar = false;
        for (const char* name : {"a.pwd", "B.PWD", "c.Pwd", "notes", "d.txt", "e.pwd.bak"})
            writeFile(path(name), "{\\pwd");
    }

    // Declared before the dialog, which takes its address, and so destroyed after it.
    TComponent owner{nullptr};
    TOpenDialog dialog{&owner};
};

// The widget has to be a QFileDialog: the cast gives null for anything else, and the result is
// dereferenced at once.
QFileDialog& fileDialog(QWidget* dialog) {
    return *qobject_cast<QFileDialog*>(dialog);
}
QComboBox* filterCombo(QWidget* dialog) {
    return FileTypeComboOf(fileDialog(dialog));
}
QLineEdit* nameField(QWidget* dialog) {
    return FileNameEditOf(fileDialog(dialog));
}

void chooseFilter(QWidget* dialog, int index) {
    QComboBox* combo = filterCombo(dialog);
    combo->setCurrentIndex(index);
    // Setting the index from code does not send this signal, which Qt keeps for a choice made by
    // the user, so it is sent by hand.
    emit combo->activated(index);
}

// The names the dialog lists once its folder has been read.
QSet<QString> listedNames(QWidget* dialog, const QSet<QString>& expected) {
    const QListView* view = FileListOf(fileDialog(dialog));
    QSet<QString> names;
    // Qt reads a folder in the background, so the list is polled while events run. If the expected
    // names do not turn up in time, the last ones read are returned and the caller's comparison
    // shows the difference.
    processEventsUntil(
        [&] {
            // The condition runs many times; names from an earlier look must not linger.
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names.insert(view->model()->index(row, 0, root).data().toString());
            return names == expected;
        },
        3000);
    return names;
}

ModalDialogs::Action typeNameAndAccept(const QString& name) {
    return [name](QWidget* dialog) {
        nameField(dialog)->setText(name);
        pressKey(dialog, Qt::Key_Return);
    };
}

} // namespace

// The Open dialog reaches these parts by names that Qt may change in any release; when it does,
// this says so before the tests that use them fail in stranger ways.
TEST(QtFileDialog, StillHasThePartsTheOpenDialogReaches) {
    QFileDialog dialog;
    // Set before the parts are looked up, since a native dialog has none of these Qt widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_NE(FileTypeComboOf(dialog), nullptr) << "Qt renamed the file dialog's filter list";
    EXPECT_NE(FileNameEditOf(dialog), nullptr) << "Qt renamed the file dialog's name field";
    EXPECT_NE(FileListOf(dialog), nullptr) << "Qt renamed the file dialog's list of files";
    EXPECT_NE(PlacesBarOf(dialog), nullptr) << "Qt renamed the file dialog's places bar";
}

TEST_F(OpenDialogTest, ShowsTheDescriptionsAsWrittenAndMatchesMasksAsTheyMean) {
    QStringList descriptions;
    QSet<QString> documents, everything;
    ModalDialogs dialogs({[&](QWidget* shown) {
        auto* fileDialog = static_cast<QFileDialog*>(shown);
        // No name is kept yet that would lead the dialog to the test's folder, so it is sent
        // there.
        fileDialog->setDirectory(QString::fromStdString(dir()));
        for (int i = 0; i < filterCombo(shown)->count(); ++i)
            descriptions << filterCombo(shown)->itemText(i);
        documents = listedNames(shown, {"a.pwd", "B.PWD", "c.Pwd"});
        // Row 1 is the "*.*" entry. Read as a plain wildcard it would ask for a dot and leave out
        // "notes", which has to be listed.
        chooseFilter(shown, 1);
        everything = listedNames(shown, {"a.pwd", "B.PWD", "c.Pwd", "notes", "d.txt", "e.pwd.bak"});
        pressKey(shown, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_EQ(descriptions, (QStringList{"Pocket PC WORD   (*.PWD)", "All File   (*.*)"}));
    EXPECT_EQ(documents, (QSet<QString>{"a.pwd", "B.PWD", "c.Pwd"}));
    EXPECT_EQ(everything,
              (QSet<QString>{"a.pwd", "B.PWD", "c.Pwd", "notes", "d.txt", "e.pwd.bak"}));
}

TEST_F(OpenDialogTest, KeepsTheConfirmedNameAndFilterEntryAndCancelChangesNeither) {
    const QString notes = QString::fromStdString(path("notes"));
    {
        ModalDialogs dialogs({[&](QWidget* shown) {
            chooseFilter(shown, 1);
            // The helper returns an action, which is called here straight away on the open dialog.
            typeNameAndAccept(notes)(shown);
        }});
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialogs.unexpected(), 0);
    }
    EXPECT_EQ(dialog.FileName, path("notes"));
    // FilterIndex counts from 1 and the combo box from 0, so row 1 is kept as 2 and offered again
    // as row 1 below.
    EXPECT_EQ(dialog.FilterIndex, 2);

    QString offeredName, offeredFolder;
    int offeredFilter = -1;
    ModalDialogs dialogs({[&](QWidget* shown) {
        offeredName = nameField(shown)->text();
        offeredFolder = static_cast<QFileDialog*>(shown)->directory().absolutePath();
        offeredFilter = filterCombo(shown)->currentIndex();
        // Moves to the other entry before cancelling. If a cancel kept it, FilterIndex would end
        // as 1.
        chooseFilter(shown, 0);
        pressKey(shown, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(offeredName, "notes");
    EXPECT_EQ(offeredFolder, QString::fromStdString(dir()));
    EXPECT_EQ(offeredFilter, 1);
    EXPECT_EQ(dialog.FileName, path("notes"));
    EXPECT_EQ(dialog.FilterIndex, 2);
}

// Linux has no fixed limit on a path: a confirmed name of any length is handed back as typed,
// never taken for a cancel, also one too long to open (which Open then reports).
TEST_F(OpenDialogTest, HandsBackAConfirmedNameOfAnyLength) {
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"260 bytes", longPathIn(dir(), 260, ".pwd")},
        {"300 bytes, fewer characters", longPathIn(dir(), 300, "\xC3\xA9.pwd")},
        {"4,000 bytes", longPathIn(dir(), 4000, ".pwd")},
        {"5,000 bytes, longer than the system opens", longPathIn(dir(), 5000, ".pwd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case, so a name left from the case before cannot pass for the one just
        // typed.
        dialog.FileName = "kept";
        ModalDialogs dialogs({typeNameAndAccept(QFile::decodeName(c.name.c_str()))});
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(dialog.FileName, c.name);
    }
}

TEST_F(OpenDialogTest, IsModalWithoutPlacesBarCentredWithAThirdOfTheSpareHeightAbove) {
    // Both start as the opposite of what is expected, so an action that did not run would fail the
    // checks.
    bool sidebarVisible = true, modal = false;
    QRect frame;
    ModalDialogs dialogs({[&](QWidget* shown) {
        sidebarVisible = PlacesBarOf(fileDialog(shown))->isVisible();
        modal = shown->windowModality() == Qt::ApplicationModal;
        frame = shown->frameGeometry();
        pressKey(shown, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(sidebarVisible);
    EXPECT_TRUE(modal);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame.x(), (screen.width() - frame.width()) / 2);
    // With 300 pixels to spare, 100 lie above the frame and 200 below.
    EXPECT_EQ(frame.y(), (screen.height() - frame.height()) / 3);
}
