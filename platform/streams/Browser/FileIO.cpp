#include "FileIO.h"

#include "BrowserFiles.h"
#include "HeldFiles.h"
#include "WrittenOutputs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

// A file in the browser is a File the user chose or dropped, known by its name alone: there are
// no folders, links or other programs. Its bytes are read ahead in large slices into one buffer
// reused for the whole document, since each read through FileReaderSync costs about a
// millisecond whatever its size: the copy's 61,440-byte passes read one by one would move only
// about 27 MiB/s, slices of several MiB 220-440 MiB/s. The slice and the output's gathered
// writes (OutputFile.cpp) together take the 8 MiB that the slice alone once took.

namespace platform::io {
namespace {

constexpr std::int64_t readAhead = 6 * 1024 * 1024;

struct OpenSource {
    std::string name;
    browser::SourceFacts facts;
    std::vector<char> ahead; // the slice read last
    std::int64_t aheadStart = 0;
    std::int64_t position = 0;

    bool holds(std::int64_t offset) const {
        return offset >= aheadStart && offset < aheadStart + std::ssize(ahead);
    }
    std::error_code readAheadFrom(FileHandle id, std::int64_t offset) {
        ahead.resize(static_cast<size_t>(std::min(readAhead, facts.size - offset)));
        aheadStart = offset;
        if (auto error = browser::readSource(static_cast<int>(id), offset, ahead.data(),
                                             std::ssize(ahead))) {
            ahead.clear();
            return error;
        }
        return {};
    }
};

std::map<FileHandle, OpenSource>& openSources() {
    static std::map<FileHandle, OpenSource> sources;
    return sources;
}

OpenSource* sourceOf(FileHandle file) {
    auto found = openSources().find(file);
    return found == openSources().end() ? nullptr : &found->second;
}

} // namespace

namespace browser {

bool isHeld(const std::string& name) {
    return std::any_of(openSources().begin(), openSources().end(),
                       [&](const auto& entry) { return entry.second.name == name; });
}

} // namespace browser

std::error_code openFileForRead(const std::string& path, FileHandle& file,
                                OpenedFileStatus& opened) {
    file = noFile;
    // Held already, as a document is held on the other systems: it cannot be opened twice.
    if (browser::isHeld(path))
        return FileError::InUse;
    int id = -1;
    OpenSource source;
    source.name = path;
    if (auto error = browser::openSource(path, id, source.facts))
        return error;
    // The first slice is read at once: a file that can no longer be read fails to open, as a
    // removed file does on the other systems.
    if (source.facts.size > 0) {
        if (auto error = source.readAheadFrom(id, 0)) {
            browser::closeSource(id);
            return error;
        }
    }
    opened.version = {source.facts.size, source.facts.lastModified * 1'000'000};
    opened.permissions = 0644;
    file = id;
    openSources().emplace(file, std::move(source));
    return {};
}

Transfer readFull(FileHandle file, void* buffer, std::int64_t count) {
    Transfer transfer;
    OpenSource* source = sourceOf(file);
    if (!source) {
        transfer.error = std::make_error_code(std::errc::bad_file_descriptor);
        return transfer;
    }
    auto* bytes = static_cast<char*>(buffer);
    while (transfer.moved < count && source->position < source->facts.size) {
        if (!source->holds(source->position)) {
            if (auto error = source->readAheadFrom(file, source->position)) {
                transfer.error = error;
                break;
            }
        }
        const std::int64_t inSlice = source->aheadStart + std::ssize(source->ahead);
        const std::int64_t take = std::min(count - transfer.moved, inSlice - source->position);
        std::memcpy(bytes + transfer.moved,
                    source->ahead.data() + (source->position - source->aheadStart),
                    static_cast<size_t>(take));
        source->position += take;
        transfer.moved += take;
    }
    return transfer;
}

// Documents are only read: their streams never write.
Transfer writeFull(FileHandle, const void*, std::int64_t) {
    return {0, std::make_error_code(std::errc::bad_file_descriptor)};
}

std::int64_t seekFile(FileHandle file, std::int64_t offset, TSeekOrigin from) {
    std::int64_t* position = nullptr;
    std::int64_t size = 0;
    if (OpenSource* source = sourceOf(file)) {
        position = &source->position;
        size = source->facts.size;
    } else if (browser::OutputPlace* output = browser::outputPlace(file)) {
        position = &output->position;
        size = output->size;
    } else {
        return -1;
    }
    const std::int64_t base = from == TSeekOrigin::soBeginning ? 0
                              : from == TSeekOrigin::soCurrent ? *position
                                                               : size;
    if (base + offset < 0)
        return -1;
    *position = base + offset;
    return *position;
}

std::optional<std::int64_t> regularFileSize(FileHandle file) {
    if (const OpenSource* source = sourceOf(file))
        return source->facts.size;
    if (const browser::OutputPlace* output = browser::outputPlace(file))
        return output->size;
    return std::nullopt;
}

// A File is a snapshot: it keeps the size and time it had when it was chosen, and a change on
// the disk after that makes it unreadable instead.
std::error_code readFileVersion(FileHandle file, TFileVersion& version) {
    const OpenSource* source = sourceOf(file);
    if (!source)
        return std::make_error_code(std::errc::bad_file_descriptor);
    version = {source->facts.size, source->facts.lastModified * 1'000'000};
    return {};
}

void closeFile(FileHandle file) noexcept {
    if (openSources().erase(file) != 0)
        browser::closeSource(static_cast<int>(file));
}

// Names the page gave: no folders to resolve, and nothing on the disk to identify.
std::optional<FileIdentity> identifyFile(const std::string&) {
    return std::nullopt;
}

OutputFolder::~OutputFolder() = default;

std::error_code OutputFolder::hold(const std::string&) {
    return std::make_error_code(std::errc::not_supported);
}

std::string fullPathName(const std::string& path) {
    return path;
}

} // namespace platform::io
