/* Preloaded into the game by record_save_stall_test.sh: every fsync takes 200 ms longer, as on
 * a slow disk, so that a save holds the window up inside its handler. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    struct timespec delay = {0, 200 * 1000 * 1000};
    while (nanosleep(&delay, &delay) != 0) {
    }
    return real(fd);
}
