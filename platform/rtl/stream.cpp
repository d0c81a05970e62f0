/*
 * Moves bytes between a caller's buffer and owned memory, borrowed bytes or a C file. ReadBuffer
 * and WriteBuffer rest on the virtual Read and Write, which may stop short, and turn a shortfall
 * into an exception. The two in-memory readers share one bounded copy that advances the position
 * it is given.
 */
#include "platform/rtl/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/exception.h"

namespace rtl {

void Stream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void Stream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

namespace {
// Copies up to count bytes from bytes at pos and moves pos on.
std::size_t ReadAt(std::span<const std::uint8_t> bytes, std::int64_t& pos, void* buffer,
                   std::size_t count) {
    auto size = static_cast<std::int64_t>(bytes.size());
    // A position past the end reads nothing. Testing it first keeps size - pos from going negative
    // and becoming a huge unsigned count.
    if (pos >= size) return 0;
    std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - pos));
    std::memcpy(buffer, bytes.data() + pos, n);
    pos += static_cast<std::int64_t>(n);
    return n;
}
}  // namespace

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
    return ReadAt(data_, pos_, buffer, count);
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count) {
    // The position may lie past the end, and resize then fills the gap with zeros: with 4 bytes
    // held and the position at 6, writing 3 gives end 9, and bytes 4 and 5 become zero.
    auto end = static_cast<std::size_t>(pos_) + count;
    if (end > data_.size()) data_.resize(end);
    if (count) std::memcpy(data_.data() + pos_, buffer, count);
    pos_ = static_cast<std::int64_t>(end);
    return count;
}

std::size_t SpanStream::Read(void* buffer, std::size_t count) {
    return ReadAt(data_, pos_, buffer, count);
}

FileStream::FileStream(const std::string& fileName, Mode mode) {
    file_ = std::fopen(fileName.c_str(), mode == Mode::OpenRead ? "rb" : "wb");
    if (!file_) {
        throw EStreamError((mode == Mode::OpenRead ? "Cannot open file " : "Cannot create file ") +
                           fileName);
    }
}

FileStream::~FileStream() {
    if (file_) std::fclose(file_);
}

std::size_t FileStream::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, file_);
}

std::size_t FileStream::Write(const void* buffer, std::size_t count) {
    return std::fwrite(buffer, 1, count, file_);
}

std::int64_t FileStream::Position() const { return std::ftell(file_); }

void FileStream::SetPosition(std::int64_t pos) {
    std::fseek(file_, static_cast<long>(pos), SEEK_SET);
}

std::int64_t FileStream::Size() const {
    // Seeking to the end moves the shared file position, so it is saved here and put back
    // afterwards.
    long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end;
}

}  // namespace rtl
