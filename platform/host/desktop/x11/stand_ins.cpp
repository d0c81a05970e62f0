// The X parts' stand-ins, for a build without X (VOSTREL_X11=OFF): no window is an X window, so
// the desktop host waits in SDL, draws through SDL's surface and asks SDL for the work area.
// Each is defined by its qualified name, which only compiles while it matches its declaration.
#include "platform/host/desktop/event_wait.h"
#include "platform/host/desktop/frame_out.h"
#include "platform/host/desktop/x11/keys.h"
#include "platform/host/desktop/x11/parts.h"
#include "platform/host/desktop/x11/wm.h"

std::shared_ptr<host::XConnection> host::XConnectionOf(SDL_Window*) { return nullptr; }

std::unique_ptr<host::EventWait> host::XEventWaitOn(std::shared_ptr<XConnection>,
                                                    std::chrono::steady_clock::time_point) {
    return nullptr;
}

std::unique_ptr<host::FrameOut> host::XFrameOutOn(std::shared_ptr<XConnection>) { return nullptr; }

bool host::CanBeMaximizedByWindowManager(SDL_Window*) { return true; }
std::optional<ui::Rect> host::WorkAreaOnX(SDL_Window*) { return std::nullopt; }
bool host::MaximizedOnX(SDL_Window*) { return false; }
bool host::MoveAndSizeOnX(SDL_Window*, const ui::Rect&) { return false; }
bool host::SizeForManagerToPlaceOnX(SDL_Window*, const ui::Size&) { return false; }
bool host::ActivateOnX(SDL_Window*) { return false; }
void host::OnLostXDisplay(void (*)(const char*)) {}

void host::WatchXKeyPresses() {}
std::optional<std::string> host::XKeyPressText(const SDL_Event&) { return std::nullopt; }
