// Any bytes as the high-score file. Loading may reject them with a conversion error only; a
// table that loads must save and read back unchanged, whatever its lines hold.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/rtl/convert.h"
#include "platform/rtl/exception.h"
#include "scores/highscores.h"

namespace {

std::string g_dir;

void RemoveDir() {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
}

const std::string& Dir() {
    if (g_dir.empty()) {
        // Memory-backed when possible: every save waits for the disk.
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/vostrel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        g_dir = pattern;
        std::atexit(RemoveDir);
    }
    return g_dir;
}

void WriteTableFile(const std::uint8_t* data, std::size_t size) {
    std::string path = Dir() + "/Vostrel.qwe";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

bool Same(const HighScoreTable& a, const HighScoreTable& b) {
    return a.HighScores == b.HighScores && a.Lines == b.Lines;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = rtl::TryStrToInt(text)) {
        if (rtl::StrToInt(rtl::IntToStr(*value)) != *value) __builtin_trap();
    }

    WriteTableFile(data, size);
    HighScoreTable table;
    try {
        LoadHighScores(table, Dir());
    } catch (const rtl::EConvertError&) {
        return 0;
    }
    SaveHighScores(table, Dir());
    HighScoreTable again;
    LoadHighScores(again, Dir());
    if (!Same(table, again)) __builtin_trap();
    return 0;
}
