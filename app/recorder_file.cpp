#include "app/recorder_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "platform/rtl/files.h"
#include "scores/highscores.h"

namespace {

std::string Reason() { return std::strerror(errno); }

std::string DirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The high-score table of the folder the game plays in, or its save's temporary, under any
// name: a recording there would cost the table.
bool IsTheTable(const std::string& path, const struct stat* info) {
    if (IsHighScoreFileName(BaseOf(path))) return true;
    if (!info) return false;
    for (const char* name : {kHighScoreFile, kHighScoreTempFile}) {
        struct stat table {};
        if (stat(rtl::ResolveFileName(name).c_str(), &table) == 0 && SameFile(table, *info))
            return true;
    }
    return false;
}

bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A hidden name of its own beside the recording's.
std::string SideName(const std::string& path, unsigned random) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", random);
    return DirOf(path) + "/." + BaseOf(path) + suffix;
}

// Another game holds the lock: it records into that file.
constexpr const char* kBusy = "another game is recording into it";

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::string& path,
                                                   const std::string& header, std::string& error) {
    auto refuse = [&](std::string why) {
        error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<RecordingFile> file(new RecordingFile());
    file->path_ = path;
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return refuse(Reason());
    if (IsTheTable(path, exists ? &info : nullptr))
        return refuse("that is the game's high-score table");
    if (exists && S_ISDIR(info.st_mode)) return refuse(std::strerror(EISDIR));

    if (exists && !S_ISREG(info.st_mode)) {
        // Written where it is. Never waiting in open: a FIFO without a reader says so at once.
        file->fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file->fd_ < 0) {
            if (errno == ENXIO && S_ISFIFO(info.st_mode)) return refuse("no program reads from it");
            return refuse(Reason());
        }
        fcntl(file->fd_, F_SETFL, fcntl(file->fd_, F_GETFL) & ~O_NONBLOCK);
        if (S_ISFIFO(info.st_mode) && flock(file->fd_, LOCK_EX | LOCK_NB) != 0)
            return refuse(kBusy);
        if (!WriteAll(file->fd_, header)) return refuse(Reason());
        return file;
    }

    // The file it replaces stays locked until then, so that a second game is refused.
    struct stat named {};
    if (lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        file->oldFd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file->oldFd_ < 0)
            file->oldFd_ = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file->oldFd_ >= 0 && flock(file->oldFd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return refuse(kBusy);
        }
    }
    const std::string dir = DirOf(path);
    const mode_t mode = file->oldFd_ >= 0 ? (named.st_mode & 0777) : 0666;
    file->fd_ = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    file->unnamed_ = file->fd_ >= 0;
    if (file->fd_ < 0 && (errno == EACCES || errno == EPERM) && file->oldFd_ >= 0) {
        // A folder that takes no new file, with a file there that may be written: that file
        // is emptied and begun only once the window is open.
        file->fd_ = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file->fd_ < 0) return refuse(Reason());
        fcntl(file->fd_, F_SETFL, fcntl(file->fd_, F_GETFL) & ~O_NONBLOCK);
        file->inPlace_ = header;
        file->pending_ = true;
        return file;
    }
    if (file->fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return refuse(Reason());
    if (!file->unnamed_) {
        // A file system without unnamed files: a name of its own beside the file.
        std::random_device random;
        for (int tries = 0; file->fd_ < 0; ++tries) {
            file->tempName_ = SideName(path, random());
            file->fd_ = open(file->tempName_.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (file->fd_ < 0 && (errno != EEXIST || tries == 100)) {
                file->tempName_.clear();
                return refuse(Reason());
            }
        }
    }
    file->pending_ = true;
    // The lock goes with the file to its name.
    flock(file->fd_, LOCK_EX | LOCK_NB);
    if (file->oldFd_ >= 0) fchmod(file->fd_, mode);  // its own bits, whatever the umask
    if (!WriteAll(file->fd_, header)) return refuse(Reason());
    return file;
}

bool RecordingFile::Commit(std::string& error) {
    if (!pending_) return true;
    if (inPlace_) {
        pending_ = false;
        if (ftruncate(fd_, 0) != 0 || !WriteAll(fd_, *inPlace_)) {
            error = Reason();
            return false;
        }
        return true;
    }
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        // Linked straight to a name not taken; otherwise to a name of its own beside it, then
        // renamed over it.
        if (oldFd_ < 0 &&
            linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            pending_ = false;
            return true;
        }
        std::random_device random;
        for (int tries = 0; tempName_.empty(); ++tries) {
            const std::string name = SideName(path_, random());
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempName_ = name;
            } else if (errno != EEXIST || tries == 100) {
                error = Reason();
                return false;
            }
        }
    }
    if (oldFd_ < 0) {
        // The name was free at the start: a game that started meanwhile may hold it now.
        const int other = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (other >= 0) {
            const bool busy = flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            close(other);
            if (busy) {
                error = kBusy;
                return false;
            }
        }
    }
    if (rename(tempName_.c_str(), path_.c_str()) != 0) {
        error = Reason();
        return false;
    }
    tempName_.clear();
    pending_ = false;
    if (oldFd_ >= 0) close(oldFd_);
    oldFd_ = -1;
    return true;
}

RecordingFile::~RecordingFile() {
    if (!tempName_.empty()) unlink(tempName_.c_str());
    if (fd_ >= 0) close(fd_);
    if (oldFd_ >= 0) close(oldFd_);
}
