#pragma once
// The seam for drawing text. The desktop draws it with SDL_ttf (platform/host); another
// platform brings its own. Text crosses it as UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// Rendered text: an 8-bit coverage mask.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

struct FontRequest {
    std::string family;  // e.g. "Arial", "MS Sans Serif", "Times New Roman"
    int pixelHeight = 11;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontRequest&) const = default;
};

// Turns text into pixels. The real window and the headless game use the same one, so that
// screenshots of the headless game match the real window.
class TextRenderer {
  public:
    virtual ~TextRenderer() = default;
    // Width and line height of text (UTF-8) in the font.
    virtual Size Measure(const FontRequest& font, const std::string& utf8) = 0;
    virtual TextMask Render(const FontRequest& font, const std::string& utf8) = 0;
};

}  // namespace ui
