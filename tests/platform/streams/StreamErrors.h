#pragma once

// The message a stream raises when it cannot open or create a file, or what happened instead.

#include "platform/streams/Streams.h"

#include <string>

namespace testing_support {

inline std::string openErrorOf(const std::string& path) {
    try {
        platform::TFileStream stream(path, platform::TFileMode::fmOpenRead);
    } catch (const platform::EFOpenError& error) {
        return error.Message();
    }
    return "(opened)";
}

inline std::string createErrorOf(const std::string& path,
                                 const platform::TCreateOptions& options = {}) {
    try {
        platform::TFileStream stream(path, platform::TFileMode::fmCreate, options);
    } catch (const platform::EFCreateError& error) {
        return error.Message();
    }
    return "(created)";
}

} // namespace testing_support
