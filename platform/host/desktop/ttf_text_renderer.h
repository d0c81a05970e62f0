#pragma once
// Text on SDL_ttf, with fonts found through fontconfig: the desktop's text renderer.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/text_renderer.h"

namespace host {

// The face chosen for a family and style.
struct FontFace {
    std::string file;
    int index = 0;                 // face within the file
    std::string family;            // the family of the chosen face
    bool syntheticBold = false;    // bold asked for, the face is not bold
    bool syntheticItalic = false;  // italic asked for, the face is upright
};

// Finds faces by family and style. The Windows families have fixed stand-ins (Liberation
// Sans for Arial and MS Sans Serif, Liberation Serif for Times New Roman, DejaVu when
// Liberation is missing), so the text looks the same wherever the game runs; any other family
// is used when installed, else a sans face.
class FontResolver {
  public:
    // The system's fonts: the stand-ins from the folders their packages use, anything else
    // through the system's fontconfig configuration, read when first needed.
    FontResolver();
    // Only the fonts in these folders, with no system configuration (tests).
    explicit FontResolver(const std::vector<std::string>& fontDirs);
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    // Throws rtl::Exception naming the family when no face at all can be found.
    FontFace Resolve(const std::string& family, bool bold, bool italic);

  private:
    struct Config;
    std::unique_ptr<Config> config_;
};

// Anti-aliased text at the font's pixel height as its em height. Opened fonts are kept per
// FontRequest; rendered masks are kept per (font, text) up to a byte budget, least recently
// used first out. The font engine and the font set-up are read on first use, so that a run
// that draws no text never reads them.
class TtfTextRenderer : public ui::TextRenderer {
  public:
    static constexpr std::size_t kDefaultCacheBytes = 4u << 20;

    TtfTextRenderer();
    explicit TtfTextRenderer(std::unique_ptr<FontResolver> fonts,
                             std::size_t maskCacheBytes = kDefaultCacheBytes);
    ~TtfTextRenderer() override;
    TtfTextRenderer(const TtfTextRenderer&) = delete;
    TtfTextRenderer& operator=(const TtfTextRenderer&) = delete;

    // Width of the text as Render draws it, and the font's line height (also for "").
    ui::Size Measure(const ui::FontRequest& font, const std::string& utf8) override;
    // A mask of Measure's size; empty text gives width 0 and no pixels. Throws
    // rtl::Exception when the font cannot be found or opened.
    ui::TextMask Render(const ui::FontRequest& font, const std::string& utf8) override;

    // Bytes the mask cache holds now (never above its budget).
    std::size_t CachedBytes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
