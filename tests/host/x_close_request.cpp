/*
 * Opens its own short-lived connection to the X server and posts a single client message asking
 * the given window to close.
 */
#include "tests/host/x_close_request.h"

#include <X11/Xlib.h>

bool SendCloseRequest(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &e);
    XCloseDisplay(display);  // flushes
    return true;
}
