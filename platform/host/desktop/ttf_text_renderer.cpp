#include "platform/host/desktop/ttf_text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/rtl/ascii.h"
#include "platform/rtl/exception.h"

namespace host {

namespace {

// Families to try, best first; the last is a generic name that takes whatever face
// fontconfig offers for it.
std::vector<std::string> Candidates(const std::string& family) {
    const std::string f = rtl::AsciiLowerCase(family);
    if (f == "arial" || f == "helvetica" || f == "ms sans serif" || f == "microsoft sans serif" ||
        f == "ms shell dlg")
        return {"Liberation Sans", "DejaVu Sans", "sans-serif"};
    if (f == "times new roman" || f == "times" || f == "ms serif")
        return {"Liberation Serif", "DejaVu Serif", "serif"};
    if (f == "courier new" || f == "courier")
        return {"Liberation Mono", "DejaVu Sans Mono", "monospace"};
    return {family, "Liberation Sans", "DejaVu Sans", "sans-serif"};
}

bool HasFamily(FcPattern* match, const std::string& family) {
    const std::string want = rtl::AsciiLowerCase(family);
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (rtl::AsciiLowerCase(reinterpret_cast<const char*>(value)) == want) return true;
    return false;
}

// SDL_ttf takes C strings; a NUL byte would end the text there. It is drawn as the
// replacement character instead, so that nothing after it goes missing.
std::string WithoutNul(const std::string& utf8) {
    if (utf8.find('\0') == std::string::npos) return utf8;
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

// The stand-ins' files where Debian's font packages install them (the newer package first, as
// fontconfig prefers it): reading fontconfig's configuration takes longer than the rest of
// the start-up, and the stand-ins are all the game's own text asks for.
std::optional<FontFace> KnownFace(const std::string& family, bool bold, bool italic) {
    static const char* const kDirs[] = {"/usr/share/fonts/truetype/liberation2/",
                                        "/usr/share/fonts/truetype/liberation/"};
    std::string stem;
    if (family == "Liberation Sans") stem = "LiberationSans-";
    if (family == "Liberation Serif") stem = "LiberationSerif-";
    if (family == "Liberation Mono") stem = "LiberationMono-";
    if (stem.empty()) return std::nullopt;
    stem += bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    stem += ".ttf";
    for (const char* dir : kDirs) {
        std::string file = dir + stem;
        if (access(file.c_str(), R_OK) == 0) return FontFace{file, 0, family, false, false};
    }
    return std::nullopt;
}

}  // namespace

struct FontResolver::Config {
    FcConfig* config = nullptr;
    bool system = false;  // the system's configuration, read on first need
    ~Config() {
        if (config) FcConfigDestroy(config);
    }
};

FontResolver::FontResolver() : config_(std::make_unique<Config>()) { config_->system = true; }

FontResolver::FontResolver(const std::vector<std::string>& fontDirs)
    : config_(std::make_unique<Config>()) {
    config_->config = FcConfigCreate();
    if (!config_->config) throw rtl::Exception("Cannot create a font configuration");
    // The user's cache folder, as the system configuration has it; without one fontconfig
    // complains on every build.
    static const char kCache[] =
        "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(config_->config, reinterpret_cast<const FcChar8*>(kCache),
                                   FcFalse);
    for (const std::string& dir : fontDirs)
        FcConfigAppFontAddDir(config_->config, reinterpret_cast<const FcChar8*>(dir.c_str()));
    FcConfigBuildFonts(config_->config);
}

FontResolver::~FontResolver() = default;

FontFace FontResolver::Resolve(const std::string& family, bool bold, bool italic) {
    const std::vector<std::string> candidates = Candidates(family);
    if (config_->system) {
        if (std::optional<FontFace> known = KnownFace(candidates.front(), bold, italic))
            return *known;
        if (!config_->config) {
            // A configuration of our own rather than fontconfig's global one, so that
            // everything it holds is given back with the resolver.
            config_->config = FcInitLoadConfigAndFonts();
            if (!config_->config) throw rtl::Exception("Cannot read the font configuration");
        }
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const bool generic = i + 1 == candidates.size();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(candidates[i].c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_->config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_->config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;

        FontFace face;
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        const bool usable = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                            (generic || HasFamily(match, candidates[i]));
        if (usable) {
            face.file = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
            if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
                face.family = reinterpret_cast<const char*>(matchedFamily);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            face.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
            face.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
        if (usable) return face;
    }
    throw rtl::Exception("No font found for \"" + family + "\"");
}

struct TtfTextRenderer::Impl {
    struct FontDeleter {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    using RequestKey = std::tuple<std::string, int, bool, bool>;
    // File, face index, synthetic bold and italic.
    using FaceKey = std::tuple<std::string, int, bool, bool>;
    struct Sized {
        std::unique_ptr<TTF_Font, FontDeleter> font;
        int pixels;
    };

    struct Entry {
        std::string key;
        ui::Size size;
        bool rendered = false;
        ui::TextMask mask;
        std::size_t bytes = 0;
    };

    // A font file in memory: read through a file, the font engine would make two system calls
    // for every few bytes it reads (thousands before the first frame).
    struct MappedFile {
        void* data = MAP_FAILED;
        std::size_t size = 0;
        ~MappedFile() {
            if (data != MAP_FAILED) munmap(data, size);
        }
    };

    std::unique_ptr<FontResolver> fonts;  // the system's, made on first use when none was given
    // Declared before the fonts, so that the files are unmapped after the fonts are closed.
    std::map<std::string, std::unique_ptr<MappedFile>> files;  // null: could not be mapped
    bool started = false;                                      // the font engine
    std::size_t budget;
    std::map<FaceKey, Sized> open;
    std::map<RequestKey, std::pair<Sized*, int>> requested;  // into open, at a size
    std::list<Entry> lru;                                    // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::size_t cached = 0;

    TTF_Font* Font(const ui::FontRequest& request) {
        if (!started) {
            if (TTF_Init() != 0)
                throw rtl::Exception(std::string("Cannot start the font engine: ") +
                                     TTF_GetError());
            started = true;
        }
        if (!fonts) fonts = std::make_unique<FontResolver>();
        RequestKey key{request.family, request.pixelHeight, request.bold, request.italic};
        auto it = requested.find(key);
        if (it != requested.end()) return SizedTo(it->second);
        FontFace face = fonts->Resolve(request.family, request.bold, request.italic);
        // One font for each face, sized to each request in turn: every font opened costs its
        // hinting set-up and its shaping tables again, and families that stand in for one
        // another (Arial, MS Sans Serif) share their face.
        const int pixels = std::max(1, request.pixelHeight);
        FaceKey faceKey{face.file, face.index, face.syntheticBold, face.syntheticItalic};
        auto shared = open.find(faceKey);
        if (shared == open.end()) {
            // At 72 dpi a point is a pixel, so the size is the em height in pixels.
            TTF_Font* font = nullptr;
            if (const MappedFile* file = Mapped(face.file))
                font = TTF_OpenFontIndexDPIRW(SDL_RWFromConstMem(file->data, file->size), 1, pixels,
                                              face.index, 72, 72);
            else
                font = TTF_OpenFontIndexDPI(face.file.c_str(), pixels, face.index, 72, 72);
            if (!font)
                throw rtl::Exception("Cannot open font " + face.file + ": " + TTF_GetError());
            int style = TTF_STYLE_NORMAL;
            if (face.syntheticBold) style |= TTF_STYLE_BOLD;
            if (face.syntheticItalic) style |= TTF_STYLE_ITALIC;
            TTF_SetFontStyle(font, style);
            // Hinted to the pixel grid as the screens of the game's day drew small text:
            // crisper stems, and advances as narrow as the captions were laid out for (the
            // help panel's longest line keeps its margin on the right).
            TTF_SetFontHinting(font, TTF_HINTING_MONO);
            shared =
                open.emplace(faceKey, Sized{std::unique_ptr<TTF_Font, FontDeleter>(font), pixels})
                    .first;
        }
        it = requested.emplace(key, std::make_pair(&shared->second, pixels)).first;
        return SizedTo(it->second);
    }

    // The face's font at the size a request asked for.
    TTF_Font* SizedTo(const std::pair<Sized*, int>& at) {
        Sized& s = *at.first;
        if (s.pixels != at.second) {
            if (TTF_SetFontSizeDPI(s.font.get(), at.second, 72, 72) != 0)
                throw rtl::Exception(std::string("Cannot size font: ") + TTF_GetError());
            s.pixels = at.second;
        }
        return s.font.get();
    }

    // The file mapped once for all its fonts; null when it cannot be (the font engine then
    // opens it itself and tells why it cannot).
    const MappedFile* Mapped(const std::string& path) {
        auto it = files.find(path);
        if (it != files.end()) return it->second.get();
        std::unique_ptr<MappedFile> file;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
            auto mapped = std::make_unique<MappedFile>();
            mapped->size = static_cast<std::size_t>(st.st_size);
            mapped->data = mmap(nullptr, mapped->size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped->data != MAP_FAILED) file = std::move(mapped);
        }
        if (fd >= 0) ::close(fd);
        return files.emplace(path, std::move(file)).first->second.get();
    }

    static std::string MaskKey(const ui::FontRequest& request, const std::string& text) {
        std::string key = request.family;
        key += '\0';
        key += std::to_string(request.pixelHeight);
        key += request.bold ? 'b' : '-';
        key += request.italic ? 'i' : '-';
        key += '\0';
        key += text;
        return key;
    }

    Entry* Find(const std::string& key) {
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        lru.splice(lru.begin(), lru, it->second);
        return &*it->second;
    }

    void Store(Entry entry) {
        entry.bytes = sizeof(Entry) + entry.key.size() + entry.mask.alpha.size();
        if (entry.bytes > budget) return;
        if (auto it = index.find(entry.key); it != index.end()) {
            cached -= it->second->bytes;
            lru.erase(it->second);
            index.erase(it);
        }
        while (cached + entry.bytes > budget && !lru.empty()) {
            cached -= lru.back().bytes;
            index.erase(lru.back().key);
            lru.pop_back();
        }
        cached += entry.bytes;
        lru.push_front(std::move(entry));
        index.emplace(lru.front().key, lru.begin());
    }

    ui::Size MeasureUncached(const ui::FontRequest& request, const std::string& text) {
        TTF_Font* font = Font(request);
        int w = 0, h = 0;
        if (!text.empty() && TTF_SizeUTF8(font, WithoutNul(text).c_str(), &w, &h) != 0)
            throw rtl::Exception(std::string("Cannot measure text: ") + TTF_GetError());
        return {text.empty() ? 0 : w, text.empty() ? TTF_FontHeight(font) : h};
    }
};

TtfTextRenderer::TtfTextRenderer() : TtfTextRenderer(nullptr, kDefaultCacheBytes) {}

TtfTextRenderer::TtfTextRenderer(std::unique_ptr<FontResolver> fonts, std::size_t maskCacheBytes)
    : impl_(std::make_unique<Impl>()) {
    impl_->fonts = std::move(fonts);
    impl_->budget = maskCacheBytes;
}

TtfTextRenderer::~TtfTextRenderer() {
    impl_->requested.clear();
    impl_->open.clear();
    if (impl_->started) TTF_Quit();
}

ui::Size TtfTextRenderer::Measure(const ui::FontRequest& font, const std::string& utf8) {
    std::string key = Impl::MaskKey(font, utf8);
    if (Impl::Entry* e = impl_->Find(key)) return e->size;
    Impl::Entry entry;
    entry.key = std::move(key);
    entry.size = impl_->MeasureUncached(font, utf8);
    ui::Size size = entry.size;
    impl_->Store(std::move(entry));
    return size;
}

ui::TextMask TtfTextRenderer::Render(const ui::FontRequest& font, const std::string& utf8) {
    std::string key = Impl::MaskKey(font, utf8);
    if (Impl::Entry* e = impl_->Find(key); e && e->rendered) return e->mask;

    Impl::Entry entry;
    entry.key = std::move(key);
    entry.rendered = true;
    if (utf8.empty()) {
        entry.size = impl_->MeasureUncached(font, utf8);
        entry.mask.height = entry.size.h;
    } else {
        SDL_Surface* s = TTF_RenderUTF8_Blended(impl_->Font(font), WithoutNul(utf8).c_str(),
                                                SDL_Color{255, 255, 255, 255});
        if (!s) throw rtl::Exception(std::string("Cannot draw text: ") + TTF_GetError());
        entry.mask.width = s->w;
        entry.mask.height = s->h;
        entry.mask.alpha.resize(static_cast<std::size_t>(s->w) * s->h);
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                       static_cast<std::size_t>(y) * s->pitch);
            std::uint8_t* out = entry.mask.alpha.data() + static_cast<std::size_t>(y) * s->w;
            for (int x = 0; x < s->w; ++x) out[x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
        entry.size = {entry.mask.width, entry.mask.height};
    }
    ui::TextMask mask = entry.mask;
    impl_->Store(std::move(entry));
    return mask;
}

std::size_t TtfTextRenderer::CachedBytes() const { return impl_->cached; }

}  // namespace host
