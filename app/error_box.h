#pragma once
// Reporting a failure that stops the game before its window exists.
#include <string>

namespace host {
class SdlHost;
}
namespace ui {
class TextRenderer;
}

// Writes text (UTF-8) to standard error after "vostrel: ", so that it is not lost where no
// display can show it; then, where the display opened (host), shows it in the game's own error
// box (its icon, the title, OK) in a small window of its own, and waits until the box is
// closed: by OK, Enter, Escape or the window manager. SIGTERM and SIGINT close it too.
void ShowStartupError(const std::string& title, const std::string& text, host::SdlHost* host,
                      ui::TextRenderer& renderer);
