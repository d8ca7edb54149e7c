// The Open dialog's run on Windows, with stand-ins for GetOpenFileNameW and CommDlgExtendedError
// that behave as the system's do: a name longer than the buffer fails the dialog with
// FNERR_BUFFERTOOSMALL, and a cancel returns FALSE with no error.

#include "OpenDialogRun.h"
#include "platform/errors/Exceptions.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <vector>

using namespace platform;
using namespace platform::widgets;

namespace {

// A folder path nested deeply enough to pass MAX_PATH (260) with its file name.
std::string longPath(const std::string& name) {
    std::string path = "C:\\Archive";
    while (path.size() < 300)
        path += "\\Sub folder of the archive";
    return path + "\\" + name;
}

// What the user does in one showing of the dialog.
struct Showing {
    std::optional<std::string> confirm; // the name confirmed; nothing for a cancel
    DWORD filterIndex = 1;
    DWORD failure = 0; // a failure of the dialog's own, before the user does anything
};

// Stands in for the system's calls, going through the showings in turn and recording what the
// dialog was offered each time.
class FakeDialog {
public:
    FakeDialog(std::initializer_list<Showing> showings) : showings_(showings) {}

    OpenDialogCalls calls() {
        return {[this](OPENFILENAMEW& dialog) { return show(dialog); }, [this] { return error_; }};
    }
    const std::vector<std::wstring>& offered() const { return offered_; }
    const std::vector<DWORD>& capacities() const { return capacities_; }

private:
    BOOL show(OPENFILENAMEW& dialog) {
        offered_.emplace_back(dialog.lpstrFile);
        capacities_.push_back(dialog.nMaxFile);
        const Showing& showing = showings_.at(next_++);
        error_ = showing.failure;
        if (showing.failure)
            return FALSE;
        if (!showing.confirm)
            return FALSE; // a cancel: CommDlgExtendedError says 0
        const std::wstring name = toWideForTest(*showing.confirm);
        if (name.size() + 1 > dialog.nMaxFile) {
            // As Windows does: the size needed in the first two bytes, and a failure.
            *reinterpret_cast<WORD*>(dialog.lpstrFile) = static_cast<WORD>(name.size() + 1);
            error_ = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        name.copy(dialog.lpstrFile, name.size());
        dialog.lpstrFile[name.size()] = L'\0';
        dialog.nFilterIndex = showing.filterIndex;
        return TRUE;
    }
    static std::wstring toWideForTest(const std::string& ascii) {
        return std::wstring(ascii.begin(), ascii.end());
    }

    std::vector<Showing> showings_;
    std::size_t next_ = 0;
    DWORD error_ = 0;
    std::vector<std::wstring> offered_;
    std::vector<DWORD> capacities_;
};

// An Open dialog that keeps the name given, confirmed before with the first filter entry.
struct KeptDialog : TOpenDialog {
    explicit KeptDialog(const std::string& name) : TOpenDialog(nullptr) { FileName = name; }
};

} // namespace

TEST(OpenDialogRun, HandsBackAnyNameTheUserConfirmsOrNothingOnACancel) {
    const std::string held = "C:\\Documents\\A.pwd";
    const struct {
        const char* what;
        std::string confirm;
    } cases[] = {
        {"a short path", "C:\\Documents\\B.pwd"},
        {"a path past MAX_PATH", longPath("B.pwd")},
        {"a path of 32,000 characters", std::string(32000 - 6, 'x').insert(0, "C:\\") + ".pwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDialog fake({{c.confirm, 2, 0}});
        KeptDialog dialog(held);
        EXPECT_TRUE(RunOpenDialog(dialog, nullptr, fake.calls()));
        EXPECT_EQ(dialog.FileName, c.confirm);
        EXPECT_EQ(dialog.FilterIndex, 2);
        ASSERT_EQ(fake.capacities().size(), 1u);
        EXPECT_GE(fake.capacities()[0], 32768u);
    }

    SCOPED_TRACE("a cancel");
    FakeDialog cancelled({{std::nullopt, 2, 0}});
    KeptDialog dialog(held);
    EXPECT_FALSE(RunOpenDialog(dialog, nullptr, cancelled.calls()));
    EXPECT_EQ(dialog.FileName, held);
    EXPECT_EQ(dialog.FilterIndex, 1);
}

// A failure is never a cancel: the user is told, and the name kept from before stays.
TEST(OpenDialogRun, AFailureOfTheDialogIsAnErrorNotACancel) {
    const std::string held = "C:\\Documents\\A.pwd";
    const struct {
        DWORD failure;
        const char* text;
    } cases[] = {
        {CDERR_DIALOGFAILURE, "The Open dialog could not be shown (common dialog error 0xFFFF)"},
        {CDERR_MEMALLOCFAILURE, "The Open dialog could not be shown: not enough memory"},
        {FNERR_BUFFERTOOSMALL,
         "The Open dialog could not hand over the name chosen: it is too long"},
        {FNERR_SUBCLASSFAILURE, "The Open dialog could not be shown (common dialog error 0x3001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FakeDialog fake({{std::nullopt, 1, c.failure}});
        KeptDialog dialog(held);
        try {
            RunOpenDialog(dialog, nullptr, fake.calls());
            ADD_FAILURE() << "the failure was taken for a cancel";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.text);
        }
        EXPECT_EQ(dialog.FileName, held);
        EXPECT_EQ(dialog.FilterIndex, 1);
    }
}

// The name confirmed last is offered again, however long; one the dialog refuses as a name is
// left out, and the dialog shown without it.
TEST(OpenDialogRun, OffersTheKeptNameHoweverLong) {
    const std::string kept = longPath("A.pwd");
    FakeDialog fake({{std::nullopt, 1, 0}});
    KeptDialog dialog(kept);
    EXPECT_FALSE(RunOpenDialog(dialog, nullptr, fake.calls()));
    ASSERT_EQ(fake.offered().size(), 1u);
    EXPECT_EQ(fake.offered()[0], std::wstring(kept.begin(), kept.end()));

    const std::string chosen = "C:\\Documents\\B.pwd";
    FakeDialog refusing({{std::nullopt, 1, FNERR_INVALIDFILENAME}, {chosen, 1, 0}});
    KeptDialog refused("C:\\Documents\\bad|name.pwd");
    EXPECT_TRUE(RunOpenDialog(refused, nullptr, refusing.calls()));
    EXPECT_EQ(refused.FileName, chosen);
    ASSERT_EQ(refusing.offered().size(), 2u);
    EXPECT_EQ(refusing.offered()[0], L"C:\\Documents\\bad|name.pwd");
    EXPECT_EQ(refusing.offered()[1], L"");

    // Refused with no kept name to leave out, the dialog fails: shown again it would fail again.
    FakeDialog alwaysRefusing({{std::nullopt, 1, FNERR_INVALIDFILENAME}});
    KeptDialog empty("");
    EXPECT_THROW(RunOpenDialog(empty, nullptr, alwaysRefusing.calls()), Exception);
}
