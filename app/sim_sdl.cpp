// The SDL functions that vostrel-sim's text needs, bound straight to SDL's own code in its
// static library. SDL's public functions go through a table of every function it has (its video,
// sound and input among them), so that taking them from the static library would bring all of
// SDL along; bound here to the functions behind the table, the sim links only SDL's surfaces,
// memory files, error text and allocation, and loads none of its back ends' libraries.
// Every SDL function that SDL_ttf and the text renderer call must be here: one missing would
// quietly be taken from SDL's shared library again, with all its back ends (a test in tests/app/sim
// checks what the sim loads).
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#define VOSTREL_SDL_DIRECT(ret, name, params, args) \
    ret name##_REAL params;                         \
    ret name params { return name##_REAL args; }

extern "C" {

VOSTREL_SDL_DIRECT(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                   (void* pixels, int w, int h, int depth, int pitch, Uint32 format),
                   (pixels, w, h, depth, pitch, format))
VOSTREL_SDL_DIRECT(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
VOSTREL_SDL_DIRECT(int, SDL_LockSurface, (SDL_Surface * surface), (surface))
VOSTREL_SDL_DIRECT(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))
VOSTREL_SDL_DIRECT(int, SDL_SetColorKey, (SDL_Surface * surface, int flag, Uint32 key),
                   (surface, flag, key))
VOSTREL_SDL_DIRECT(int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode mode),
                   (surface, mode))

VOSTREL_SDL_DIRECT(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))
VOSTREL_SDL_DIRECT(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size))
VOSTREL_SDL_DIRECT(int, SDL_RWclose, (SDL_RWops * context), (context))
VOSTREL_SDL_DIRECT(size_t, SDL_RWread, (SDL_RWops * context, void* ptr, size_t size, size_t n),
                   (context, ptr, size, n))
VOSTREL_SDL_DIRECT(Sint64, SDL_RWseek, (SDL_RWops * context, Sint64 offset, int whence),
                   (context, offset, whence))
VOSTREL_SDL_DIRECT(Sint64, SDL_RWsize, (SDL_RWops * context), (context))
VOSTREL_SDL_DIRECT(Sint64, SDL_RWtell, (SDL_RWops * context), (context))

VOSTREL_SDL_DIRECT(void*, SDL_malloc, (size_t size), (size))
VOSTREL_SDL_DIRECT(void*, SDL_realloc, (void* mem, size_t size), (mem, size))
VOSTREL_SDL_DIRECT(void, SDL_free, (void* mem), (mem))
VOSTREL_SDL_DIRECT(void*, SDL_memcpy, (void* dst, const void* src, size_t len), (dst, src, len))
VOSTREL_SDL_DIRECT(void*, SDL_memset, (void* dst, int c, size_t len), (dst, c, len))
VOSTREL_SDL_DIRECT(size_t, SDL_strlen, (const char* str), (str))
VOSTREL_SDL_DIRECT(size_t, SDL_utf8strlen, (const char* str), (str))
VOSTREL_SDL_DIRECT(SDL_bool, SDL_HasSSE2, (void), ())

VOSTREL_SDL_DIRECT(const char*, SDL_GetError, (void), ())
VOSTREL_SDL_DIRECT(int, SDL_Error, (SDL_errorcode code), (code))

// A variadic function cannot pass its arguments on: the text is made here, as SDL's own table
// does, and stored as it is.
int SDL_SetError_REAL(const char* fmt, ...);
int SDL_SetError(const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return SDL_SetError_REAL("%s", text);
}

}  // extern "C"
