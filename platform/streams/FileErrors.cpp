/*
 * Gives FileError values an error category of their own, so that they travel as std::error_code
 * beside system errors, and trims any error's text for use inside a longer message.
 */
#include "FileIO.h"

namespace platform::io {
namespace {

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::InUse:
            return "The file is in use";
        case FileError::NotRegularFile:
            return "Not a regular file";
        case FileError::SymbolicLink:
            return "Is a symbolic link";
        case FileError::ReplacedMeanwhile:
            return "Another program put a file of that name there meanwhile";
        case FileError::ShortNameOfAnotherFile:
            return "Is the short name of another file";
        }
        return "Unknown file error";
    }
};

} // namespace

const std::error_category& fileErrorCategory() noexcept {
    // Error codes compare their categories by address, so every FileError must refer to this one
    // object.
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError e) noexcept {
    return {static_cast<int>(e), fileErrorCategory()};
}

std::string describeError(std::error_code error) {
    std::string text = error.message();
    // Takes unsigned char because a UTF-8 byte of 0x80 or more, negative as a signed char, would
    // pass c < 0x20 and be cut.
    auto isTrailingJunk = [](unsigned char c) {
        return c == ' ' || c == '.' || c < 0x20 || c == 0x7f;
    };
    while (!text.empty() && isTrailingJunk(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace platform::io
