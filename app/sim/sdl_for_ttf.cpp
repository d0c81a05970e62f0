// vostrel-sim draws its text with SDL_ttf's static library, and SDL_ttf asks SDL itself only
// for memory, errors, streams and the bare pixel surfaces it draws into. Those few calls are
// answered here, so that the sim does not load SDL: with SDL come some fifty more shared
// libraries (sound servers, X, Wayland), whose loading was a third of the sim's start. The
// game itself keeps the real SDL. Only what SDL_ttf and the text renderer call is here, and
// only the 32-bit surfaces that blended text is drawn into.
#include <SDL.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

char errorText[256];

// Every block handed out, by its start: a surface's pixels lie inside a block that SDL_ttf
// allocated itself, at an alignment of its own, and go back with the surface.
std::map<std::uintptr_t, std::size_t>& Blocks() {
    static std::map<std::uintptr_t, std::size_t> blocks;
    return blocks;
}

void* Remember(void* p, std::size_t size) {
    if (p) Blocks()[reinterpret_cast<std::uintptr_t>(p)] = size;
    return p;
}

void Forget(void* p) {
    if (p) Blocks().erase(reinterpret_cast<std::uintptr_t>(p));
}

// The block that holds p, or null.
void* BlockHolding(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    auto it = Blocks().upper_bound(at);
    if (it == Blocks().begin()) return nullptr;
    --it;
    return at < it->first + it->second ? reinterpret_cast<void*>(it->first) : nullptr;
}

// A stream over bytes in memory; from a file, the bytes are its own.
struct MemoryStream {
    SDL_RWops ops;
    const Uint8* base;
    Sint64 size, at;
    void* owned;
};

MemoryStream* Of(SDL_RWops* ops) { return reinterpret_cast<MemoryStream*>(ops); }

Sint64 StreamSize(SDL_RWops* ops) { return Of(ops)->size; }

Sint64 StreamSeek(SDL_RWops* ops, Sint64 offset, int whence) {
    MemoryStream* s = Of(ops);
    const Sint64 from = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->at : s->size;
    const Sint64 to = from + offset;
    if (to < 0 || to > s->size) return SDL_SetError("Seek outside the stream");
    return s->at = to;
}

size_t StreamRead(SDL_RWops* ops, void* out, size_t size, size_t count) {
    MemoryStream* s = Of(ops);
    if (size == 0) return 0;
    const auto whole = static_cast<size_t>((s->size - s->at) / static_cast<Sint64>(size));
    const size_t n = count < whole ? count : whole;
    std::memcpy(out, s->base + s->at, n * size);
    s->at += static_cast<Sint64>(n * size);
    return n;
}

size_t StreamWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("The stream is read-only");
    return 0;
}

int StreamClose(SDL_RWops* ops) {
    MemoryStream* s = Of(ops);
    std::free(s->owned);
    delete s;
    return 0;
}

SDL_RWops* NewStream(const void* bytes, Sint64 size, void* owned) {
    auto* s = new MemoryStream{};
    s->ops.size = StreamSize;
    s->ops.seek = StreamSeek;
    s->ops.read = StreamRead;
    s->ops.write = StreamWrite;
    s->ops.close = StreamClose;
    s->ops.type = SDL_RWOPS_MEMORY_RO;
    s->base = static_cast<const Uint8*>(bytes);
    s->size = size;
    s->owned = owned;
    return &s->ops;
}

}  // namespace

extern "C" {

void* SDL_malloc(size_t size) { return Remember(std::malloc(size ? size : 1), size ? size : 1); }

void* SDL_realloc(void* p, size_t size) {
    // Forgotten first: once realloc has moved it, the old address means nothing.
    std::size_t before = 0;
    if (p) {
        auto it = Blocks().find(reinterpret_cast<std::uintptr_t>(p));
        if (it != Blocks().end()) before = it->second;
        Forget(p);
    }
    void* q = std::realloc(p, size ? size : 1);
    if (!q) {
        if (p) Remember(p, before);  // the old block stays as it was
        return nullptr;
    }
    return Remember(q, size ? size : 1);
}

void SDL_free(void* p) {
    Forget(p);
    std::free(p);
}

void* SDL_memset(void* dst, int c, size_t len) { return std::memset(dst, c, len); }
void* SDL_memcpy(void* dst, const void* src, size_t len) { return std::memcpy(dst, src, len); }
size_t SDL_strlen(const char* s) { return std::strlen(s); }

size_t SDL_utf8strlen(const char* s) {
    size_t n = 0;
    for (; *s; ++s)
        if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) ++n;
    return n;
}

SDL_bool SDL_HasSSE2(void) {
#if defined(__x86_64__) || defined(__SSE2__)
    return SDL_TRUE;
#else
    return SDL_FALSE;
#endif
}

int SDL_SetError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(errorText, sizeof errorText, fmt, args);
    va_end(args);
    return -1;
}

const char* SDL_GetError(void) { return errorText; }

int SDL_Error(SDL_errorcode code) {
    return SDL_SetError(code == SDL_ENOMEM ? "Out of memory" : "Error %d", static_cast<int>(code));
}

SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
    if (!mem || size < 0) {
        SDL_SetError("No memory to read");
        return nullptr;
    }
    return NewStream(mem, size, nullptr);
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    if (!file || !mode || std::strchr(mode, 'w') || std::strchr(mode, 'a') ||
        std::strchr(mode, '+')) {
        SDL_SetError("Only reading is supported");
        return nullptr;
    }
    std::FILE* f = std::fopen(file, "rb");
    if (!f) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    void* bytes = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes = std::malloc(size ? static_cast<size_t>(size) : 1);
        if (bytes &&
            std::fread(bytes, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
            std::free(bytes);
            bytes = nullptr;
        }
    }
    std::fclose(f);
    if (!bytes) {
        SDL_SetError("Couldn't read %s", file);
        return nullptr;
    }
    return NewStream(bytes, size, bytes);
}

Sint64 SDL_RWsize(SDL_RWops* ops) { return ops->size(ops); }
Sint64 SDL_RWseek(SDL_RWops* ops, Sint64 offset, int whence) {
    return ops->seek(ops, offset, whence);
}
Sint64 SDL_RWtell(SDL_RWops* ops) { return ops->seek(ops, 0, RW_SEEK_CUR); }
size_t SDL_RWread(SDL_RWops* ops, void* out, size_t size, size_t count) {
    return ops->read(ops, out, size, count);
}
int SDL_RWclose(SDL_RWops* ops) { return ops->close(ops); }

SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int, int pitch,
                                                Uint32 format) {
    if (format != SDL_PIXELFORMAT_ARGB8888 || width < 0 || height < 0) {
        SDL_SetError("Only 32-bit ARGB surfaces are drawn here");
        return nullptr;
    }
    auto* pf = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    auto* s = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    if (!pf || !s) {
        std::free(pf);
        std::free(s);
        SDL_Error(SDL_ENOMEM);
        return nullptr;
    }
    pf->format = format;
    pf->BitsPerPixel = 32;
    pf->BytesPerPixel = 4;
    pf->Amask = 0xFF000000u;
    pf->Rmask = 0x00FF0000u;
    pf->Gmask = 0x0000FF00u;
    pf->Bmask = 0x000000FFu;
    pf->Ashift = 24;
    pf->Rshift = 16;
    pf->Gshift = 8;
    pf->refcount = 1;
    s->flags = SDL_PREALLOC;
    s->format = pf;
    s->w = width;
    s->h = height;
    s->pitch = pitch;
    s->pixels = pixels;
    s->clip_rect = {0, 0, width, height};
    s->refcount = 1;
    return s;
}

void SDL_FreeSurface(SDL_Surface* s) {
    if (!s || --s->refcount > 0) return;
    // Pixels the surface was given stay their owner's; others go back whole, whatever their
    // alignment within the block that holds them.
    if (!(s->flags & SDL_PREALLOC)) SDL_free(BlockHolding(s->pixels));
    std::free(s->format);
    std::free(s);
}

int SDL_LockSurface(SDL_Surface* s) {
    ++s->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* s) {
    if (s->locked > 0) --s->locked;
}

int SDL_SetColorKey(SDL_Surface*, int, Uint32) { return 0; }
int SDL_SetSurfaceBlendMode(SDL_Surface*, SDL_BlendMode) { return 0; }

}  // extern "C"
