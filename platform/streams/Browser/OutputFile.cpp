#include "OutputFile.h"

#include "BrowserFiles.h"
#include "HeldFiles.h"
#include "WrittenOutputs.h"

#include <algorithm>
#include <map>
#include <vector>

// The output is written into the file the page prepared for it in its private storage, which
// nobody sees until the page offers it: it takes its name, for the page, when it is published,
// and one that is not is emptied and given up.
//
// The copy's passes are gathered into writes of a few MiB, as a file system's cache gathers
// them: each write through a sync access handle has a cost of its own, and Firefox spends
// 6.5 CPU-seconds on a GiB written in 61,440-byte writes, while writes of 1 MiB or more reach
// 1-4 GiB/s. The gathered bytes are written back when the buffer fills, when the stream moves
// elsewhere, and when the output is finished, so that a failed write is still the stream's
// error, at the latest when it is finished.

namespace platform::io {
namespace {

constexpr std::int64_t gatherSize = 2 * 1024 * 1024;

// Outputs' handles lie apart from the documents' ids, which are the table's own.
constexpr FileHandle firstOutputHandle = FileHandle{1} << 30;

std::map<FileHandle, browser::OutputPlace*>& placesOfOutputs() {
    static std::map<FileHandle, browser::OutputPlace*> places;
    return places;
}

} // namespace

namespace browser {

OutputPlace* outputPlace(FileHandle file) {
    auto found = placesOfOutputs().find(file);
    return found == placesOfOutputs().end() ? nullptr : found->second;
}

} // namespace browser

struct OutputFile::State {
    int id = -1;
    bool published = false;
    browser::OutputPlace place;
    std::vector<char> gathered;  // not yet written, one buffer reused for the whole output
    std::int64_t gatheredAt = 0; // where the gathered bytes go

    // Writes the gathered bytes; they are let go even when that fails, as the output then is.
    std::error_code writeBack() {
        if (gathered.empty())
            return {};
        auto error = browser::writeOutput(id, gatheredAt, gathered.data(), std::ssize(gathered));
        gatheredAt += std::ssize(gathered);
        gathered.clear();
        return error;
    }
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() {
    if (state_->id >= 0) {
        placesOfOutputs().erase(handle());
        browser::endOutput(state_->id, state_->published);
    }
}

std::error_code OutputFile::create(const std::string& path, const TCreateOptions& options,
                                   const TMarkSource&) {
    if (browser::isHeld(path))
        return FileError::InUse;
    if (auto error = browser::createOutput(path, options.ReplaceExisting, state_->id)) {
        state_->id = -1;
        return error;
    }
    placesOfOutputs()[handle()] = &state_->place;
    return {};
}

FileHandle OutputFile::handle() const {
    return firstOutputHandle + state_->id;
}

Transfer OutputFile::write(const void* buffer, std::int64_t count) {
    State& state = *state_;
    browser::OutputPlace& place = state.place;
    // Bytes that do not follow the gathered ones go after those are written.
    if (place.position != state.gatheredAt + std::ssize(state.gathered)) {
        if (auto error = state.writeBack())
            return {0, error};
        state.gatheredAt = place.position;
    }
    state.gathered.reserve(gatherSize);
    const auto* bytes = static_cast<const char*>(buffer);
    for (std::int64_t taken = 0; taken < count;) {
        const std::int64_t take = std::min(count - taken, gatherSize - std::ssize(state.gathered));
        state.gathered.insert(state.gathered.end(), bytes + taken, bytes + taken + take);
        taken += take;
        if (std::ssize(state.gathered) == gatherSize) {
            if (auto error = state.writeBack())
                return {0, error};
        }
    }
    place.position += count;
    place.size = std::max(place.size, place.position);
    return {count, {}};
}

std::error_code OutputFile::finishWriting() {
    return state_->writeBack();
}

void OutputFile::syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    for (size_t i = 0; i < files.size(); ++i) {
        State& state = *files[i]->state_;
        errors[i] = state.writeBack();
        if (!errors[i])
            errors[i] = browser::flushOutput(state.id);
    }
}

// The page's private storage shows nothing that was not published.
bool OutputFile::leftBehindIfKilled() const {
    return false;
}

std::error_code OutputFile::publish() {
    if (auto error = state_->writeBack())
        return error;
    if (auto error = browser::publishOutput(state_->id))
        return error;
    state_->published = true;
    return {};
}

// The storage keeps no names apart from the files.
void OutputFile::syncNames(std::span<OutputFile* const>, std::span<std::error_code>) {}

} // namespace platform::io
