/* Layout of the test disk that boots the DOS stand-in in an emulated PC,
   shared by the stand-in (assembly), its boot sector and the tool that
   writes the disk and reads the results back. Units: sectors of 512 bytes
   (LBA), paragraphs of 16 bytes (segments). Plain #defines, so that GNU as
   reads them through the C preprocessor. */
#pragma once

#define BOOT_DISK_SECTOR_BYTES 512
#define BOOT_DISK_HEADS 16
#define BOOT_DISK_SECTORS_PER_TRACK 63
#define BOOT_DISK_CYLINDERS 4
#define BOOT_DISK_SECTORS (BOOT_DISK_CYLINDERS * BOOT_DISK_HEADS * BOOT_DISK_SECTORS_PER_TRACK)

/* LBA 0 is the boot sector; it loads the stand-in at STANDIN_SEGMENT:0100h. */
#define BOOT_DISK_STANDIN_LBA 1
#define BOOT_DISK_STANDIN_SECTORS 32
#define BOOT_DISK_RUN_LBA 33 /* the run sector, below */
#define BOOT_DISK_FILES_LBA 34 /* the files, each from a sector of its own */

/* Written by the stand-in: the screens at the key waits in mode 13h (64,000
   bytes of video memory, then the 768 DAC components as read back), and at
   the end the first 64,000 bytes of the program's segment followed by the
   192,000 bytes of the work area 64 KB above it. */
#define BOOT_DISK_SHOTS_LBA 2048
#define BOOT_DISK_SHOT_SECTORS 128
#define BOOT_DISK_SCREEN_SECTORS 125
#define BOOT_DISK_MAX_SHOTS 4
#define BOOT_DISK_WORK_LBA (BOOT_DISK_SHOTS_LBA + BOOT_DISK_MAX_SHOTS * BOOT_DISK_SHOT_SECTORS)
#define BOOT_DISK_WORK_SECTORS 500

/* The run sector. The first file is the program to run. */
#define RUN_MAGIC_OFFSET 0 /* "ECC16RUN" */
#define RUN_MEMORY_END_OFFSET 8 /* word: PSP word 2, the segment past the program's memory */
#define RUN_KEY_COUNT_OFFSET 10 /* word */
#define RUN_KEYS_OFFSET 12 /* 16 bytes: characters for the BIOS keyboard buffer */
#define RUN_MAX_KEYS 15
#define RUN_LINE_LENGTH_OFFSET 28 /* word; FFFFh: no line to type */
#define RUN_LINE_OFFSET 30 /* 256 bytes: the line function 0Ah gets, without its CR */
#define RUN_MAX_LINE 255
#define RUN_FILE_COUNT_OFFSET 286 /* word */
#define RUN_FILES_OFFSET 288
#define RUN_FILE_ENTRY_BYTES 24 /* name (zero-terminated, upper case), LBA, size in bytes */
#define RUN_FILE_NAME_BYTES 16
#define RUN_FILE_LBA_OFFSET 16
#define RUN_FILE_SIZE_OFFSET 20
#define RUN_MAX_FILES 8

/* Conventional memory of the emulated PC. */
#define STANDIN_SEGMENT 0x0800 /* the stand-in: 0800:0100 to 0800:4100, stacks below 0800:8000 */
#define PROGRAM_PSP_SEGMENT 0x1000
#define RAM_DISK_SEGMENT 0x6000 /* the files, one after the other, up to 9F00:0000 */
#define RAM_DISK_END_SEGMENT 0x9F00
