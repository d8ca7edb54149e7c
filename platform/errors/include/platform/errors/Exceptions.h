#pragma once

// The errors every layer raises, below all of them: the root that carries the text shown to the
// user, the silent abort, and the root of the stream errors.

#include <exception>
#include <string>
#include <utility>

namespace platform {

// Root of every error the program raises: it carries the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // What the system said went wrong underneath, for a caller that shows it after the message
    // (ErrorMessage.h); empty where the message tells all there is.
    virtual std::string CauseText() const { return {}; }

private:
    std::string message_;
};

// The silent abort: it ends a handler without anything being shown.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// Reading, writing, opening or creating a file failed (platform/streams raises them).
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
