#pragma once
// The parts of the desktop host that talk to X itself. They are built where X is; a build
// without X (VOSTREL_X11=OFF) has their stand-ins (stand_ins.cpp), which find no X window.
// X's own types stay in their sources.
#include <chrono>
#include <memory>

struct SDL_Window;

namespace host {

class EventWait;
class FrameOut;
class XConnection;

// The X connection under the window; null when it is not an X window.
std::shared_ptr<XConnection> XConnectionOf(SDL_Window* window);

// Sleeps on the connection itself, to the microsecond of the due time, and lets SDL read X
// only when X sent something (SDL's own wait reads X three or four times over for every wait,
// a dozen reads that find nothing, about 70 times a second in a game). While text is typed it
// leaves the wait to SDL.
std::unique_ptr<EventWait> XEventWaitOn(std::shared_ptr<XConnection> x,
                                        std::chrono::steady_clock::time_point start);

// Frames handed to the X server: through memory shared with a local server, else inside the
// requests. Null when the window's pixels are not 32-bit 0x00RRGGBB.
std::unique_ptr<FrameOut> XFrameOutOn(std::shared_ptr<XConnection> x);

}  // namespace host
