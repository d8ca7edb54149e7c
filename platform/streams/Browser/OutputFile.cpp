#include "OutputFile.h"

#include "BrowserFiles.h"
#include "HeldFiles.h"
#include "WrittenOutputs.h"

#include <algorithm>
#include <map>

// The output is written into the file the page prepared for it in its private storage, which
// nobody sees until the page offers it: it takes its name, for the page, when it is published,
// and one that is not is emptied and given up.

namespace platform::io {
namespace {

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
    browser::OutputPlace& place = state_->place;
    if (auto error = browser::writeOutput(state_->id, place.position, buffer, count))
        return {0, error};
    place.position += count;
    place.size = std::max(place.size, place.position);
    return {count, {}};
}

std::error_code OutputFile::finishWriting() {
    return {};
}

void OutputFile::syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    for (size_t i = 0; i < files.size(); ++i)
        errors[i] = browser::flushOutput(files[i]->state_->id);
}

// The page's private storage shows nothing that was not published.
bool OutputFile::leftBehindIfKilled() const {
    return false;
}

std::error_code OutputFile::publish() {
    if (auto error = browser::publishOutput(state_->id))
        return error;
    state_->published = true;
    return {};
}

// The storage keeps no names apart from the files.
void OutputFile::syncNames(std::span<OutputFile* const>, std::span<std::error_code>) {}

} // namespace platform::io
