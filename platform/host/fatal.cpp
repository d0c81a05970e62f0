#include "platform/host/fatal.h"

#include <SDL.h>
#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace host {

namespace {

// SDL may show the box from a child process of ours; it must not outlive us.
void KillChildren() {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self)
            kill(pid, SIGKILL);
    }
    closedir(proc);
}

// SDL turns SIGTERM and SIGINT into a quit event that no loop reads while the box waits. The
// program is ending anyway: they end it at once, box and all.
void EndOnSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Where a thread still takes them, they end the program as by default.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) return;
        KillChildren();
        _exit(128 + sig);
    }).detach();
}

}  // namespace

void ShowFatalError(const std::string& title, const std::string& text, bool displayOpened) {
    // Standard error names the program as a command does, whatever the box's title.
    std::fprintf(stderr, "vostrel: %s\n", text.c_str());
    std::fflush(stderr);
    // The box would need the display that just failed; SDL would only fork a child to find out.
    if (!displayOpened) return;
    EndOnSignals();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace host
