#include "platform/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/rtl/ascii.h"
#include "platform/rtl/system.h"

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

// The spellings looked for when the directory cannot be listed: the name as given, all lower
// case, all upper case, and capitalised. The set is the same for every spelling of a name, so
// the program's own spellings ("Vostrel.qwe", "vostrel.qwe") still reach one file.
std::vector<std::string> Spellings(const std::string& base) {
    const std::string lower = AsciiLowerCase(base);
    std::string upper = base, capital = lower;
    for (char& c : upper) c = AsciiUpper(c);
    if (!capital.empty()) capital[0] = AsciiUpper(capital[0]);
    std::vector<std::string> names{base, lower, upper, capital};
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

std::string ResolveFileName(const std::string& name) {
    SplitName parts = Split(name);
    if (parts.base.empty() || parts.base == "." || parts.base == "..") return name;
    DIR* dir = sys::OpenDir(parts.dir.c_str());
    if (!dir) {
        // A directory that may be entered but not listed (write and search permission only):
        // the first spelling in byte order that is there, as a listing would give among them.
        for (const std::string& spelling : Spellings(parts.base)) {
            struct stat info {};
            if (sys::Lstat((parts.prefix + spelling).c_str(), info) == 0)
                return parts.prefix + spelling;
        }
        return name;
    }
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

bool DeleteFile(const std::string& name) { return sys::Unlink(ResolveFileName(name).c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return sys::Rename(ResolveFileName(oldName).c_str(), ResolveFileName(newName).c_str()) == 0;
}

bool SyncDirectoryOf(const std::string& name) {
    int fd = sys::Open(Split(name).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = sys::Fsync(fd) == 0;
    sys::Close(fd);
    return ok;
}

}  // namespace rtl
