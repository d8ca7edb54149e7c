#pragma once

// The file-open dialog. It keeps the last confirmed name and filter entry and offers them again
// the next time.

#include "platform/widgets/Components.h"

#include <cstddef>
#include <string>

namespace platform {

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);

    // Longest name the Qt dialog hands back, in bytes of the file name encoding, without the
    // terminating zero: a longer one counts as cancelled. Windows' dialog takes a name of any
    // length Windows has, and a failure of its own is an error, never a cancel.
    static constexpr std::size_t MaxFileNameLength = 259;

    std::string Filter;        // "description|pattern|…"
    int FilterIndex = 1;       // 1-based entry of Filter shown first
    std::string FileName;      // last confirmed full path, UTF-8
    bool HideReadOnly = false; // no "open as read-only" box
    bool EnableSizing = true;  // the user may resize the dialog
    bool ShowPlacesBar = true; // the list of places beside the folder view

    // Shows the dialog modally. True when the user confirmed a name, which is then in FileName
    // with the filter entry chosen in FilterIndex; false, with both unchanged, when the user
    // cancelled. On Windows, a dialog that fails raises Exception, also with both unchanged.
    bool Execute();
};

} // namespace platform
