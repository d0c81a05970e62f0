#pragma once
// The system calls behind the run-time library's files, in one place, so that a test can make
// any one of them fail as a full disk or a failing device would, without an outside tracer.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace rtl::sys {

enum class Call {
    Open,
    Create,  // an Open that may create the file
    Stat,
    Lstat,
    Fstat,
    Read,
    SeekData,
    Write,
    Fsync,
    Ftruncate,
    Fchmod,
    Flock,
    Close,
    Rename,
    Unlink,
    OpenDir,
    GetXattr,
    SetXattr,
};

const char* CallName(Call call);

// Asked before each call: a nonzero errno value makes the call fail with it. A failed close
// still gives up the descriptor, as close() does. An empty hook (the default) fails nothing.
using FaultHook = std::function<int(Call)>;
void SetFaultHook(FaultHook hook);

// Whether Fsync waits for the disk (the default). Off, it asks the hook and returns at once:
// for a program whose files are scratch files of a run (the scripted game's), where waiting
// for the disk costs more than the whole run and guards against nothing that matters.
void SetDurable(bool durable);

// As the calls of the same name; -1 (nullptr for OpenDir) with errno set on failure. EINTR is
// retried where a call can be interrupted. An Open with O_CREAT asks the hook as Call::Create.
int Open(const char* path, int flags, mode_t mode = 0);
int Stat(const char* path, struct stat& info);
int Lstat(const char* path, struct stat& info);
int Fstat(int fd, struct stat& info);
// A read at a given offset (the file's own position stays); asks the hook as Call::Read.
ssize_t Pread(int fd, void* buffer, size_t size, off_t offset);
// lseek(fd, offset, SEEK_DATA): where the next bytes that are not a hole begin (EINVAL where
// the system cannot tell).
off_t SeekData(int fd, off_t offset);
ssize_t Write(int fd, const void* buffer, size_t size);
int Fsync(int fd);
int Ftruncate(int fd, off_t size);
int Fchmod(int fd, mode_t mode);
int Flock(int fd, int operation);
int Close(int fd);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
DIR* OpenDir(const char* path);
// An extended attribute of a file by its name (not through a link) and of an open file; the
// browser's files have none (ENOTSUP).
ssize_t GetXattr(const char* path, const char* name, void* value, size_t size);
int SetXattr(int fd, const char* name, const void* value, size_t size);

}  // namespace rtl::sys
