/*
 * Measures and draws text through the page's canvas functions and remembers the results. Measure
 * and Render both go through Find, which looks up the CSS font and the text together and asks the
 * page only about a pair it does not hold. A new entry has its size alone; the first Render adds
 * the pixels.
 */
#include "platform/host/web/canvas_text.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>

namespace host {

namespace {

// HEAP32 counts in 4-byte steps, hence the byte address shifted right by 2.
EM_JS(void, PageMeasureText, (const char* css, const char* text, int* size), {
    const m = Module.page.measureText(UTF8ToString(css), UTF8ToString(text));
    HEAP32[size >> 2] = m[0];
    HEAP32[(size >> 2) + 1] = m[1];
});
EM_JS(void, PageRenderText, (const char* css, const char* text, unsigned char* alpha, int w, int h),
      { Module.page.renderText(UTF8ToString(css), UTF8ToString(text), alpha, w, h); });

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

std::string CssFont(const ui::FontRequest& font) {
    const std::string f = Lower(font.family);
    std::string families;
    if (f == "arial" || f == "helvetica" || f == "ms sans serif" || f == "microsoft sans serif" ||
        f == "ms shell dlg") {
        families = "\"Liberation Sans\", sans-serif";
    } else if (f == "times new roman" || f == "times" || f == "ms serif") {
        families = "\"Liberation Serif\", serif";
    } else {
        std::string quoted;
        // A quote or backslash would end or escape the quoted CSS name, so both are dropped.
        for (char c : font.family)
            if (c != '"' && c != '\\') quoted += c;
        families = "\"" + quoted + "\", \"Liberation Sans\", sans-serif";
    }
    std::string css;
    if (font.italic) css += "italic ";
    if (font.bold) css += "bold ";
    // Bold Arial at height 16 gives: bold 16px "Liberation Sans", sans-serif. A height of 0 or
    // less becomes 1px.
    return css + std::to_string(std::max(1, font.pixelHeight)) + "px " + families;
}

CanvasTextRenderer::Entry& CanvasTextRenderer::Find(const ui::FontRequest& font,
                                                    const std::string& utf8) {
    std::string key = CssFont(font);
    // The zero byte marks where the font ends and the text begins.
    key += '\0';
    key += utf8;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // Cleared before the insert, so the new entry stays. References from earlier Find calls end
    // here: use one before calling Find again.
    if (cache_.size() >= kMostEntries) cache_.clear();
    Entry entry;
    int size[2] = {0, 0};
    PageMeasureText(CssFont(font).c_str(), utf8.c_str(), size);
    entry.size = {size[0], size[1]};
    return cache_.emplace(std::move(key), std::move(entry)).first->second;
}

ui::Size CanvasTextRenderer::Measure(const ui::FontRequest& font, const std::string& utf8) {
    return Find(font, utf8).size;
}

ui::TextMask CanvasTextRenderer::Render(const ui::FontRequest& font, const std::string& utf8) {
    Entry& e = Find(font, utf8);
    if (!e.rendered) {
        e.rendered = true;
        e.mask.width = e.size.w;
        e.mask.height = e.size.h;
        e.mask.alpha.assign(static_cast<std::size_t>(e.size.w) * std::max(e.size.h, 0), 0);
        if (e.size.w > 0 && e.size.h > 0)
            PageRenderText(CssFont(font).c_str(), utf8.c_str(), e.mask.alpha.data(), e.size.w,
                           e.size.h);
    }
    return e.mask;
}

}  // namespace host
