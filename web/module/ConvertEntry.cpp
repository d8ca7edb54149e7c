// What the page's worker calls: one document converted as the window converts it, Open then
// Convert, with the message it would have shown kept for the page to show in the document's row.

#include "ConvertEntry.h"

#include "conversion/SourceOperations.h"
#include "platform/errors/ErrorMessage.h"

#include <string>

namespace {

// What the page shows for the last document converted.
std::string Message;
std::string OutputName;

} // namespace

extern "C" {

const char* quillmark_output_name(const char* source) {
    OutputName = conversion::OutputPathFor(source);
    return OutputName.c_str();
}

const char* quillmark_convert(const char* name) {
    using namespace quillmark_outcome;
    Message.clear();
    try {
        conversion::TSourceOperations operations;
        operations.Open(name);
        bool told = false;
        operations.Convert([&](const std::string& text) {
            Message = text;
            told = true;
        });
        return told ? notADocument : converted;
    } catch (const std::exception& error) {
        Message = platform::ErrorMessage(error, platform::TCauseShown::Yes);
    }
    return failed;
}

const char* quillmark_message() {
    return Message.c_str();
}

} // extern "C"
