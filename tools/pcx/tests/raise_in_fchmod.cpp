// Preloaded into ecc16-pcx by its tests: fchmod(), the converter's step
// between writing its temporary file and renaming it, first raises the
// signal numbered by ECC16_TEST_RAISE_IN_FCHMOD, as if it came from outside
// at that moment.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

extern "C" int fchmod(int descriptor, mode_t mode) {
    if (const char* signal_number = getenv("ECC16_TEST_RAISE_IN_FCHMOD")) raise(atoi(signal_number));
    using Fchmod = int (*)(int, mode_t);
    static const auto real_fchmod = reinterpret_cast<Fchmod>(dlsym(RTLD_NEXT, "fchmod"));
    return real_fchmod(descriptor, mode);
}
