#include "platform/widgets/OpenDialog.h"

#include "BackEnd.h"
#include "Controls.h"
#include "DialogFilter.h"
#include "OpenDialogRun.h"
#include "platform/text/WideText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// The hook runs in the Explorer-style dialog's child; the dialog itself is its parent. It is
// placed once its size is settled, which CDN_INITDONE announces.
UINT_PTR CALLBACK placementHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (notice->hdr.code == CDN_INITDONE)
            PlaceOnScreen(::GetParent(child), reinterpret_cast<HWND>(notice->lpOFN->lCustData), 3);
    }
    return 0; // the dialog's own handling goes on
}

} // namespace

namespace widgets {

OpenDialogCalls SystemOpenDialogCalls() {
    return {[](OPENFILENAMEW& dialog) { return ::GetOpenFileNameW(&dialog); },
            [] { return ::CommDlgExtendedError(); }};
}

std::string OpenDialogFailureText(DWORD error) {
    switch (error) {
    case FNERR_BUFFERTOOSMALL:
        return "The Open dialog could not hand over the name chosen: it is too long";
    case FNERR_INVALIDFILENAME:
        return "The Open dialog was given a file name that is not valid";
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
        return "The Open dialog could not be shown: not enough memory";
    default:
        char code[16];
        std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
        return std::string("The Open dialog could not be shown (common dialog error ") + code + ")";
    }
}

bool RunOpenDialog(TOpenDialog& options, HWND owner, const OpenDialogCalls& calls) {
    const std::wstring filter = DialogFilterList(text::toWide(options.Filter));
    const std::wstring kept = text::toWide(options.FileName);
    std::vector<wchar_t> file(OpenDialogNameCapacity, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = options.Filter.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(options.FilterIndex);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // No OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST: any name may be confirmed; Open then fails.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    if (options.HideReadOnly)
        dialog.Flags |= OFN_HIDEREADONLY;
    if (options.EnableSizing)
        dialog.Flags |= OFN_ENABLESIZING;
    if (!options.ShowPlacesBar)
        dialog.FlagsEx = OFN_EX_NOPLACESBAR;
    dialog.lpfnHook = placementHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(owner);

    // The kept name is offered whatever its length. Should the dialog refuse it as a name, it is
    // shown once more without one rather than failing every time Open is pressed.
    bool offerKept = !kept.empty() && kept.size() < file.size();
    for (;;) {
        std::fill(file.begin(), file.end(), L'\0');
        if (offerKept)
            kept.copy(file.data(), kept.size());
        if (calls.show(dialog))
            break;
        const DWORD error = calls.extendedError();
        if (error == 0) // the user cancelled
            return false;
        if (error == FNERR_INVALIDFILENAME && offerKept) {
            offerKept = false;
            continue;
        }
        throw Exception(OpenDialogFailureText(error));
    }
    options.FileName = text::toUtf8(file.data());
    options.FilterIndex = static_cast<int>(dialog.nFilterIndex);
    return true;
}

} // namespace widgets

bool TOpenDialog::Execute() {
    const auto* form = dynamic_cast<const TForm*>(Owner());
    return widgets::RunOpenDialog(*this, widgets::OwnerWindow(form),
                                  widgets::SystemOpenDialogCalls());
}

} // namespace platform
