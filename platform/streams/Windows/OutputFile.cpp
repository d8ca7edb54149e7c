#include "OutputFile.h"

#include "HiddenName.h"
#include "MarkOfTheWeb.h"
#include "SystemErrors.h"
#include "SystemFiles.h"
#include "platform/text/WideText.h"

#include <functional>
#include <vector>
#include <windows.h>

namespace platform::io {

using native::lastError;
using native::windowsError;

namespace {

// The information class of a rename with flags (Windows 10 1607 and later), which the
// compiler's headers declare only for a newer target version than we build for.
constexpr auto fileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Names longer than this are refused by the file systems Windows writes to.
constexpr size_t maxNameLength = 255;

bool isReparsePoint(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Gives the open file the name path (in the system's own form, \??\C:\...), in one step. With POSIX
// semantics (Windows 10 1809 and later, on NTFS) a file that is open elsewhere, as the held old
// output is, can be replaced too.
bool renameOpenFile(HANDLE file, const std::wstring& path, DWORD flags, bool flagsAsEx) {
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    if (flagsAsEx)
        rename->Flags = flags;
    else
        rename->ReplaceIfExists = (flags & FILE_RENAME_FLAG_REPLACE_IF_EXISTS) != 0;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::copy(path.begin(), path.end(), rename->FileName);
    return ::SetFileInformationByHandle(file, flagsAsEx ? fileRenameInfoEx : FileRenameInfo, rename,
                                        static_cast<DWORD>(buffer.size()));
}

// Marks the open file for deletion when its last handle closes, or takes the mark off again.
// Deleted through its handle, nothing else that took its name meanwhile can be deleted instead.
bool markForDeletion(HANDLE file, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{deleteIt};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

// Errors by which a system says that it has no renaming with POSIX semantics.
bool isUnsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION;
}

} // namespace

// What an output holds while it is written, and the steps that OutputFile's calls are made of.
struct OutputFile::State {
    // Flushing the open file puts its data on stable storage, and once it has its new name,
    // the name too: NTFS commits its log up to the file's last change, the rename included.
    std::error_code flush() const;
    std::error_code openExisting();
    std::error_code createTemporary(const TMarkSource& mark);
    std::error_code replaceExisting();
    std::error_code publishNew();
    std::error_code renameUnmarked(const std::function<bool()>& rename);
    void discardTemporary();
    std::wstring hiddenName() const { return io::hiddenName(name_, maxNameLength); }
    // The output's path as the system's rename takes it: not \\?\C:\... but \??\C:\...
    std::wstring systemPath() const { return L"\\??\\" + path_.substr(4); }

    std::wstring path_;   // the output, in the \\?\ form
    std::wstring folder_; // its folder, likewise
    std::wstring name_;   // its name in that folder
    bool replaceAllowed_ = true;
    HANDLE existing_ = INVALID_HANDLE_VALUE; // the output being replaced, held until the end
    FileIdentity existingIdentity_;
    HANDLE temporary_ = INVALID_HANDLE_VALUE; // the new content, under a hidden name
    std::wstring temporaryPath_;              // that name's path, likewise
    bool markedForDeletion_ = false;
    bool published_ = false;
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() {
    if (state_->temporary_ != INVALID_HANDLE_VALUE) {
        if (state_->published_)
            ::CloseHandle(state_->temporary_);
        else
            state_->discardTemporary();
    }
    if (state_->existing_ != INVALID_HANDLE_VALUE)
        ::CloseHandle(state_->existing_);
}

std::error_code OutputFile::create(const std::string& path, const TCreateOptions& options,
                                   const TMarkSource& mark) {
    state_->replaceAllowed_ = options.ReplaceExisting;
    // Look before opening: opening a device can have effects of its own.
    state_->path_ = native::win32Path(path);
    if (auto error = native::checkPath(state_->path_))
        return error;
    const auto separator = state_->path_.find_last_of(L'\\');
    state_->folder_ = state_->path_.substr(0, separator);
    state_->name_ = state_->path_.substr(separator + 1);

    const DWORD attributes = ::GetFileAttributesW(state_->path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (isReparsePoint(attributes) && native::mayBeLink(state_->path_))
            return FileError::SymbolicLink;
        // Said at once rather than left to the open for writing, which an administrator's
        // rights may let through where the file's owner could not replace it.
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return windowsError(ERROR_ACCESS_DENIED);
        if (!state_->replaceAllowed_)
            return windowsError(ERROR_FILE_EXISTS);
        if (auto error = state_->openExisting())
            return error;
    } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        return windowsError(error);
    }
    return state_->createTemporary(mark);
}

FileHandle OutputFile::handle() const {
    return reinterpret_cast<FileHandle>(state_->temporary_);
}

// Windows writes large files behind by itself; there is no call to send a range on early.
Transfer OutputFile::write(const void* buffer, std::int64_t count) {
    return writeFull(handle(), buffer, count);
}

// The flush of syncData reports a write that failed on a network share.
std::error_code OutputFile::finishWriting() {
    return {};
}

// Read and write, so that a read-only output is refused; shared for deletion alone, which the
// replacement needs, so that no other program can read or write it until it is replaced (an
// open for its attributes alone Windows never bars).
std::error_code OutputFile::State::openExisting() {
    existing_ = native::openFile(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (existing_ == INVALID_HANDLE_VALUE)
        return lastError();
    if (auto error = native::refuseLink(existing_))
        return error;
    // Opened by the short name of a file named otherwise, which the new output would replace.
    const std::wstring ownName = native::nameOf(existing_);
    if (ownName.empty())
        return lastError();
    if (!native::sameName(ownName, name_))
        return FileError::ShortNameOfAnotherFile;
    const auto identity = native::identityOf(existing_);
    if (!identity)
        return lastError();
    if (::GetFileType(existing_) != FILE_TYPE_DISK)
        return FileError::NotRegularFile;
    existingIdentity_ = *identity;
    return {};
}

std::error_code OutputFile::State::createTemporary(const TMarkSource& mark) {
    // The source's Mark of the Web is opened before the new file exists, and the new file's
    // stream for it before the file is marked for deletion, after which none can be opened.
    native::MarkOfTheWebCopy markCopy;
    const auto& standIn = native::markCopyStandIn();
    const bool ownCopy = !mark.FileName.empty() && !standIn;
    if (ownCopy) {
        if (auto error = markCopy.openSource(mark.FileName))
            return error;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = folder_ + L"\\" + hiddenName();
        temporary_ = native::openFile(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL);
        if (temporary_ != INVALID_HANDLE_VALUE) {
            temporaryPath_ = path;
            if (auto error = markCopy.openTarget(temporary_, path))
                return error;
            // Then at once, before anything that can take time or fail, so that a program
            // killed before its output is published leaves nothing: the system deletes the file
            // as it closes the handle. Without the mark (a file system that refuses it) the
            // file is deleted by the program itself.
            markedForDeletion_ = markForDeletion(temporary_, true);
            if (ownCopy)
                return markCopy.copy();
            if (!mark.FileName.empty())
                return standIn(mark.FileName, text::toUtf8(path));
            return {};
        }
        if (const DWORD error = ::GetLastError(); error != ERROR_FILE_EXISTS)
            return windowsError(error);
    }
    return windowsError(ERROR_FILE_EXISTS);
}

std::error_code OutputFile::State::flush() const {
    if (::FlushFileBuffers(temporary_))
        return {};
    // A file system that cannot flush keeps the file as it can.
    if (const DWORD error = ::GetLastError(); error != ERROR_INVALID_FUNCTION)
        return windowsError(error);
    return {};
}

// Windows has no flush of a whole volume short of an administrator's, so each file is flushed.
void OutputFile::syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    for (size_t i = 0; i < files.size(); ++i)
        errors[i] = files[i]->state_->flush();
}

void OutputFile::syncNames(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    for (size_t i = 0; i < files.size(); ++i)
        errors[i] = files[i]->state_->flush();
}

// A hidden file marked for deletion is deleted by Windows whatever ends the program; one the
// file system would not mark stays.
bool OutputFile::leftBehindIfKilled() const {
    return state_->temporary_ != INVALID_HANDLE_VALUE && !state_->published_ &&
           !state_->markedForDeletion_;
}

std::error_code OutputFile::publish() {
    std::error_code error = state_->existing_ != INVALID_HANDLE_VALUE ? state_->replaceExisting()
                                                                      : state_->publishNew();
    state_->published_ = !error;
    // An output that failed may wait for others before it is let go (a group's names are put on
    // the disk first): one that the system would not delete by itself goes now.
    if (error && !state_->markedForDeletion_)
        state_->discardTemporary();
    return error;
}

// The file keeps its delete mark until just before rename gives it its name, after every check
// that can fail: once it has its name it must stay. A rename that fails (false, with the
// system's last error) marks it again at once.
std::error_code OutputFile::State::renameUnmarked(const std::function<bool()>& rename) {
    if (markedForDeletion_) {
        if (!markForDeletion(temporary_, false))
            return lastError();
        markedForDeletion_ = false;
    }
    if (rename())
        return {};
    const DWORD error = ::GetLastError();
    markedForDeletion_ = markForDeletion(temporary_, true);
    return windowsError(error);
}

// Through its handle where the file system takes the delete mark; where it refuses the mark, by
// its name once it is closed, the only way left (a hidden name of its own).
void OutputFile::State::discardTemporary() {
    const bool marked = markForDeletion(temporary_, true);
    ::CloseHandle(temporary_);
    temporary_ = INVALID_HANDLE_VALUE;
    if (!marked)
        ::DeleteFileW(temporaryPath_.c_str());
}

std::error_code OutputFile::State::replaceExisting() {
    const std::string path = text::toUtf8(path_);
    if (identifyFile(path) != existingIdentity_)
        return FileError::ReplacedMeanwhile;
    return renameUnmarked([this] {
        if (renameOpenFile(temporary_, systemPath(),
                           FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS,
                           true))
            return true;
        if (!isUnsupported(::GetLastError()))
            return false;
        // Without POSIX semantics a file that is open cannot be replaced: the hold ends just
        // before the rename. Should another program open the old output in that instant, the
        // rename fails and the old output stays as it was.
        ::CloseHandle(existing_);
        existing_ = INVALID_HANDLE_VALUE;
        return renameOpenFile(temporary_, systemPath(), FILE_RENAME_FLAG_REPLACE_IF_EXISTS, false);
    });
}

// A new output never replaces a file that appeared at its name meanwhile: that fails, and the
// other file stays.
std::error_code OutputFile::State::publishNew() {
    return renameUnmarked([this] { return renameOpenFile(temporary_, systemPath(), 0, false); });
}

} // namespace platform::io
