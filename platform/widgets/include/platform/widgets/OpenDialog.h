#pragma once

// The file-open dialog. It keeps the last confirmed name and filter entry and offers them again
// the next time.

#include "platform/widgets/Components.h"

#include <string>

namespace platform {

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);

    std::string Filter;        // "description|pattern|…"
    int FilterIndex = 1;       // 1-based entry of Filter shown first
    std::string FileName;      // last confirmed full path, UTF-8
    bool HideReadOnly = false; // no "open as read-only" box
    bool EnableSizing = true;  // the user may resize the dialog
    bool ShowPlacesBar = true; // the list of places beside the folder view

    // Shows the dialog modally. True when the user confirmed a name, which is then in FileName
    // with the filter entry chosen in FilterIndex; false, with both unchanged, only when the user
    // cancelled. A confirmed name of any length is handed back as it is, so that opening it
    // opens that file or reports why it cannot (a name too long for the system among the
    // reasons): it never passes for a cancel. On Windows, a dialog that fails raises Exception,
    // also with both unchanged.
    bool Execute();
};

} // namespace platform
