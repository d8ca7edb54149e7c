#include "BrowserFiles.h"

#include "FileIO.h"

#include <string_view>

// Defined in BrowserFiles.js; each returns 0 or an id, or -1 when the table refused, whose
// failure's name quillmark_failure_name then gives.
extern "C" {
void quillmark_failure_name(char* buffer, int size);
int quillmark_open_source(const char* name, double* facts);
int quillmark_read_source(int id, double offset, void* buffer, std::size_t count);
void quillmark_close_source(int id);
int quillmark_create_output(const char* name, int replaceExisting);
int quillmark_write_output(int id, double offset, const void* buffer, std::size_t count);
int quillmark_finish_output(int id, int step);
void quillmark_end_output(int id, int discard);
}

namespace platform::io::browser {
namespace {

class BrowserErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "browser"; }
    std::string message(int value) const override {
        switch (static_cast<BrowserError>(value)) {
        case BrowserError::Unreadable:
            return "It was changed or removed after it was chosen";
        case BrowserError::NotPrepared:
            return "The page prepared no output of that name";
        }
        return "Unknown browser error";
    }
};

// The failures the program tells apart, by the name the table gave (a browser's DOMException
// name, node's error code, or the table's own); any other is an I/O error.
std::error_code errorNamed(std::string_view name) {
    static const std::pair<std::string_view, std::error_code> known[] = {
        // A chosen file changed, moved or removed after it was chosen.
        {"NotReadableError", BrowserError::Unreadable},
        {"NotFoundError", BrowserError::Unreadable},
        {"NotPrepared", BrowserError::NotPrepared},
        {"QuotaExceededError", std::make_error_code(std::errc::no_space_on_device)},
        {"ENOSPC", std::make_error_code(std::errc::no_space_on_device)},
        {"ENOENT", std::make_error_code(std::errc::no_such_file_or_directory)},
        {"EEXIST", std::make_error_code(std::errc::file_exists)},
        {"EISDIR", std::make_error_code(std::errc::is_a_directory)},
    };
    for (const auto& [knownName, error] : known)
        if (name == knownName)
            return error;
    return std::make_error_code(std::errc::io_error);
}

// Why the table refused the last call.
std::error_code lastFailure() {
    char name[64] = {};
    quillmark_failure_name(name, sizeof name);
    return errorNamed(name);
}

// What a call's result says: its failure when it has one.
std::error_code checked(int result) {
    return result < 0 ? lastFailure() : std::error_code{};
}

// Offsets cross into JS as doubles, exact up to 2^53 bytes.
double offsetOf(std::int64_t offset) {
    return static_cast<double>(offset);
}

} // namespace

const std::error_category& browserErrorCategory() noexcept {
    static const BrowserErrorCategory category;
    return category;
}

std::error_code make_error_code(BrowserError e) noexcept {
    return {static_cast<int>(e), browserErrorCategory()};
}

std::error_code openSource(const std::string& name, int& id, SourceFacts& facts) {
    double told[2] = {0, 0};
    id = quillmark_open_source(name.c_str(), told);
    if (id < 0)
        return lastFailure();
    facts.size = static_cast<std::int64_t>(told[0]);
    facts.lastModified = static_cast<std::int64_t>(told[1]);
    return {};
}

std::error_code createOutput(const std::string& name, bool replaceExisting, int& id) {
    id = quillmark_create_output(name.c_str(), replaceExisting ? 1 : 0);
    return checked(id);
}

std::error_code readSource(int id, std::int64_t offset, void* buffer, std::int64_t count) {
    return checked(
        quillmark_read_source(id, offsetOf(offset), buffer, static_cast<std::size_t>(count)));
}

void closeSource(int id) noexcept {
    quillmark_close_source(id);
}

std::error_code writeOutput(int id, std::int64_t offset, const void* buffer, std::int64_t count) {
    return checked(
        quillmark_write_output(id, offsetOf(offset), buffer, static_cast<std::size_t>(count)));
}

std::error_code flushOutput(int id) {
    return checked(quillmark_finish_output(id, 0));
}

std::error_code publishOutput(int id) {
    return checked(quillmark_finish_output(id, 1));
}

void endOutput(int id, bool published) noexcept {
    quillmark_end_output(id, published ? 0 : 1);
}

} // namespace platform::io::browser
