// Preloaded into ecc16-pcx by its tests: the step of the writer between a
// temporary file made whole and its renaming over the target (fchmod() of
// a hidden temporary file, linkat() that names a file of no name) first
// does its work, then raises the signal numbered by
// ECC16_TEST_RAISE_BEFORE_RENAME, as if it came from outside at that moment
// (a signal blocked there arrives as soon as the writer unblocks it).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

static void raise_if_asked() {
    if (const char* signal_number = getenv("ECC16_TEST_RAISE_BEFORE_RENAME")) raise(atoi(signal_number));
}

extern "C" int fchmod(int descriptor, mode_t mode) {
    using Fchmod = int (*)(int, mode_t);
    static const auto real_fchmod = reinterpret_cast<Fchmod>(dlsym(RTLD_NEXT, "fchmod"));
    const int result = real_fchmod(descriptor, mode);
    raise_if_asked();
    return result;
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
    using Linkat = int (*)(int, const char*, int, const char*, int);
    static const auto real_linkat = reinterpret_cast<Linkat>(dlsym(RTLD_NEXT, "linkat"));
    const int result = real_linkat(from_folder, from, to_folder, to, flags);
    raise_if_asked();
    return result;
}
