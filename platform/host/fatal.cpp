#include "platform/host/fatal.h"

#include <SDL.h>
#include <dirent.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/host/x11_wm.h"
// Xlib after the platform's headers: its macros would clash with their names.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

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

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
// The top-level window of that name, once it shows.
Window ShownWindowNamed(Display* display, const std::string& name) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], netName, 0, 64, False, utf8, &type, &format,
                               &n, &after, &data) == Success &&
            data && format == 8 && std::string(reinterpret_cast<char*>(data), n) == name)
            found = children[i];
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

#endif

// Without a window manager nobody gives SDL's box the keyboard, and Enter or Escape would go
// to whatever lies under the pointer: a helper process gives it to the box once it shows.
// A process of its own, because SDL forks to show the box, and a thread of ours inside Xlib
// at that moment could leave the box's process locked. Returns the helper, or 0.
pid_t GiveTheBoxTheKeyboard(const std::string& title) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return 0;
    const pid_t helper = fork();
    if (helper != 0) return helper > 0 ? helper : 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) _exit(0);
    if (!WindowManagerRunsOn(display)) {
        for (int tries = 0; tries < 250; ++tries) {
            if (const Window box = ShownWindowNamed(display, title)) {
                XSetInputFocus(display, box, RevertToPointerRoot, CurrentTime);
                XSync(display, False);
                break;
            }
            usleep(20000);
        }
    }
    XCloseDisplay(display);
    _exit(0);
#else
    (void)title;
    return 0;
#endif
}

}  // namespace

void ShowFatalError(const std::string& title, const std::string& text, bool displayOpened) {
    // Standard error names the program as a command does, whatever the box's title.
    std::fprintf(stderr, "vostrel: %s\n", text.c_str());
    std::fflush(stderr);
    // The box would need the display that just failed; SDL would only fork a child to find out.
    if (!displayOpened) return;
    EndOnSignals();
    const pid_t helper = GiveTheBoxTheKeyboard(title);
    // Its one button answers Enter and Escape alike.
    SDL_MessageBoxButtonData ok{};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.text = "OK";
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = 1;
    box.buttons = &ok;
    int pressed = 0;
    SDL_ShowMessageBox(&box, &pressed);
    if (helper) {
        kill(helper, SIGKILL);
        waitpid(helper, nullptr, 0);
    }
}

}  // namespace host
