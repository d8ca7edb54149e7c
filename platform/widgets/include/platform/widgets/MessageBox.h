#pragma once

// The system message box: modal to the whole application, one "OK" button, centred on the screen.

#include <string>

namespace platform {

class TForm;

enum class TMessageBoxIcon { None, Error };

// Shows text with caption as title and returns when the box is closed (OK, Enter or Escape).
// The text is shown as plain text, never as markup: messages carry file names.
void ShowMessageBox(TForm* owner, const std::string& text, const std::string& caption,
                    TMessageBoxIcon icon);

} // namespace platform
