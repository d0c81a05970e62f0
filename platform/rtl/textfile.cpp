#include "platform/rtl/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/exception.h"
#include "platform/rtl/files.h"

namespace rtl {

namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr char kCtrlZ = 26;
// A device-level failure that the platform has no closer code for.
constexpr int kDeviceError = 1117;

}  // namespace

std::string InOutErrorText(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case 106:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

int InOutCodeFromErrno(int err) {
    switch (err) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kInvalidFilename;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return kFileAccessDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kDiskFull;
        default:
            return kDeviceError;
    }
}

void RaiseInOutError(int code) { throw EInOutError(code, InOutErrorText(code)); }

namespace {

[[noreturn]] void RaiseFromErrno() { RaiseInOutError(InOutCodeFromErrno(errno)); }

}  // namespace

TextFile::~TextFile() { CloseSilently(); }

void TextFile::Assign(std::string name) {
    CloseSilently();
    name_ = std::move(name);
}

void TextFile::Open(int flags, Mode mode) {
    CloseSilently();
    int fd = open(ResolveFileName(name_).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) RaiseFromErrno();
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        int err = errno;
        close(fd);
        RaiseInOutError(S_ISDIR(info.st_mode) ? kFileAccessDenied : InOutCodeFromErrno(err));
    }
    fd_ = fd;
    mode_ = mode;
    inPos_ = inLen_ = 0;
    atEof_ = textEnded_ = false;
    out_.clear();
}

void TextFile::Reset() {
    Open(O_RDONLY, Mode::Input);
    in_.resize(kBufferSize);
}

void TextFile::Rewrite() { Open(O_WRONLY | O_CREAT | O_TRUNC, Mode::Output); }

bool TextFile::Fill() {
    if (atEof_) return false;
    ssize_t n;
    do {
        n = read(fd_, in_.data(), in_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) RaiseFromErrno();
    inPos_ = 0;
    inLen_ = static_cast<std::size_t>(n);
    atEof_ = n == 0;
    return n > 0;
}

std::string TextFile::ReadLn() {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    if (mode_ != Mode::Input) RaiseInOutError(kFileNotOpenForInput);
    std::string line;
    if (textEnded_) return line;
    for (;;) {
        if (inPos_ == inLen_ && !Fill()) {
            textEnded_ = true;
            return line;
        }
        std::size_t stop = inPos_;
        while (stop < inLen_ && in_[stop] != '\r' && in_[stop] != kCtrlZ) ++stop;
        line.append(in_.data() + inPos_, stop - inPos_);
        inPos_ = stop;
        if (stop == inLen_) continue;
        if (in_[stop] == kCtrlZ) {
            textEnded_ = true;
            return line;
        }
        ++inPos_;  // past the CR
        if (inPos_ == inLen_ && !Fill()) return line;
        if (in_[inPos_] == '\n') ++inPos_;
        return line;
    }
}

void TextFile::Write(std::string_view text) {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    if (mode_ != Mode::Output) RaiseInOutError(kFileNotOpenForOutput);
    out_.append(text);
    if (out_.size() >= kBufferSize) Flush();
}

void TextFile::WriteLn(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void TextFile::Flush() {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    std::size_t done = 0;
    while (done < out_.size()) {
        ssize_t n = write(fd_, out_.data() + done, out_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out_.erase(0, done);
            RaiseFromErrno();
        }
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

void TextFile::Sync() {
    Flush();
    if (fsync(fd_) != 0) RaiseFromErrno();
}

void TextFile::Close() {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    int code = 0;
    if (mode_ == Mode::Output) {
        try {
            Flush();
        } catch (const EInOutError& e) {
            code = e.ErrorCode();
        }
    }
    // close() reports late write failures on some file systems (NFS, quotas).
    if (close(fd_) != 0 && code == 0) code = InOutCodeFromErrno(errno);
    fd_ = -1;
    mode_ = Mode::Closed;
    out_.clear();
    if (code != 0) RaiseInOutError(code);
}

void TextFile::CloseSilently() {
    if (mode_ == Mode::Closed) return;
    try {
        Close();
    } catch (const Exception&) {
    }
}

}  // namespace rtl
