#pragma once

// What a window is to Qt, for the declarations every back end shares (BackEnd.h).

class QWidget;

namespace platform {

using NativeWindow = QWidget*;

} // namespace platform
