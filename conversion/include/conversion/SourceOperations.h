#pragma once

// The two user actions, free of any window code: Open holds the chosen file; Convert turns the
// held file into "<name>.rtf" and lets it go.

#include "conversion/ConversionRule.h"
#include "platform/streams/Streams.h"

#include <functional>
#include <memory>
#include <string>

namespace conversion {

// The held document changed after it was opened, so what was read of it may be torn or old:
// "Cannot convert file "<full path>". It changed after it was opened".
class EFChangedError : public platform::EFileStreamError {
public:
    explicit EFChangedError(const std::string& fileName)
        : EFileStreamError("convert", fileName, "It changed after it was opened") {}
};

inline constexpr char NotPocketWordMessage[] = "This file is not \"Pocket PC Word\" format!";

// Shows a text modally and returns once the user has dismissed it.
using TShowMessageProc = std::function<void(const std::string& text)>;

struct TConvertOptions {
    // Where the output goes; empty for beside the source.
    std::string OutputFolder;
    // When false an existing output is never replaced, even one that appears during the copy.
    bool ReplaceExisting = true;
    // Told the progress of the copy; it may raise to stop it (the failure path then runs).
    TPassObserver AfterPass;
    // When given, the finished output (whole, and the source unchanged) is handed to it instead
    // of being committed here: the caller commits it, with others, or lets it go.
    std::function<void(std::unique_ptr<platform::TFileStream> output)> CommitLater;
};

// "<source>.rtf", in outputFolder when one is given; named after the source's long name where it
// was given by its short (8.3) one. The window's Convert and the converter both name the output
// with this.
std::string OutputPathFor(const std::string& source, const std::string& outputFolder = {});

// The held source, for one window or one converter run.
class TSourceOperations {
public:
    // Opens path and holds it, releasing the file held before. On failure raises EFOpenError
    // and the earlier file stays held.
    void Open(const std::string& path);

    // Converts the held source. An unrecognised source is reported through messageBox and
    // released. A recognised one is written to "<name>.rtf" (on Windows with the source's Mark
    // of the Web), which takes its name only once it is whole, unchanged and on stable storage
    // (an existing one is replaced in one step), and is released. Raises
    // EReadError (source under five bytes), EFCreateError or EWriteError, and the source stays
    // held; or EFChangedError (the source changed after it was opened), and the source is let
    // go. Either way the old output, if any, is as it was. The one exception is
    // EFolderSyncError (the source stays held): the new output has taken its name and the old
    // one is gone, but its folder could not be synced. With no source held, raises the silent
    // EAbort and touches no file.
    void Convert(const TShowMessageProc& messageBox, const TConvertOptions& options = {});

    // Whether a source is held; its name as it was given and its size, for what a caller shows
    // of it (only while one is held).
    bool HoldsSource() const { return SourceStream != nullptr; }
    const std::string& HeldFileName() const { return SourceStream->FileName(); }
    std::int64_t HeldSourceSize() const { return SourceStream->Size(); }

private:
    // The held source between Open and Convert; empty when none is held. The output has no
    // place here: it lives only inside Convert.
    std::unique_ptr<platform::TFileStream> SourceStream;
};

} // namespace conversion
