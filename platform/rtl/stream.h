#pragma once
// Byte streams: the form reader hands binary properties to components as streams, and the
// sound library reads and writes its stream through them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace rtl {

class Stream {
  public:
    virtual ~Stream() = default;
    // Reads up to count bytes; returns how many were read (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t pos) = 0;
    virtual std::int64_t Size() const = 0;

    // Reads exactly count bytes or throws EStreamError("Stream read error").
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes exactly count bytes or throws EStreamError("Stream write error").
    void WriteBuffer(const void* buffer, std::size_t count);
};

// A stream over a growable block of memory that it owns.
class MemoryStream : public Stream {
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return pos_; }
    void SetPosition(std::int64_t pos) override { pos_ = pos < 0 ? 0 : pos; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }
    const std::vector<std::uint8_t>& Bytes() const { return data_; }

  private:
    std::vector<std::uint8_t> data_;
    std::int64_t pos_ = 0;
};

// A read-only stream over bytes that someone else owns (resources compiled into the program).
class SpanStream : public Stream {
  public:
    explicit SpanStream(std::span<const std::uint8_t> bytes) : data_(bytes) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Position() const override { return pos_; }
    void SetPosition(std::int64_t pos) override { pos_ = pos < 0 ? 0 : pos; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }

  private:
    std::span<const std::uint8_t> data_;
    std::int64_t pos_ = 0;
};

// A file opened for reading or created for writing.
// Opening failures throw EStreamError("Cannot open file <name>") or ("Cannot create file <name>").
class FileStream : public Stream {
  public:
    enum class Mode { OpenRead, Create };
    FileStream(const std::string& fileName, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t pos) override;
    std::int64_t Size() const override;

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace rtl
