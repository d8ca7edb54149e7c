/*
 * Checks the signature test and WriteOutput on streams in memory. WriteOutput gives the output its
 * new signature and then copies the source's body in passes of at most 61,440 bytes. Both ends are
 * RecordingStreams that share one log, so the log shows the order of calls across the two. A limit
 * on either end makes a pass fall short at a chosen byte, and the tests then compare what had
 * arrived by the time the error was raised.
 */
#include "conversion/ConversionRule.h"

#include "TestFiles.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using conversion::WriteOutput;
using testing_support::bodyOf;

namespace {

// An in-memory stream that logs every call, so a test can see how the copy moved the bytes.
// failAfterBytes makes Read or Write fall short once that many bytes have passed.
class RecordingStream : public TStream {
public:
    // The log is kept by reference, so the vector has to outlive the stream.
    RecordingStream(std::vector<std::string>& calls, std::string bytes = {})
        : log(calls), bytes_(std::move(bytes)) {}

    std::int64_t Read(void* buffer, std::int64_t count) override {
        // A position past the end, such as 5 in a stream of 3 bytes, leaves -2 to read, which the
        // clamp turns into 0.
        std::int64_t moved = std::clamp<std::int64_t>(
            std::min<std::int64_t>(count, bytes_.size() - position_), 0, budget());
        std::memcpy(buffer, bytes_.data() + position_, moved);
        position_ += moved;
        moved_ += moved;
        // Logs the count asked for, not the count moved, so a short pass looks like a full one
        // here and shows only in the return value.
        log.push_back("read " + std::to_string(count));
        return moved;
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        std::int64_t moved = std::min(count, budget());
        // Overwrites what is there and grows the string past its end. A position beyond the end
        // makes replace throw, so gaps cannot be written.
        bytes_.replace(position_, moved, static_cast<const char*>(buffer), moved);
        position_ += moved;
        moved_ += moved;
        log.push_back("write " + std::to_string(count));
        return moved;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? position_
                                                               : std::int64_t(bytes_.size());
        position_ = base + offset;
        // A move by 0 from the current position only asks where the stream is, so it is not logged
        // as a seek.
        if (offset != 0 || origin != TSeekOrigin::soCurrent)
            log.push_back("seek");
        return position_;
    }

    const std::string& bytes() const { return bytes_; }
    std::int64_t failAfterBytes = INT64_MAX;
    std::vector<std::string>& log;

private:
    // Counts the bytes moved by Read and Write together over the stream's whole life; Seek gives
    // nothing back.
    std::int64_t budget() const { return failAfterBytes - moved_; }
    std::string bytes_;
    std::int64_t position_ = 0;
    std::int64_t moved_ = 0;
};

// Drops the preparation before the copy, such as seeks and the signature's write. With no read at
// all the result is empty, as expected for an empty body.
std::vector<std::string> afterFirstRead(const std::vector<std::string>& log) {
    auto first = std::find_if(log.begin(), log.end(),
                              [](const std::string& call) { return call.starts_with("read"); });
    return {first, log.end()};
}

} // namespace

TEST(Signature, MatchesOnlyTheExactFiveBytes) {
    // Each entry has exactly five bytes, as the span below takes five whatever the string holds.
    // The last is a three-byte UTF-8 mark followed by the first two signature bytes.
    struct Case {
        const char* bytes;
        bool recognised;
    } cases[] = {
        {"{\\pwd", true},  {"{\\PWD", false}, {"{\\Pwd", false},
        {"{\\rtf", false}, {" {\\pw", false}, {"\xEF\xBB\xBF{\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(conversion::IsPocketWordSignature(std::span<const char, 5>(c.bytes, 5)),
                  c.recognised);
    }
}

// The body moves in passes of at most 61,440 bytes, each read then written in full, with no
// seek once the copy has begun.
TEST(WriteOutput, CopiesTheBodyInPassesOfOneBuffer) {
    struct Case {
        size_t bodySize;
        std::vector<std::string> copyCalls;
    } cases[] = {
        {0, {}},
        {1, {"read 1", "write 1"}},
        {61440, {"read 61440", "write 61440"}},
        {61441, {"read 61440", "write 61440", "read 1", "write 1"}},
        {3 * 61440 + 9,
         {"read 61440", "write 61440", "read 61440", "write 61440", "read 61440", "write 61440",
          "read 9", "write 9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bodySize);
        const std::string body = bodyOf(c.bodySize);
        std::vector<std::string> log;
        RecordingStream source(log, "{\\pwd" + body);
        RecordingStream output(log);
        WriteOutput(source, output);
        EXPECT_EQ(output.bytes(), "{\\rtf" + body);
        EXPECT_EQ(afterFirstRead(log), c.copyCalls);
    }
}

// A pass that falls short ends the copy with the stream error; what was written stays.
TEST(WriteOutput, StopsAtTheFirstShortPass) {
    const std::string body = bodyOf(61440 + 100);
    std::vector<std::string> log;
    {
        RecordingStream source(log, "{\\pwd" + body);
        // WriteOutput does not read the source's signature, so only body bytes count: the first
        // pass is whole, and the second asks for 100 and gets 50.
        source.failAfterBytes = 61440 + 50;
        RecordingStream output(log);
        try {
            WriteOutput(source, output);
            FAIL() << "a short read passed";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.Message(), "Stream read error");
        }
        // The half-read second pass is never written.
        EXPECT_EQ(output.bytes(), "{\\rtf" + body.substr(0, 61440));
    }
    {
        RecordingStream source(log, "{\\pwd" + body);
        RecordingStream output(log);
        // On this side the five signature bytes count too, so the second pass stores a single
        // byte, and 61441 bytes of the body remain.
        output.failAfterBytes = 5 + 61440 + 1;
        try {
            WriteOutput(source, output);
            FAIL() << "a short write passed";
        } catch (const EWriteError& error) {
            EXPECT_EQ(error.Message(), "Stream write error");
        }
        EXPECT_EQ(output.bytes(), "{\\rtf" + body.substr(0, 61441));
    }
}

// Its first five bytes were read before, so a source now shorter than that was cut meanwhile.
TEST(WriteOutput, ASourceCutBelowTheSignatureIsAReadError) {
    std::vector<std::string> log;
    RecordingStream source(log, "{\\p");
    RecordingStream output(log);
    EXPECT_THROW(WriteOutput(source, output), EReadError);
}

TEST(WriteOutput, TellsTheObserverAfterEachPassAndStopsWhenItRaises) {
    std::vector<std::string> log;
    RecordingStream source(log, "{\\pwd" + bodyOf(2 * 61440 + 1));
    RecordingStream output(log);
    std::vector<std::int64_t> told;
    WriteOutput(source, output, [&](std::int64_t copied) { told.push_back(copied); });
    // The observer gets the running total and not the size of the pass: 61440, then 122880, then
    // 122881 after the last single byte.
    EXPECT_EQ(told, (std::vector<std::int64_t>{61440, 122880, 122881}));

    // A type unrelated to the stream errors, so it has to come through WriteOutput unchanged.
    struct Stop {};
    RecordingStream stopped(log);
    // The source was read to its end above and is used again as it is, since WriteOutput moves to
    // the start of the body itself.
    EXPECT_THROW(WriteOutput(source, stopped, [](std::int64_t) { throw Stop(); }), Stop);
    // The first pass is already in the output when the observer raises, which shows that it is
    // called after the write.
    EXPECT_EQ(stopped.bytes().size(), 5u + 61440);
}
