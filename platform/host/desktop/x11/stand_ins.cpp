// The X parts' stand-ins, for a build without X (VOSTREL_X11=OFF): no window is an X window, so
// the desktop host waits in SDL, draws through SDL's surface and asks SDL for the work area.
#include "platform/host/desktop/event_wait.h"
#include "platform/host/desktop/frame_out.h"
#include "platform/host/desktop/x11/keys.h"
#include "platform/host/desktop/x11/parts.h"
#include "platform/host/desktop/x11/wm.h"

namespace host {

std::shared_ptr<XConnection> XConnectionOf(SDL_Window*) { return nullptr; }

std::unique_ptr<EventWait> XEventWaitOn(std::shared_ptr<XConnection>,
                                        std::chrono::steady_clock::time_point) {
    return nullptr;
}

std::unique_ptr<FrameOut> XFrameOutOn(std::shared_ptr<XConnection>) { return nullptr; }

bool CanBeMaximizedByWindowManager(SDL_Window*) { return true; }
std::optional<ui::Rect> WorkAreaOnX(SDL_Window*) { return std::nullopt; }
bool MaximizedOnX(SDL_Window*) { return false; }
bool MoveAndSizeOnX(SDL_Window*, const ui::Rect&) { return false; }
bool SizeForManagerToPlaceOnX(SDL_Window*, const ui::Size&) { return false; }
bool ActivateOnX(SDL_Window*) { return false; }
void OnLostXDisplay(void (*)(const char*)) {}

void WatchXKeyPresses() {}
std::optional<std::string> XKeyPressText(const SDL_Event&) { return std::nullopt; }

}  // namespace host
