/*
 * Forwards file operations to the operating system, first giving an installable hook the chance to
 * make each one fail. A wrapper asks the hook with its call kind; a nonzero answer becomes errno
 * and the failure value, and apart from Close the system is then not called. Otherwise the real
 * call runs, in a loop for those that a signal may interrupt. The hook and the durability flag are
 * shared by the whole process, so a change affects all later calls.
 */
#include "platform/rtl/system.h"

#include <fcntl.h>
#include <sys/file.h>
#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace rtl::sys {

namespace {

bool durable = true;

// Held in a function so that the hook is constructed on first use, even if that comes during
// another file's static initialisation.
FaultHook& Hook() {
    static FaultHook hook;
    return hook;
}

// The injected errno for this call, or 0.
int Fault(Call call) {
    const FaultHook& hook = Hook();
    return hook ? hook(call) : 0;
}

// Repeats f while it fails with EINTR. The hook is asked outside this loop, so an injected EINTR
// reaches the caller instead of being retried.
template <typename F>
auto Retrying(F&& f) {
    for (;;) {
        auto result = f();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace

const char* CallName(Call call) {
    switch (call) {
        case Call::Open:
            return "open";
        case Call::Create:
            return "open (O_CREAT)";
        case Call::Stat:
            return "stat";
        case Call::Lstat:
            return "lstat";
        case Call::Fstat:
            return "fstat";
        case Call::Read:
            return "read";
        case Call::SeekData:
            return "lseek";
        case Call::Write:
            return "write";
        case Call::Fsync:
            return "fsync";
        case Call::Ftruncate:
            return "ftruncate";
        case Call::Fchmod:
            return "fchmod";
        case Call::Flock:
            return "flock";
        case Call::Close:
            return "close";
        case Call::Rename:
            return "rename";
        case Call::Unlink:
            return "unlink";
        case Call::OpenDir:
            return "opendir";
        case Call::GetXattr:
            return "lgetxattr";
        case Call::SetXattr:
            return "fsetxattr";
    }
    return "?";
}

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

void SetDurable(bool on) { durable = on; }

// Returns from the enclosing function, so it must stand before the real call.
#define VOSTREL_FAULT(call, failed) \
    if (int err = Fault(call)) {    \
        errno = err;                \
        return failed;              \
    }

int Open(const char* path, int flags, mode_t mode) {
    // The flags alone decide the kind: O_WRONLY | O_CREAT asks as Create even if the file already
    // exists.
    VOSTREL_FAULT((flags & O_CREAT) ? Call::Create : Call::Open, -1);
    return Retrying([&] { return ::open(path, flags, mode); });
}

int Stat(const char* path, struct stat& info) {
    VOSTREL_FAULT(Call::Stat, -1);
    return ::stat(path, &info);
}

int Lstat(const char* path, struct stat& info) {
    VOSTREL_FAULT(Call::Lstat, -1);
    return ::lstat(path, &info);
}

int Fstat(int fd, struct stat& info) {
    VOSTREL_FAULT(Call::Fstat, -1);
    return ::fstat(fd, &info);
}

ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) {
    VOSTREL_FAULT(Call::Read, -1);
    return Retrying([&] { return ::pread(fd, buffer, size, offset); });
}

off_t SeekData(int fd, off_t offset) {
    VOSTREL_FAULT(Call::SeekData, -1);
#ifdef SEEK_DATA
    // This moves the descriptor's own position, which Pread neither uses nor changes. ENXIO means
    // no data follows offset.
    return ::lseek(fd, offset, SEEK_DATA);
#else
    errno = EINVAL;  // the browser's files know no holes
    return -1;
#endif
}

ssize_t Write(int fd, const void* buffer, size_t size) {
    VOSTREL_FAULT(Call::Write, -1);
    // A short count is returned as it is; the caller must loop for the rest, as TextFile::Flush
    // does.
    return Retrying([&] { return ::write(fd, buffer, size); });
}

int Fsync(int fd) {
    VOSTREL_FAULT(Call::Fsync, -1);
    // Tested after the hook, so an injected fsync failure still shows with durability off.
    if (!durable) return 0;
    return Retrying([&] { return ::fsync(fd); });
}

int Ftruncate(int fd, off_t size) {
    VOSTREL_FAULT(Call::Ftruncate, -1);
    return Retrying([&] { return ::ftruncate(fd, size); });
}

int Fchmod(int fd, mode_t mode) {
    VOSTREL_FAULT(Call::Fchmod, -1);
    return ::fchmod(fd, mode);
}

int Flock(int fd, int operation) {
    VOSTREL_FAULT(Call::Flock, -1);
    // With LOCK_NB a held lock gives EWOULDBLOCK, which is not retried here; LockBy does the
    // waiting.
    return Retrying([&] { return ::flock(fd, operation); });
}

int Close(int fd) {
    int err = Fault(Call::Close);
    int result = ::close(fd);  // the descriptor is gone either way; never retried
    if (err) {
        // Set after the real close, which could overwrite errno.
        errno = err;
        return -1;
    }
    return result;
}

int Rename(const char* from, const char* to) {
    VOSTREL_FAULT(Call::Rename, -1);
    return std::rename(from, to);
}

int Unlink(const char* path) {
    VOSTREL_FAULT(Call::Unlink, -1);
    return ::unlink(path);
}

DIR* OpenDir(const char* path) {
    VOSTREL_FAULT(Call::OpenDir, nullptr);
    return ::opendir(path);
}

ssize_t GetXattr(const char* path, const char* name, void* value, size_t size) {
    VOSTREL_FAULT(Call::GetXattr, -1);
#ifdef __EMSCRIPTEN__
    errno = ENOTSUP;
    return -1;
#else
    return ::lgetxattr(path, name, value, size);
#endif
}

int SetXattr(int fd, const char* name, const void* value, size_t size) {
    VOSTREL_FAULT(Call::SetXattr, -1);
#ifdef __EMSCRIPTEN__
    errno = ENOTSUP;
    return -1;
#else
    // Flags of 0 create the attribute or replace an existing one.
    return ::fsetxattr(fd, name, value, size, 0);
#endif
}

#undef VOSTREL_FAULT

}  // namespace rtl::sys
