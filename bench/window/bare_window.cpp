// The yardstick for the game's start: a bare SDL program that opens a borderless window of
// the game's size, fills it once and reports that first frame the way the game does
// (VOSTREL_TRACE_FIRST_FRAME's line), then waits to be ended.
//   bare_window
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>

int main(int, char**) {
    const auto start = std::chrono::steady_clock::now();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    // The window surface as a shared-memory image, as the game draws it, not through OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          1024, 768, SDL_WINDOW_BORDERLESS);
    if (!window) return 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xC0, 0xC0, 0xC0));
    SDL_UpdateWindowSurface(window);
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const std::chrono::duration<double, std::milli> since =
        std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "bare: first frame %.3f ms after the host started, at %lld.%06ld\n",
                 since.count(), static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
    SDL_Event e;
    while (SDL_WaitEvent(&e) == 1 && e.type != SDL_QUIT) {
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
