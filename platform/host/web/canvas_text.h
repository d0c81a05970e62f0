#pragma once
// Text drawn by the browser's canvas, in the Liberation faces the page ships as web fonts:
// the same stand-ins for the Windows families as the desktop's text, so captions look alike.
#include <string>
#include <unordered_map>

#include "platform/ui/text_renderer.h"

namespace host {

// The CSS font for a request: Arial and MS Sans Serif in Liberation Sans, Times New Roman in
// Liberation Serif, any other family as itself before Liberation Sans; the pixel height is
// the em height.
std::string CssFont(const ui::FontRequest& font);

class CanvasTextRenderer : public ui::TextRenderer {
  public:
    // The width of the text's advances (0 for "") and the face's line height.
    ui::Size Measure(const ui::FontRequest& font, const std::string& utf8) override;
    // White text on nothing, the baseline at the face's ascent; Measure's size.
    ui::TextMask Render(const ui::FontRequest& font, const std::string& utf8) override;

  private:
    struct Entry {
        ui::Size size;
        bool rendered = false;
        ui::TextMask mask;
    };
    Entry& Find(const ui::FontRequest& font, const std::string& utf8);

    // The game writes a few dozen captions over and over; the cache is dropped whole when a
    // long game has filled it with scores.
    static constexpr std::size_t kMostEntries = 4096;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace host
