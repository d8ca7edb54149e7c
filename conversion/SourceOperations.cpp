#include "conversion/SourceOperations.h"

#include "platform/streams/Files.h"

#include <array>

namespace conversion {

using platform::TFileMode;
using platform::TFileStream;

namespace {

// After the copy the source must still be as it was when it was opened (held, it should not
// change at all), and hold no byte beyond what was copied; otherwise the output could be a torn
// or an old copy.
void RequireUnchanged(TFileStream& source) {
    char beyondTheEnd;
    if (source.Read(&beyondTheEnd, 1) != 0 || source.Version() != source.OpenedVersion())
        throw EFChangedError(source.FileName());
}

} // namespace

std::string OutputPathFor(const std::string& source, const std::string& outputFolder) {
    const std::string named = platform::io::longFileName(source);
    if (outputFolder.empty())
        return named + ".rtf";
    return platform::io::pathInFolder(outputFolder, platform::io::fileNameOf(named) + ".rtf");
}

void TSourceOperations::Open(const std::string& path) {
    // The new file is opened before the old one is let go, so a failure keeps the old one held.
    auto opened = std::make_unique<TFileStream>(path, TFileMode::fmOpenRead);
    SourceStream = std::move(opened);
}

void TSourceOperations::Convert(const TShowMessageProc& messageBox,
                                const TConvertOptions& options) {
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

    // The output is named after the held file itself, so that its name always says what it
    // holds, even after a later Open of another name failed; by its long name, as a short one
    // with ".rtf" added could be another file's short name. It lives only here, and is let go
    // before the source on every way out.
    auto OutputStream = std::make_unique<TFileStream>(
        OutputPathFor(SourceStream->FileName(), options.OutputFolder), TFileMode::fmCreate,
        platform::TCreateOptions{SourceStream->Permissions(), options.ReplaceExisting},
        platform::TMarkSource{SourceStream->FileName()});
    try {
        WriteOutput(*SourceStream, *OutputStream, options.AfterPass);
        RequireUnchanged(*SourceStream);
        if (options.CommitLater)
            options.CommitLater(std::move(OutputStream));
        else
            OutputStream->Commit();
    } catch (const EFChangedError&) {
        // Its hold was broken: let it go, so that it can be opened again as it now is.
        OutputStream.reset();
        SourceStream.reset();
        throw;
    }
    OutputStream.reset();
    SourceStream.reset();
}

} // namespace conversion
