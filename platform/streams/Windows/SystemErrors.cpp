/*
 * Turns Win32 error codes into std::error_code values of one category, which asks Windows for the
 * text only when a message is wanted.
 */
#include "SystemErrors.h"

#include "platform/text/WideText.h"

#include <string>
#include <windows.h>

namespace platform::io::native {
namespace {

class WindowsCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int value) const override {
        // Windows allocates the text and stores its address here, hence the cast below and the
        // LocalFree.
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
            nullptr, static_cast<DWORD>(value), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // Printed unsigned: 0x80070005, if it had no text, would read 2147942405 rather than a
        // negative number.
        if (length == 0)
            return "System error " + std::to_string(static_cast<DWORD>(value));
        std::string message = text::toUtf8({text, length});
        ::LocalFree(text);
        return message;
    }
};

} // namespace

const std::error_category& windowsCategory() noexcept {
    // Error categories compare by address, so every code must share this one object.
    static const WindowsCategory category;
    return category;
}

std::error_code windowsError(unsigned long code) {
    return {static_cast<int>(code), windowsCategory()};
}

// Call before anything that may overwrite the thread's last error, such as closing a handle.
std::error_code lastError() {
    return windowsError(::GetLastError());
}

} // namespace platform::io::native
