#pragma once

// The browser's files as the streams reach them, private to the browser back end: each call here
// is one synchronous call into the table of files that the wasm module is given
// (Module.quillmarkFiles, declared in FileTable.d.ts), through BrowserFiles.js. The page's worker
// fills that table (WorkerFiles.js) with the document the user chose or dropped, read with
// FileReaderSync, and the output prepared for it in the page's private storage (OPFS), written
// through a sync access handle obtained before the conversion began. A browser exception never
// crosses into the wasm code: it comes back by its name, which BrowserFiles.cpp alone turns
// into an error.

#include <cstdint>
#include <string>
#include <system_error>

namespace platform::io::browser {

// Why the browser refused a file, where no system error says it.
enum class BrowserError {
    Unreadable = 1, // the chosen file was changed, moved or removed after it was chosen
    NotPrepared,    // no output was prepared under that name
};
const std::error_category& browserErrorCategory() noexcept;
std::error_code make_error_code(BrowserError e) noexcept;

// What the table tells of a chosen file when it is opened.
struct SourceFacts {
    std::int64_t size = 0;
    std::int64_t lastModified = 0; // milliseconds since 1970, as File.lastModified
};

// Each returns the table's id of the file, or fails with an error.
std::error_code openSource(const std::string& name, int& id, SourceFacts& facts);
std::error_code createOutput(const std::string& name, bool replaceExisting, int& id);

// Reads exactly count bytes of the source from offset into buffer (the caller keeps within the
// size it was told).
std::error_code readSource(int id, std::int64_t offset, void* buffer, std::int64_t count);
void closeSource(int id) noexcept;

std::error_code writeOutput(int id, std::int64_t offset, const void* buffer, std::int64_t count);
std::error_code flushOutput(int id);
// The finished output takes its name: the page may now offer it.
std::error_code publishOutput(int id);
// Lets the output go; one that was not published is emptied and given up, so that nothing of it
// is offered or kept.
void endOutput(int id, bool published) noexcept;

} // namespace platform::io::browser

template <>
struct std::is_error_code_enum<platform::io::browser::BrowserError> : std::true_type {};
