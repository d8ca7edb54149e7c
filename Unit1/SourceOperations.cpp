#include "SourceOperations.h"

#include "ConversionRule.h"

#include <array>

namespace Unit1 {

using platform::TFileMode;
using platform::TFileStream;

std::unique_ptr<TFileStream> SourceStream;
std::unique_ptr<TFileStream> OutputStream;

void Open(const std::string& path) {
    // The new file is opened before the old one is let go, so a failure keeps the old one held.
    auto opened = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    SourceStream = std::move(opened);
}

void Convert(const std::string& name, const TMessageBox& messageBox) {
    if (!SourceStream)
        throw platform::EAbort();

    std::array<char, 5> firstBytes{};
    SourceStream->SetPosition(0);
    SourceStream->ReadBuffer(firstBytes.data(), firstBytes.size());
    if (!IsPocketWordSignature(firstBytes)) {
        messageBox(NotPocketWordMessage);
        SourceStream.reset();
        return;
    }

    // The caller's name is the held file's own in every case but one: a failed Open after a
    // successful one leaves the caller with the failed name. The output then still takes the
    // held file's name, so that its name always says what it holds.
    (void)name;
    OutputStream =
        std::make_unique<TFileStream>(SourceStream->FileName() + ".rtf", TFileMode::fmCreate);
    try {
        WriteOutput(*SourceStream, *OutputStream);
    } catch (...) {
        OutputStream->DiscardContents();
        OutputStream.reset();
        throw;
    }
    OutputStream.reset();
    SourceStream.reset();
}

} // namespace Unit1
