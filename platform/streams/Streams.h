#pragma once

#include "Exceptions.h"

#include <cstdint>
#include <string>

namespace platform {

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// Opening an existing file failed: "Cannot open file "<full path>". <system's reason>"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Creating or emptying a file failed: "Cannot create file "<full path>". <system's reason>"
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// ReadBuffer delivered fewer bytes than asked.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

// WriteBuffer could not write every byte asked.
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A byte stream with a 64-bit position. Read and Write report how much they moved; ReadBuffer and
// WriteBuffer move exactly the count asked or raise.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // The default finds the end by seeking there and back.
    virtual std::int64_t Size();

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
};

enum class TFileMode {
    fmOpenRead, // an existing regular file, read only
    fmCreate    // read and write; created if missing, emptied if not
};

// A stream over one open file. Every file is held under an exclusive lock for as long as the
// stream lives, so the same file can be neither opened nor created again, by this program or by
// another copy of it, until the stream is destroyed.
class TFileStream final : public TStream {
public:
    // Raises EFOpenError (fmOpenRead) or EFCreateError (fmCreate).
    TFileStream(std::string fileName, TFileMode mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;

    // Empties a file being written after a failure and removes its name, so a half-written file
    // cannot pass for a whole one. Devices and pipes are left as they are.
    void DiscardContents() noexcept;

    // The name as it was given, not expanded.
    const std::string& FileName() const { return fileName_; }
    int Handle() const { return handle_; }

private:
    std::string fileName_;
    int handle_ = -1;
};

} // namespace platform
