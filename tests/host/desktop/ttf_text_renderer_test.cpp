/*
 * Checks how a requested font family becomes a font file, and how text is then measured and drawn
 * as a mask of alpha values. The resolver tests come first, because the renderer takes a resolver
 * and depends on its choice of file and on its flags for made-up styles. Temporary folders of
 * links limit which fonts can be found, so that fallbacks and failures can be provoked. The
 * renderer tests compare results with each other or with ranges instead of stored images, and very
 * small cache budgets force masks to be drawn again.
 */
#include "platform/host/desktop/ttf_text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/rtl/exception.h"

namespace {

namespace fs = std::filesystem;
using host::FontResolver;
using host::TtfTextRenderer;
using ui::FontRequest;

const char kLiberation[] = "/usr/share/fonts/truetype/liberation2";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu";

// A font folder holding only the named files, linked from where they are installed.
class FontDir {
  public:
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for several folders within one process. Links keep the original file names, which the tests
    // compare, so two files of the same name can't go into one folder.
    explicit FontDir(const std::vector<fs::path>& files) {
        path_ = fs::temp_directory_path() /
                ("host-fonts-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
        for (const fs::path& f : files) fs::create_symlink(f, path_ / f.filename());
    }
    // Removes the links and the folder; remove_all doesn't follow symbolic links, so the installed
    // fonts stay.
    ~FontDir() { fs::remove_all(path_); }
    std::string Path() const { return path_.string(); }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Family names match regardless of case, and an unknown family ends up with the sans font instead
// of failing. Bold and italic must come from real font files here, so neither synthetic flag may
// be set.
TEST(FontResolver, WindowsFamiliesGetTheirStandIns) {
    FontResolver fonts;
    struct Case {
        const char* family;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"Arial", false, false, "LiberationSans-Regular.ttf"},
        {"Arial", true, false, "LiberationSans-Bold.ttf"},
        {"MS Sans Serif", true, false, "LiberationSans-Bold.ttf"},
        {"ms sans serif", false, false, "LiberationSans-Regular.ttf"},
        {"Times New Roman", false, false, "LiberationSerif-Regular.ttf"},
        {"Times New Roman", true, true, "LiberationSerif-BoldItalic.ttf"},
        {"No Such Family 7", false, false, "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        const host::FontFace face = fonts.Resolve(c.family, c.bold, c.italic);
        EXPECT_EQ(fs::path(face.file).filename(), c.file) << c.family;
        EXPECT_FALSE(face.syntheticBold || face.syntheticItalic) << c.family;
    }
}

TEST(FontResolver, FallsBackToDejaVuWithoutLiberation) {
    if (!fs::exists(fs::path(kDejaVu) / "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu fonts";
    // Holds one sans and one serif font, so the test can see that a serif family keeps a serif
    // substitute. The resolved face names the font actually found, not the one asked for.
    FontDir dir({fs::path(kDejaVu) / "DejaVuSans.ttf", fs::path(kDejaVu) / "DejaVuSerif.ttf"});
    FontResolver fonts({dir.Path()});
    EXPECT_EQ(fonts.Resolve("MS Sans Serif", false, false).family, "DejaVu Sans");
    EXPECT_EQ(fonts.Resolve("Arial", false, false).family, "DejaVu Sans");
    EXPECT_EQ(fonts.Resolve("Times New Roman", false, false).family, "DejaVu Serif");
}

// With only the regular file present, a bold italic request still succeeds: it returns that file
// and sets both flags, which tell the renderer what it has to imitate.
TEST(FontResolver, MissingStylesAreMadeUp) {
    FontDir dir({fs::path(kLiberation) / "LiberationSans-Regular.ttf"});
    FontResolver fonts({dir.Path()});
    const host::FontFace face = fonts.Resolve("Arial", true, true);
    EXPECT_EQ(fs::path(face.file).filename(), "LiberationSans-Regular.ttf");
    EXPECT_TRUE(face.syntheticBold);
    EXPECT_TRUE(face.syntheticItalic);
}

TEST(FontResolver, NoFontAtAllNamesTheFamily) {
    FontDir empty({});
    FontResolver fonts({empty.Path()});
    // Caught by hand because the message is checked too; it must quote the family asked for, not a
    // substitute that was tried.
    try {
        fonts.Resolve("Times New Roman", false, false);
        FAIL() << "resolved a font from an empty folder";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "No font found for \"Times New Roman\"");
    }
    // Building a renderer without fonts is allowed. The failure comes with the first text, and the
    // resolver's exception passes through Render.
    TtfTextRenderer text(std::make_unique<FontResolver>(std::vector<std::string>{empty.Path()}));
    EXPECT_THROW(text.Render({"Arial", 11}, "x"), rtl::Exception);
}

struct TextCase {
    FontRequest font;
    std::string text;
};

// Field by field: an aggregate of strings built in braces made the optimiser warn of strings
// it could not see constructed.
TextCase Case(const char* family, int pixelHeight, bool bold, bool italic, const char* text) {
    TextCase c;
    c.font.family = family;
    c.font.pixelHeight = pixelHeight;
    c.font.bold = bold;
    c.font.italic = italic;
    c.text = text;
    return c;
}

// The requests cover plain and styled faces, several sizes, multi-byte UTF-8, letters that reach
// below the baseline and a lone space, which has a width but no ink.
std::vector<TextCase> TextCases() {
    const struct {
        const char* family;
        int pixelHeight;
        bool bold, italic;
        const char* text;
    } table[] = {
        {"Arial", 11, false, false, "Score:"},
        {"Arial", 11, true, false, "HighScore - Vostrel II"},
        {"MS Sans Serif", 16, true, false, "Score:"},
        {"MS Sans Serif", 19, true, false, "1234567890"},
        {"Times New Roman", 27, true, true, "Vostrel II"},
        {"Times New Roman", 27, true, true, "Game Over"},
        {"Arial", 11, false, false,
         "\xC3\x85ngstr\xC3\xB6m \xC3\x89t\xC3\xA9 \xE2\x82\xAC"},  // accents, euro
        {"Arial", 11, false, false, "jgpq|"},
        {"Arial", 11, false, false, " "},
    };
    std::vector<TextCase> cases;
    for (const auto& t : table) {
        cases.push_back(Case(t.family, t.pixelHeight, t.bold, t.italic, t.text));
    }
    return cases;
}

TEST(TtfTextRenderer, MeasureMatchesRender) {
    TtfTextRenderer text;
    for (const TextCase& c : TextCases()) {
        // Measuring comes first, before this text has been rendered, so the size can't be read
        // from a finished mask.
        const ui::Size size = text.Measure(c.font, c.text);
        const ui::TextMask mask = text.Render(c.font, c.text);
        EXPECT_EQ(size.w, mask.width) << c.font.family << " " << c.text;
        EXPECT_EQ(size.h, mask.height) << c.font.family << " " << c.text;
        // The mask holds one alpha value per pixel with no padding between rows. The cast widens
        // the product before it is computed.
        EXPECT_EQ(mask.alpha.size(), static_cast<std::size_t>(mask.width) * mask.height);
        // Measured again after rendering, from the cache.
        EXPECT_EQ(text.Measure(c.font, c.text).w, mask.width);
    }
}

// One font serves a face at every size and for every family that stands in for it; asked in
// turn, with no mask kept, each request still draws what a font of its own would.
TEST(TtfTextRenderer, AFaceSharedBySizesAndFamiliesDrawsEachRequestAsAFontOfItsOwn) {
    // With a budget of 1 byte no real mask fits in the cache, so each Render has to draw again
    // with the shared font.
    TtfTextRenderer shared(std::make_unique<FontResolver>(), 1);
    std::vector<TextCase> cases = TextCases();
    // Same size and text as two Arial rows, under a family that resolves to the same Liberation
    // Sans files.
    cases.push_back(Case("MS Sans Serif", 11, false, false, "Score:"));
    cases.push_back(Case("MS Sans Serif", 11, true, false, "HighScore - Vostrel II"));
    // The second round returns to the first request after all the others have used the font, so a
    // size or style left over from an earlier request would show.
    for (int round = 0; round < 2; ++round) {
        for (const TextCase& c : cases) {
            TtfTextRenderer alone;
            const ui::TextMask want = alone.Render(c.font, c.text);
            const ui::TextMask got = shared.Render(c.font, c.text);
            EXPECT_EQ(got.width, want.width) << c.font.family << " " << c.font.pixelHeight;
            EXPECT_EQ(got.height, want.height) << c.font.family << " " << c.font.pixelHeight;
            EXPECT_EQ(got.alpha, want.alpha) << c.font.family << " " << c.font.pixelHeight;
            EXPECT_EQ(shared.Measure(c.font, c.text).w, want.width);
        }
    }
}

TEST(TtfTextRenderer, MeasureMatchesRenderWithMadeUpStyles) {
    FontDir dir({fs::path(kLiberation) / "LiberationSans-Regular.ttf"});
    TtfTextRenderer text(std::make_unique<FontResolver>(std::vector<std::string>{dir.Path()}));
    const FontRequest font{"Arial", 19, true, true};
    const ui::TextMask mask = text.Render(font, "Vostrel II");
    EXPECT_EQ(text.Measure(font, "Vostrel II").w, mask.width);
    // The imitated styles take extra room, and Measure has to count it; otherwise text placed by
    // its measured width would be cut off or overlap.
    EXPECT_GT(mask.width, text.Measure({"Arial", 19}, "Vostrel II").w);
}

// The requested pixel height is a lower bound for the line: 11 may give 11 to 14, and 27 may give
// 27 to 33. The height depends on the font alone, so empty text and text with descenders are as
// tall as any other. Widths should grow by about 27 / 11 = 2.45, and asking for more than 2 leaves
// room for rounding.
TEST(TtfTextRenderer, HeightIsTheEmAndLinesAreTheFontsHeight) {
    TtfTextRenderer text;
    const int small = text.Measure({"Arial", 11}, "Score:").h;
    const int large = text.Measure({"Arial", 27}, "Score:").h;
    EXPECT_GE(small, 11);
    EXPECT_LE(small, 14);
    EXPECT_GE(large, 27);
    EXPECT_LE(large, 33);
    EXPECT_EQ(text.Measure({"Arial", 11}, "").h, small);
    EXPECT_EQ(text.Measure({"Arial", 11}, "").w, 0);
    EXPECT_EQ(text.Measure({"Arial", 11}, "jgpq|").h, small);
    EXPECT_GT(text.Measure({"Arial", 27}, "Score:").w, 2 * text.Measure({"Arial", 11}, "Score:").w);
}

TEST(TtfTextRenderer, RendersAntiAliasedInk) {
    TtfTextRenderer text;
    const ui::TextMask mask = text.Render({"Times New Roman", 27, true, true}, "Vostrel II");
    // Counts solid and partly covered pixels separately. A mask of only 0 and 255 would fail the
    // second check, and one that is merely faint would fail the first.
    const auto full = std::count(mask.alpha.begin(), mask.alpha.end(), 255);
    const auto partial = std::count_if(mask.alpha.begin(), mask.alpha.end(),
                                       [](std::uint8_t a) { return a > 0 && a < 255; });
    EXPECT_GT(full, 50);
    EXPECT_GT(partial, 50);

    // Empty text is valid input: it keeps the full line height at width 0, so the mask has no
    // pixels.
    const ui::TextMask empty = text.Render({"Arial", 11}, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, text.Measure({"Arial", 11}, "x").h);
    EXPECT_TRUE(empty.alpha.empty());
}

TEST(TtfTextRenderer, CacheStaysWithinItsBudgetAndGivesTheSameMasks) {
    // Shared among 200 texts this would leave 30 bytes each, far too little for a mask of this
    // size, so older ones have to make way.
    const std::size_t budget = 6000;
    TtfTextRenderer text(std::make_unique<FontResolver>(), budget);
    const FontRequest font{"Arial", 16};
    const ui::TextMask first = text.Render(font, "Score: 0");
    for (int i = 0; i < 200; ++i) {
        text.Render(font, "Score: " + std::to_string(i * 37));
        EXPECT_LE(text.CachedBytes(), budget);
    }
    // By now the first mask may have been dropped, and drawing it again must give identical
    // pixels.
    const ui::TextMask again = text.Render(font, "Score: 0");
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.alpha, first.alpha);
    // Shows that the limit wasn't kept simply by storing nothing.
    EXPECT_GT(text.CachedBytes(), 0u);

    // A mask bigger than the whole budget is drawn but not kept.
    TtfTextRenderer tiny(std::make_unique<FontResolver>(), 64);
    EXPECT_GT(tiny.Render(font, "Score: 0").width, 0);
    EXPECT_EQ(tiny.CachedBytes(), 0u);
}

}  // namespace
