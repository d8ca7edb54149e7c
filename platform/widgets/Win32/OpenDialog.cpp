#include "platform/widgets/OpenDialog.h"

#include "Controls.h"
#include "DialogFilter.h"
#include "DialogPlacement.h"
#include "platform/text/WideText.h"

#include <array>
#include <windows.h>
// After windows.h, which declares what it uses.
#include <commdlg.h>

namespace platform {

namespace {

// The hook runs in the Explorer-style dialog's child; the dialog itself is its parent. It is
// placed once its size is settled, which CDN_INITDONE announces.
UINT_PTR CALLBACK placementHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (notice->hdr.code == CDN_INITDONE)
            windows::PlaceDialog(::GetParent(child),
                                 reinterpret_cast<HWND>(notice->lpOFN->lCustData));
    }
    return 0; // the dialog's own handling goes on
}

} // namespace

bool TOpenDialog::Execute() {
    const auto* form = dynamic_cast<const TForm*>(Owner());
    HWND owner = windows::OwnerWindow(form);
    const std::wstring filter = windows::DialogFilterList(windows::toWide(Filter));
    std::array<wchar_t, MAX_PATH> file{};
    // A kept name that does not fit is not offered; the dialog starts empty.
    if (const std::wstring kept = windows::toWide(FileName); kept.size() < file.size())
        kept.copy(file.data(), kept.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(FilterIndex);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // No OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST: any name may be confirmed; Open then fails.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    if (HideReadOnly)
        dialog.Flags |= OFN_HIDEREADONLY;
    if (EnableSizing)
        dialog.Flags |= OFN_ENABLESIZING;
    if (!ShowPlacesBar)
        dialog.FlagsEx = OFN_EX_NOPLACESBAR;
    dialog.lpfnHook = placementHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(owner);

    // FALSE is a cancel and every failure alike, a name too long for the buffer included.
    if (!::GetOpenFileNameW(&dialog))
        return false;
    FileName = windows::toUtf8(file.data());
    FilterIndex = static_cast<int>(dialog.nFilterIndex);
    return true;
}

} // namespace platform
