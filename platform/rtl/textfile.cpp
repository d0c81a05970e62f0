#include "platform/rtl/textfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <random>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/files.h"
#include "platform/rtl/system.h"

namespace rtl {

namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr char kCtrlZ = 26;
// A device-level failure that the platform has no closer code for.
constexpr int kDeviceError = 1117;

LockWaitHook& WaitHook() {
    static LockWaitHook hook;
    return hook;
}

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

// Several causes share one code: a used-up quota (EDQUOT) and a file grown too large (EFBIG) both
// count as a full disk, and opening a directory for writing (EISDIR) as access denied.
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

void SetLockWaitHook(LockWaitHook hook) { WaitHook() = std::move(hook); }

namespace {

// Must directly follow the failed call. errno is turned into a code before the throw unwinds, so a
// Descriptor closed on the way out cannot change what is reported.
[[noreturn]] void RaiseFromErrno() { RaiseInOutError(InOutCodeFromErrno(errno)); }

}  // namespace

TextFile::~TextFile() { CloseSilently(); }

void TextFile::Assign(std::string name) {
    CloseSilently();
    name_ = std::move(name);
}

namespace {

// The limit for one whole RewriteTemporary, shared by all its rounds rather than granted anew to
// each.
constexpr auto kLockWait = std::chrono::seconds(5);

// A descriptor that is closed unless it is handed on.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) sys::Close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Leaves -1 behind, so the destructor closes nothing once the file object has taken the
    // descriptor over.
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd) {
        if (fd_ >= 0) sys::Close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// The file a descriptor is open on is still the one of that name.
bool StillNamed(int fd, const std::string& path, struct stat& mine) {
    struct stat named {};
    // mine is filled in even when the answer is false or the name is gone; RewriteTemporary goes
    // on to use it when the answer is true.
    if (sys::Fstat(fd, mine) != 0) RaiseFromErrno();
    if (sys::Lstat(path.c_str(), named) != 0) {
        if (errno == ENOENT) return false;
        RaiseFromErrno();
    }
    // Both numbers are needed, since an inode number is unique only within its device.
    return named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

// Takes the exclusive lock, waiting until the deadline for a save that holds it.
bool LockBy(int fd, std::chrono::steady_clock::time_point deadline) {
    constexpr auto kRetry = std::chrono::milliseconds(5);
    for (;;) {
        if (sys::Flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) RaiseFromErrno();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (const LockWaitHook& hook = WaitHook()) {
            if (!hook(kRetry)) throw EAbort();
        } else {
            std::this_thread::sleep_for(kRetry);
        }
    }
}

}  // namespace

// Called last by the opening methods. Until then mode_ is Closed, so a failed check leaves this
// object closed and the Descriptor gives up the file.
void TextFile::Opened(int fd, Mode mode) {
    fd_ = fd;
    mode_ = mode;
    inPos_ = inLen_ = 0;
    atEof_ = textEnded_ = false;
    out_.clear();
}

void TextFile::Reset() {
    CloseSilently();
    const std::string path = ResolveFileName(name_);
    // Looked at before it is opened: opening a FIFO waits for a writer, and a device may
    // never end.
    struct stat info {};
    if (sys::Stat(path.c_str(), info) != 0) RaiseFromErrno();
    if (!S_ISREG(info.st_mode)) RaiseInOutError(kFileAccessDenied);
    Descriptor fd(sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) RaiseFromErrno();
    // It may have been swapped for something else in between.
    if (sys::Fstat(fd.Get(), info) != 0) RaiseFromErrno();
    if (!S_ISREG(info.st_mode)) RaiseInOutError(kFileAccessDenied);
    in_.resize(kBufferSize);
    path_ = path;
    Opened(fd.Release(), Mode::Input);
    offset_ = 0;
    unread_ = static_cast<unsigned long long>(info.st_size);
}

void TextFile::Rewrite() {
    CloseSilently();
    const std::string path = ResolveFileName(name_);
    struct stat info {};
    // Lstat, so that a symbolic link is refused instead of followed; O_NOFOLLOW below refuses one
    // put there in between. A missing file is fine, as the open creates it.
    if (sys::Lstat(path.c_str(), info) == 0) {
        if (!S_ISREG(info.st_mode)) RaiseInOutError(kFileAccessDenied);
    } else if (errno != ENOENT) {
        RaiseFromErrno();
    }
    // Truncated only once it is known to be a regular file.
    Descriptor fd(sys::Open(
        path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.Get() < 0) RaiseFromErrno();
    if (sys::Fstat(fd.Get(), info) != 0) RaiseFromErrno();
    if (!S_ISREG(info.st_mode)) RaiseInOutError(kFileAccessDenied);
    if (sys::Ftruncate(fd.Get(), 0) != 0) RaiseFromErrno();
    path_ = path;
    Opened(fd.Release(), Mode::Output);
}

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The lock of a save that replaces `to`: on the file itself while it is a regular file, else
// on its folder (a first save, or a link, FIFO or device in its place, which is only a name).
// Returns the descriptor the lock is held on, -1 for a folder that cannot be opened (the save
// then goes on unlocked), or -2 when `to` changed meanwhile and the lock must be taken again.
int LockReplaced(const std::string& to, std::chrono::steady_clock::time_point deadline) {
    struct stat named {};
    bool regular = false;
    if (sys::Lstat(to.c_str(), named) == 0) {
        regular = S_ISREG(named.st_mode);
    } else if (errno != ENOENT) {
        RaiseFromErrno();
    }
    Descriptor fd(-1);
    if (regular) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        fd.Reset(sys::Open(to.c_str(), O_RDONLY | flags));
        // A table its owner may write but not read (chmod 200) is locked all the same.
        if (fd.Get() < 0 && errno == EACCES) fd.Reset(sys::Open(to.c_str(), O_WRONLY | flags));
        if (fd.Get() < 0 && errno != EACCES && errno != ENOENT && errno != ELOOP) RaiseFromErrno();
        if (fd.Get() < 0 && errno != EACCES) return -2;  // gone or swapped meanwhile
    }
    const bool onFolder = fd.Get() < 0;
    if (onFolder) {
        // A folder this process may not read (or a file system without open folders) leaves
        // the first save unlocked, as saves were before they locked anything.
        fd.Reset(sys::Open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.Get() < 0) return -1;
    }
    if (!LockBy(fd.Get(), deadline)) RaiseInOutError(kSharingViolation);
    if (onFolder) {
        // A save that held the folder has put a table in place meanwhile: its lock is the next.
        struct stat now {};
        if (!regular && sys::Lstat(to.c_str(), now) == 0 && S_ISREG(now.st_mode)) return -2;
        return fd.Release();
    }
    // A save that held it has renamed its table over it meanwhile: the new one's lock is next.
    struct stat mine {};
    if (!StillNamed(fd.Get(), to, mine)) return -2;
    return fd.Release();
}

// Removes what saves that were stopped left beside the table: the temporary's stem followed by
// anything, in any letter case. Only a save that holds the lock makes such a file, and this
// one holds it now, so none of them is in use; one that may not be removed (another user's in
// a sticky folder) stays and is in nobody's way.
void RemoveLeftovers(const std::string& stem) {
    const auto slash = stem.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : stem.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    auto remove = [&](const std::string& name) {
        struct stat entry {};
        if (sys::Lstat((prefix + name).c_str(), entry) == 0 && !S_ISDIR(entry.st_mode))
            sys::Unlink((prefix + name).c_str());
    };
    DIR* dir = sys::OpenDir(FolderOf(stem).c_str());
    if (!dir) {
        // A folder that cannot be listed: only the old fixed name can be found.
        for (const std::string& name : {base, ResolveFileName(stem).substr(prefix.size())})
            remove(name);
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() >= base.size() && SameText(name.substr(0, base.size()), base))
            names.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) remove(name);
}

}  // namespace

void TextFile::RewriteTemporary(const std::string& target, const std::function<void()>& underLock) {
    CloseSilently();
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    int lock = -2;
    while (lock == -2) {
        if (std::chrono::steady_clock::now() >= deadline) RaiseInOutError(kSharingViolation);
        lock = LockReplaced(ResolveFileName(target), deadline);
    }
    Descriptor held(lock);
    RemoveLeftovers(name_);
    if (underLock) underLock();
    // A name of its own: nobody else's file of any name can stand in its way.
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    for (int tries = 0;; ++tries) {
        std::string path = name_ + ".";
        for (int i = 0; i < 6; ++i) path += kDigits[random() % (sizeof kDigits - 1)];
        const int fd =
            sys::Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST && tries < 100) continue;
            RaiseFromErrno();
        }
        path_ = path;
        temporary_ = true;
        lockFd_ = held.Release();
        Opened(fd, Mode::Output);
        return;
    }
}

void TextFile::CloseReplacing(const std::string& target) {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    if (!temporary_) RaiseInOutError(kFileNotOpenForOutput);
    std::string to;
    try {
        Flush();
        to = ResolveFileName(target);
        struct stat old {
        }, mine{};
        if (sys::Lstat(to.c_str(), old) == 0) {
            if (S_ISREG(old.st_mode)) {
                // Its owner can always read it back and save again: a table the next start
                // could not read would lose every score at the next save. Set-id and sticky
                // bits are not carried to a new file, as cp and install do not.
                const mode_t bits = (old.st_mode & 0777) | S_IRUSR | S_IWUSR;
                if (sys::Fstat(fd_, mine) != 0) RaiseFromErrno();
                if ((mine.st_mode & 07777) != bits && sys::Fchmod(fd_, bits) != 0) RaiseFromErrno();
                CopyAccessList(to);
            }
        } else if (errno != ENOENT) {
            RaiseFromErrno();
        }
        if (sys::Fsync(fd_) != 0) RaiseFromErrno();
        if (sys::Rename(path_.c_str(), to.c_str()) != 0) RaiseFromErrno();
    } catch (const Exception&) {
        Abandon();
        throw;
    }
    // The new file is in place: what follows cannot undo that, so it reports nothing.
    SyncDirectoryOf(to);
    Dropped();
}

void TextFile::CopyAccessList(const std::string& from) {
    // Who else may read and write the table, beyond its permission bits: set after the bits,
    // which it then gives their group class back.
    static constexpr const char* kAccessList = "system.posix_acl_access";
    std::vector<char> list(256);
    for (;;) {
        const ssize_t n = sys::GetXattr(from.c_str(), kAccessList, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno == ENODATA || errno == ENOTSUP) return;  // none, or none can be had here
        if (errno != ERANGE || list.size() > (1u << 20)) RaiseFromErrno();
        list.resize(list.size() * 4);
    }
    if (sys::SetXattr(fd_, kAccessList, list.data(), list.size()) != 0) RaiseFromErrno();
}

void TextFile::Abandon() {
    if (mode_ == Mode::Closed) return;
    // Removed while the lock is still held, so that no other save is using it.
    if (temporary_) sys::Unlink(path_.c_str());
    Dropped();
}

void TextFile::Dropped() {
    sys::Close(fd_);
    fd_ = -1;
    // The lock goes last, once the new table is in place or the temporary removed.
    if (lockFd_ >= 0) sys::Close(lockFd_);
    lockFd_ = -1;
    mode_ = Mode::Closed;
    temporary_ = false;
    out_.clear();
}

bool TextFile::Fill() {
    if (atEof_) return false;
    const std::size_t want =
        static_cast<std::size_t>(std::min<unsigned long long>(in_.size(), unread_));
    ssize_t n = want == 0 ? 0 : sys::Pread(fd_, in_.data(), want, static_cast<off_t>(offset_));
    if (n < 0) RaiseFromErrno();
    inPos_ = 0;
    inLen_ = static_cast<std::size_t>(n);
    offset_ += static_cast<unsigned long long>(n);
    unread_ -= static_cast<unsigned long long>(n);
    atEof_ = n == 0;
    return n > 0;
}

namespace {

// Where the text of a line stops in bytes: at a CR, a Ctrl-Z or the end of the bytes.
std::size_t LineStop(const char* bytes, std::size_t size) {
    const void* cr = std::memchr(bytes, '\r', size);
    const std::size_t atCr =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : size;
    const void* z = std::memchr(bytes, kCtrlZ, atCr);
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes) : atCr;
}

}  // namespace

unsigned long long TextFile::SkipHole() {
    // A sparse file's holes read as NUL bytes, which end no line; reading gigabytes of them
    // costs seconds of the system's time for nothing.
    const off_t data = sys::SeekData(fd_, static_cast<off_t>(offset_));
    unsigned long long hole;
    if (data >= 0) {
        hole = std::min(static_cast<unsigned long long>(data) - offset_, unread_);
    } else if (errno == ENXIO) {
        hole = unread_;  // holes up to the end
    } else {
        return 0;  // the file system cannot tell: read on
    }
    offset_ += hole;
    unread_ -= hole;
    return hole;
}

std::string TextFile::LongLine() {
    // The line goes on past the buffer. Its length is found first, so that it is read into
    // one string of exactly its size: growing a string as it comes would hold up to three
    // times the line at once, and a line can be as long as the file.
    const unsigned long long start = offset_ - (inLen_ - inPos_);
    unsigned long long length = inLen_ - inPos_;
    while (Fill()) {
        const std::size_t stop = LineStop(in_.data(), inLen_);
        length += stop;
        if (stop < inLen_) break;
        if (in_[0] == 0 && std::memcmp(in_.data(), in_.data() + 1, inLen_ - 1) == 0)
            length += SkipHole();
    }
    inPos_ = inLen_ = 0;
    if (length > std::string().max_size()) throw std::bad_alloc();
    std::string line(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = sys::Pread(fd_, line.data() + done, line.size() - done,
                               static_cast<off_t>(start + done));
        if (n < 0) RaiseFromErrno();
        if (n == 0) break;  // the file shrank meanwhile: what is there is the line
        done += static_cast<std::size_t>(n);
    }
    line.resize(done);
    // On from just after the line's text, where the scan left the end of the file or its stop.
    const unsigned long long end = start + done;
    unread_ += offset_ - end;
    offset_ = end;
    atEof_ = false;
    return line;
}

std::string TextFile::ReadLn() {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    if (mode_ != Mode::Input) RaiseInOutError(kFileNotOpenForInput);
    if (textEnded_) return {};
    if (inPos_ == inLen_ && !Fill()) {
        textEnded_ = true;
        return {};
    }
    std::string line;
    const std::size_t stop = inPos_ + LineStop(in_.data() + inPos_, inLen_ - inPos_);
    if (stop < inLen_) {
        line.assign(in_.data() + inPos_, stop - inPos_);
        inPos_ = stop;
    } else {
        line = LongLine();
        if (inPos_ == inLen_ && !Fill()) {
            textEnded_ = true;
            return line;
        }
        // The file changed under the two readings: the rest is the next line.
        if (in_[inPos_] != '\r' && in_[inPos_] != kCtrlZ) return line;
    }
    if (in_[inPos_] == kCtrlZ) {
        textEnded_ = true;
        return line;
    }
    ++inPos_;  // past the CR
    if (inPos_ == inLen_ && !Fill()) return line;
    if (in_[inPos_] == '\n') ++inPos_;
    return line;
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
        ssize_t n = sys::Write(fd_, out_.data() + done, out_.size() - done);
        if (n < 0) {
            // Drops the part already written, so that a later Flush does not repeat it: if 5000 of
            // 8192 bytes went out, 3192 remain.
            out_.erase(0, done);
            RaiseFromErrno();
        }
        done += static_cast<std::size_t>(n);
    }
    out_.clear();
}

void TextFile::Sync() {
    Flush();
    if (sys::Fsync(fd_) != 0) RaiseFromErrno();
}

// A failed flush is remembered rather than thrown at once, so that the descriptor is still closed.
// The first failure is the one reported; an error from the close counts only if the flush
// succeeded.
void TextFile::Close() {
    if (mode_ == Mode::Closed) RaiseInOutError(kFileNotOpen);
    if (temporary_) return Abandon();
    int code = 0;
    if (mode_ == Mode::Output) {
        try {
            Flush();
        } catch (const EInOutError& e) {
            code = e.ErrorCode();
        }
    }
    // close() reports late write failures on some file systems (NFS, quotas).
    if (sys::Close(fd_) != 0 && code == 0) code = InOutCodeFromErrno(errno);
    fd_ = -1;
    mode_ = Mode::Closed;
    out_.clear();
    if (code != 0) RaiseInOutError(code);
}

// Used by the destructor and before a new open, where a failure of the old file must not escape. A
// caller that needs to know whether its last text was written has to call Close itself.
void TextFile::CloseSilently() {
    if (mode_ == Mode::Closed) return;
    try {
        Close();
    } catch (const Exception&) {
    }
}

}  // namespace rtl
