#include "Resources.h"

#include "Controls.h"
#include "platform/text/WideText.h"

namespace platform {

// The program's own Win32 resources, built into it from its resource script.
std::optional<std::string> ReadDataResource(const std::string& name) {
    HMODULE program = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(program, text::toWide(name).c_str(), RT_RCDATA);
    HGLOBAL loaded = resource ? ::LoadResource(program, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return std::nullopt;
    return std::string(static_cast<const char*>(bytes), ::SizeofResource(program, resource));
}

bool IconResourceExists(const std::string& name) {
    return ::FindResourceW(::GetModuleHandleW(nullptr), text::toWide(name).c_str(),
                           RT_GROUP_ICON) != nullptr;
}

namespace widgets {

HICON LoadIconResource(const std::string& name) {
    // Size 0 with no LR_DEFAULTSIZE: the icon's own size (MAINICON 64, TFORM1ICON 32), which the
    // system scales where it shows it smaller.
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), text::toWide(name).c_str(),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
}

} // namespace widgets

} // namespace platform
