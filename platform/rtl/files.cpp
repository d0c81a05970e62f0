#include "platform/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/rtl/ascii.h"

namespace rtl {

namespace {

// The directory to look in and the prefix to put back before a resolved entry.
struct SplitName {
    std::string dir;
    std::string prefix;
    std::string base;
};

SplitName Split(const std::string& name) {
    auto slash = name.rfind('/');
    if (slash == std::string::npos) return {".", "", name};
    std::string prefix = name.substr(0, slash + 1);
    return {slash == 0 ? "/" : name.substr(0, slash), prefix, name.substr(slash + 1)};
}

}  // namespace

std::string ResolveFileName(const std::string& name) {
    SplitName parts = Split(name);
    if (parts.base.empty() || parts.base == "." || parts.base == "..") return name;
    DIR* dir = opendir(parts.dir.c_str());
    if (!dir) return name;
    std::string best;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName(entry->d_name);
        if (!SameText(entryName, parts.base)) continue;
        if (!found || entryName < best) {
            best = entryName;
            found = true;
        }
    }
    closedir(dir);
    return found ? parts.prefix + best : name;
}

bool DeleteFile(const std::string& name) { return unlink(ResolveFileName(name).c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return std::rename(ResolveFileName(oldName).c_str(), ResolveFileName(newName).c_str()) == 0;
}

bool SyncDirectoryOf(const std::string& name) {
    int fd = open(Split(name).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace rtl
