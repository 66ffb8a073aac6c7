// DOS file services (functions 3Dh, 42h, 3Fh, 3Eh and 40h) over POSIX file
// descriptors, which serve as the handles. Errors come back as DOS error
// codes.
//
// A name without a directory is looked for in the current directory, as
// DOS does, then in the folder that holds the program (a build folder),
// then in ../share/ecc16 from that folder (an installed copy), so that the
// program finds its pictures when started from elsewhere. With a pictures
// folder given (--pictures), such a name is opened there only.
//
// Each open file reads ahead (platform/pc/read_ahead.h), so that reading a
// file one byte at a time costs no system call per byte; a move of the
// file pointer drops what was read ahead. Files beyond the few that read
// ahead are read directly.
//
// A file stays non-blocking once open: a regular file's reads never wait,
// and one whose reads would (such as /proc/kmsg) waits at most
// FILE_READ_WAIT_MS for each, then fails as a read fault.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/linux/files.h"
#include "platform/linux/standard_streams.h"
#include "platform/pc/console.h"
#include "platform/pc/read_ahead.h"
#include "platform/pc/wall_clock.h"

enum : int { FILE_READ_WAIT_MS = 2000 };

static int pictures_folder = -1;  // a descriptor of the folder, or -1

bool files_take_pictures_from(const char* folder) {
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    pictures_folder = descriptor;
    return true;
}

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

struct FileReadAhead {
    bool in_use;
    int descriptor;
    ReadAhead buffer;
};
static FileReadAhead read_aheads[4];

static FileReadAhead* read_ahead_of(int descriptor) {
    for (FileReadAhead& read_ahead : read_aheads)
        if (read_ahead.in_use && read_ahead.descriptor == descriptor) return &read_ahead;
    return nullptr;
}

static void take_read_ahead(int descriptor) {
    for (FileReadAhead& read_ahead : read_aheads) {
        if (read_ahead.in_use) continue;
        read_ahead.in_use = true;
        read_ahead.descriptor = descriptor;
        read_ahead.buffer.drop();
        return;
    }
}

// Opens a regular file. A folder is refused, as DOS refuses it, and so is
// anything else that is not a file of bytes (a named pipe, whose open and
// reads would wait for a writer, a terminal, a device); the open does not
// wait to find out.
static int open_regular(const char* path, int* error_number, int folder = AT_FDCWD) {
    int descriptor = openat(folder, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        *error_number = errno;
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        *error_number = EISDIR;
        return -1;
    }
    return descriptor;
}

// The path of file_name in the folder at relative_folder (ending in '/',
// or empty) from the folder that holds the program.
static bool path_from_program(const char* relative_folder, const char* file_name, char* path,
                              size_t path_size) {
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = '\0';
    char* last_slash = strrchr(program, '/');
    if (last_slash == nullptr) return false;
    size_t folder_length = static_cast<size_t>(last_slash - program) + 1;
    size_t relative_length = strlen(relative_folder);
    if (folder_length + relative_length + strlen(file_name) + 1 > path_size) return false;
    memcpy(path, program, folder_length);
    memcpy(path + folder_length, relative_folder, relative_length);
    strcpy(path + folder_length + relative_length, file_name);
    return true;
}

uint16_t dos_open_read(const char* file_name, uint16_t* handle) {
    static const char* const program_relative_folders[] = {"", "../share/ecc16/"};
    int error_number = 0;
    const bool plain_name = strchr(file_name, '/') == nullptr;
    int descriptor =
        open_regular(file_name, &error_number, plain_name && pictures_folder >= 0 ? pictures_folder : AT_FDCWD);
    // Each place is tried while the file is in none before it; the first
    // place that has it gives the handle or the error.
    for (const char* folder : program_relative_folders) {
        char path[PATH_MAX];
        if (descriptor >= 0 || error_number != ENOENT || !plain_name || pictures_folder >= 0 ||
            !path_from_program(folder, file_name, path, sizeof path))
            break;
        descriptor = open_regular(path, &error_number);
    }
    if (descriptor < 0) return dos_error_of(error_number);
    if (descriptor > 0xFFFF) {
        close(descriptor);
        return DOS_ERROR_TOO_MANY_OPEN_FILES;
    }
    *handle = static_cast<uint16_t>(descriptor);
    take_read_ahead(descriptor);
    return 0;
}

uint16_t dos_seek(uint16_t handle, DosSeekMethod method, int32_t distance,
                  uint32_t* new_position) {
    off_t position = lseek(handle, distance, method == DOS_SEEK_FROM_END ? SEEK_END : SEEK_SET);
    if (position < 0) return dos_error_of(errno);  // the pointer stays where it was
    if (FileReadAhead* read_ahead = read_ahead_of(handle)) read_ahead->buffer.drop();
    *new_position = position > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    return 0;
}

// One read() of up to count bytes: the count read, 0 at the end of the
// file, or -1 with errno set (ETIMEDOUT when FILE_READ_WAIT_MS passed
// without a byte, also for a file that polls ready and still has none).
static ssize_t read_once(int descriptor, uint8_t* bytes, size_t count) {
    uint64_t deadline_ns = 0;
    for (;;) {
        ssize_t got = read(descriptor, bytes, count);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        const uint64_t now_ns = wall_clock_ns();
        if (deadline_ns == 0) deadline_ns = now_ns + FILE_READ_WAIT_MS * 1'000'000ull;
        if (now_ns >= deadline_ns) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd watched = {descriptor, POLLIN, 0};
        poll(&watched, 1, static_cast<int>((deadline_ns - now_ns) / 1'000'000u) + 1);
    }
}

static long read_descriptor(void* descriptor, uint8_t* bytes, unsigned count) {
    return read_once(*static_cast<int*>(descriptor), bytes, count);
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    int descriptor = handle;
    if (FileReadAhead* read_ahead = read_ahead_of(handle))
        return read_ahead->buffer.read(read_descriptor, &descriptor, destination, count, bytes_read)
                   ? 0
                   : dos_error_of(errno);
    uint16_t total = 0;
    while (total < count) {
        const ssize_t got = read_once(descriptor, destination + total, count - total);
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

void dos_close(uint16_t handle) {
    if (FileReadAhead* read_ahead = read_ahead_of(handle)) read_ahead->in_use = false;
    close(handle);
}

void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    if (handle == 1) {
        // Standard output goes through the console, in order with its text.
        for (uint16_t k = 0; k < count; ++k) dos_write_char(bytes[k]);
        return;
    }
    console_flush();  // what the console holds comes first
    // Standard error's failures have nowhere to be reported.
    int ignored_error;
    write_all_waiting(handle, bytes, count, &ignored_error);
}
