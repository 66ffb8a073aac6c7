// DOS file services (functions 3Dh, 42h, 3Fh, 3Eh and 40h) over POSIX file
// descriptors, which serve as the handles. Errors come back as DOS error
// codes.
//
// A name without a directory is looked for in the current directory, as
// DOS does, and then in the folder that holds the program, so that the
// program finds the pictures beside it when started from elsewhere.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/host.h"

enum : uint16_t {
    DOS_ERROR_FILE_NOT_FOUND = 2,
    DOS_ERROR_PATH_NOT_FOUND = 3,
    DOS_ERROR_TOO_MANY_OPEN_FILES = 4,
    DOS_ERROR_ACCESS_DENIED = 5,
    DOS_ERROR_INVALID_HANDLE = 6,
    DOS_ERROR_READ_FAULT = 30,
};

static uint16_t dos_error_of(int error_number) {
    switch (error_number) {
        case ENOENT: return DOS_ERROR_FILE_NOT_FOUND;
        case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DOS_ERROR_PATH_NOT_FOUND;
        case EMFILE: case ENFILE: return DOS_ERROR_TOO_MANY_OPEN_FILES;
        case EACCES: case EPERM: case EISDIR: return DOS_ERROR_ACCESS_DENIED;
        case EBADF: return DOS_ERROR_INVALID_HANDLE;
        default: return DOS_ERROR_READ_FAULT;
    }
}

// Opens a regular file (a folder is refused, as DOS refuses it).
static int open_regular(const char* path, int* error_number) {
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        *error_number = errno;
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        *error_number = EISDIR;
        return -1;
    }
    return descriptor;
}

static bool path_beside_program(const char* file_name, char* path, size_t path_size) {
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = '\0';
    char* last_slash = strrchr(program, '/');
    if (last_slash == nullptr) return false;
    size_t folder_length = static_cast<size_t>(last_slash - program) + 1;
    if (folder_length + strlen(file_name) + 1 > path_size) return false;
    memcpy(path, program, folder_length);
    strcpy(path + folder_length, file_name);
    return true;
}

uint16_t dos_open_read(const char* file_name, uint16_t* handle) {
    int error_number = 0;
    int descriptor = open_regular(file_name, &error_number);
    char beside[PATH_MAX];
    if (descriptor < 0 && error_number == ENOENT && strchr(file_name, '/') == nullptr &&
        path_beside_program(file_name, beside, sizeof beside)) {
        int beside_error = 0;
        descriptor = open_regular(beside, &beside_error);
        if (descriptor < 0 && beside_error != ENOENT) error_number = beside_error;
    }
    if (descriptor < 0) return dos_error_of(error_number);
    if (descriptor > 0xFFFF) {
        close(descriptor);
        return DOS_ERROR_TOO_MANY_OPEN_FILES;
    }
    *handle = static_cast<uint16_t>(descriptor);
    return 0;
}

uint16_t dos_seek(uint16_t handle, DosSeekMethod method, int32_t distance,
                  uint32_t* new_position) {
    off_t position = lseek(handle, distance, method == DOS_SEEK_FROM_END ? SEEK_END : SEEK_SET);
    if (position < 0) return dos_error_of(errno);
    *new_position = position > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    return 0;
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
    uint16_t total = 0;
    while (total < count) {
        ssize_t got = read(handle, static_cast<uint8_t*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *bytes_read = total;
            return dos_error_of(errno);
        }
        if (got == 0) break;
        total = static_cast<uint16_t>(total + got);
    }
    *bytes_read = total;
    return 0;
}

void dos_close(uint16_t handle) { close(handle); }

void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    if (handle == 1) {
        // Standard output goes through the console, in order with its text.
        for (uint16_t k = 0; k < count; ++k) dos_write_char(bytes[k]);
        return;
    }
    console_flush();  // what the console holds comes first
    uint16_t written = 0;
    while (written < count) {
        ssize_t done = write(handle, bytes + written, count - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        written = static_cast<uint16_t>(written + done);
    }
}
