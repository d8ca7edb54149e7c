#pragma once

// The one rule by which an error that ended an action becomes the text the user is told: the
// window's error box, the converter's line for a file and the page's row for a document all
// take their text from here, and add only what they show around it.

#include "platform/errors/Exceptions.h"

#include <exception>
#include <new>
#include <string>

namespace platform {

// Whether the text ends with what the system said went wrong underneath, where the error knows
// it: the window keeps its texts the same whatever the cause; the converter and the page add it.
enum class TCauseShown { No, Yes };

// The error's message ("Stream write error", or with its cause "Stream write error (No space
// left on device)"); "Out of memory" for a failed allocation; what() for any other error.
inline std::string ErrorMessage(const std::exception& error, TCauseShown cause) {
    if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
        const std::string underneath =
            cause == TCauseShown::Yes ? exception->CauseText() : std::string();
        return underneath.empty() ? exception->Message()
                                  : exception->Message() + " (" + underneath + ")";
    }
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory";
    return error.what();
}

} // namespace platform
