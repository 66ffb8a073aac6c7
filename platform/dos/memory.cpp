// The block routines gcc calls for copies, fills and comparisons. The moves
// use 32-bit addressing (ESI, EDI, ECX) so that they reach blocks above
// the first 64 KB of the segment; ES equals DS throughout the program.
// It leaves out the rest of a C library: the core needs none of it.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    asm volatile("addr32 rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || count == 0) return memcpy(destination, source, count);
    uint8_t* to = static_cast<uint8_t*>(destination) + count - 1;
    const uint8_t* from = static_cast<const uint8_t*>(source) + count - 1;
    asm volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* to = destination;
    asm volatile("addr32 rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* first, const void* second, size_t count) {
    const uint8_t* a = static_cast<const uint8_t*>(first);
    const uint8_t* b = static_cast<const uint8_t*>(second);
    for (size_t k = 0; k < count; ++k)
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
    return 0;
}

}
