// DOS file services (functions 3Dh, 42h, 3Fh and 3Eh) over the pictures
// that the page or the runner holds by name: those beside the page, or one
// the visitor dropped on it. Errors come back as DOS error codes. A few
// files may be open at once; each handle keeps its name and its pointer,
// and reads ahead (platform/pc/read_ahead.h), so that the loader's one-byte
// reads cost no call into the page each (they took 27 ms of a picture's
// load).
#include <string.h>

#include "platform/dos.h"
#include "platform/pc/read_ahead.h"
#include "platform/web/browser.h"

// DOS gives the program's own files the handles from 5 on.
enum : uint16_t { FIRST_FILE_HANDLE = 5 };
enum : unsigned { NAME_BYTES = 128 };

struct OpenFile {
    bool in_use;
    char name[NAME_BYTES];
    uint32_t size;
    uint32_t position;  // of the next read from the page, past what was read ahead
    ReadAhead ahead;
};
static OpenFile open_files[4];

static OpenFile* file_of(uint16_t handle) {
    unsigned slot = handle - FIRST_FILE_HANDLE;
    if (handle < FIRST_FILE_HANDLE || slot >= sizeof open_files / sizeof open_files[0]) return nullptr;
    return open_files[slot].in_use ? &open_files[slot] : nullptr;
}

uint16_t dos_open_read(const char* file_name, uint16_t* handle) {
    size_t length = strlen(file_name);
    int32_t size = length < NAME_BYTES ? web::browser_file_size(file_name) : -1;
    if (size < 0) return DOS_ERROR_FILE_NOT_FOUND;
    for (unsigned slot = 0; slot < sizeof open_files / sizeof open_files[0]; ++slot) {
        OpenFile& file = open_files[slot];
        if (file.in_use) continue;
        file.in_use = true;
        memcpy(file.name, file_name, length + 1);
        file.size = static_cast<uint32_t>(size);
        file.position = 0;
        file.ahead.drop();
        *handle = static_cast<uint16_t>(FIRST_FILE_HANDLE + slot);
        return 0;
    }
    return DOS_ERROR_TOO_MANY_OPEN_FILES;
}

uint16_t dos_seek(uint16_t handle, DosSeekMethod method, int32_t distance, uint32_t* new_position) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) return DOS_ERROR_INVALID_HANDLE;
    int64_t position = (method == DOS_SEEK_FROM_END ? int64_t{file->size} : 0) + distance;
    if (position < 0) return DOS_ERROR_READ_FAULT;  // the pointer stays, as on Linux
    file->position = position > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    file->ahead.drop();
    *new_position = file->position;
    return 0;
}

static long read_from_page(void* open_file, uint8_t* bytes, unsigned count) {
    OpenFile& file = *static_cast<OpenFile*>(open_file);
    const uint32_t left = file.position < file.size ? file.size - file.position : 0;
    const uint32_t taken = left < count ? left : count;
    web::browser_read_file(file.name, file.position, bytes, taken);
    file.position += taken;
    return taken;
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
    OpenFile* file = file_of(handle);
    if (file == nullptr) {
        *bytes_read = 0;
        return DOS_ERROR_INVALID_HANDLE;
    }
    file->ahead.read(read_from_page, file, static_cast<uint8_t*>(buffer), count, bytes_read);
    return 0;
}

void dos_close(uint16_t handle) {
    if (OpenFile* file = file_of(handle)) file->in_use = false;
}
