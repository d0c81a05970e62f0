#pragma once
// What a window manager sends when its close button is pressed, sent by hand (Xlib's names
// clash with the test framework's, so they stay in their own file).

// Sends WM_DELETE_WINDOW to the X window; returns false when no display can be opened.
bool SendCloseRequest(unsigned long window);
