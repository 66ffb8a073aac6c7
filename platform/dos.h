// DOS services (interrupt 21h) that the program calls: console output and
// line input, reading a file, writing to a handle, ending the process, and
// the segment of the program segment prefix.
//
// Each function does what the DOS function of the same number does. Results
// follow DOS: functions that can fail return 0 on success or a DOS error
// code. Nothing here allocates.
#pragma once
#include <stdint.h>

// The DOS error codes these functions return.
enum : uint16_t {
    DOS_ERROR_FILE_NOT_FOUND = 2,
    DOS_ERROR_PATH_NOT_FOUND = 3,
    DOS_ERROR_TOO_MANY_OPEN_FILES = 4,
    DOS_ERROR_ACCESS_DENIED = 5,
    DOS_ERROR_INVALID_HANDLE = 6,
    DOS_ERROR_READ_FAULT = 30,
};

// 02h: writes one character at the cursor. 0Ah moves the cursor down one
// line, 0Dh to column 0.
void dos_write_char(uint8_t character);

// 09h: writes every byte before the first '$' of the string.
void dos_write_string(const uint8_t* dollar_string);

// 0Ah: buffered line input. Byte 0 of the buffer holds the capacity (the
// largest number of characters accepted, counting the closing CR). The
// user edits one line until Enter; byte 1 receives the count typed (CR not
// counted), the characters follow from byte 2, then the CR. The line and the
// CR are echoed.
void dos_read_line(uint8_t* line_buffer);

// 3Dh with access mode 0: opens a file for reading; zero-terminated name.
uint16_t dos_open_read(const char* file_name, uint16_t* handle);

enum DosSeekMethod : uint8_t { DOS_SEEK_FROM_START = 0, DOS_SEEK_FROM_END = 2 };

// 42h: moves the file pointer; *new_position receives the pointer's new
// offset from the start of the file.
uint16_t dos_seek(uint16_t handle, DosSeekMethod method, int32_t distance,
                  uint32_t* new_position);

// 3Fh: reads up to count bytes at the file pointer; *bytes_read receives
// how many were read (fewer at the end of the file).
uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count,
                  uint16_t* bytes_read);

// 3Eh: releases the handle.
void dos_close(uint16_t handle);

// 40h: writes count bytes to a handle. Handle 2 is the standard error
// device, which output redirection leaves on the console.
enum : uint16_t { DOS_HANDLE_STDERR = 2 };
void dos_write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count);

// 4Ch: ends the program with the return code.
[[noreturn]] void dos_terminate(uint8_t return_code);

// The segment of the program segment prefix, as known at entry.
uint16_t dos_psp_segment();
