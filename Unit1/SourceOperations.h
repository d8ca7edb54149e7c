#pragma once

// The two user actions, free of any window code: Open holds the chosen file; Convert turns the
// held file into "<name>.rtf" beside it and lets it go.

#include "Streams.h"

#include <functional>
#include <memory>
#include <string>

namespace Unit1 {

// The held source between Open and Convert; empty when none is held.
extern std::unique_ptr<platform::TFileStream> SourceStream;
// The output, only while Convert writes it.
extern std::unique_ptr<platform::TFileStream> OutputStream;

inline constexpr char NotPocketWordMessage[] = "This file is not \"Pocket PC Word\" format!";

// Shows a text modally and returns once the user has dismissed it.
using TMessageBox = std::function<void(const std::string& text)>;

// Opens path and holds it, releasing the file held before. On failure raises EFOpenError and the
// earlier file stays held.
void Open(const std::string& path);

// Converts the held source. An unrecognised source is reported through messageBox and released.
// A recognised one is written to "<name>.rtf", replacing any file there, and released. Raises
// EReadError (source under five bytes), EFCreateError or EWriteError, and the source stays held;
// a partly written output is removed. With no source held, raises the silent EAbort and touches
// no file.
void Convert(const std::string& name, const TMessageBox& messageBox);

} // namespace Unit1
