// Writes the test disk that boots the DOS stand-in (layout in boot_disk.h),
// and reads back what the stand-in wrote to it. It leaves out any file
// system: the stand-in finds the files through the run sector.
//
//   boot_disk make IMAGE BOOTSECT.BIN STANDIN.BIN LINE|- KEYS MEMORY_END PROGRAM [FILE...]
//       LINE: a file with the line to type (without its CR), "-" for none;
//       KEYS: the characters for the keyboard buffer ("" for none);
//       MEMORY_END: PSP word 2, in hexadecimal. Files keep their base names,
//       upper case; the program is the first. Prints the disk's geometry
//       as Bochs's ata0-master takes it.
//   boot_disk take IMAGE FOLDER SCREENS
//       writes FOLDER/SHOT1.BIN ... (64,000 bytes of video memory, then 768
//       DAC components) and FOLDER/WORK.BIN (the program's segment, then
//       the work area)
// Status 1 with a message on any failure, 2 for a mistaken command line.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/dos/boot_disk.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool read_file(const std::string& path, Bytes* bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    bool ok = !ferror(file);
    return fclose(file) == 0 && ok;
}

bool write_file(const std::string& path, const uint8_t* bytes, size_t count) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes, 1, count, file) == count;
    return fclose(file) == 0 && ok;
}

int fail(const std::string& message) {
    fprintf(stderr, "boot_disk: %s\n", message.c_str());
    return 1;
}

void put16(Bytes* disk, size_t offset, uint32_t value) {
    (*disk)[offset] = static_cast<uint8_t>(value);
    (*disk)[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(Bytes* disk, size_t offset, uint32_t value) {
    put16(disk, offset, value & 0xFFFFu);
    put16(disk, offset + 2, value >> 16);
}

// "build/HUBBLE.pcx" -> "HUBBLE.PCX"; empty when it is no DOS 8.3 name.
std::string dos_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.find('.');
    size_t base = dot == std::string::npos ? name.size() : dot;
    size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || extension > 3 || (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos))
        return "";
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return name;
}

int make(int argc, char** argv) {
    if (argc < 9) return 2;
    const std::string image = argv[2], line_path = argv[5], keys = argv[6];
    const uint32_t memory_end = static_cast<uint32_t>(strtoul(argv[7], nullptr, 16));
    const size_t sector = BOOT_DISK_SECTOR_BYTES;
    Bytes disk(static_cast<size_t>(BOOT_DISK_SECTORS) * sector, 0);

    Bytes boot, standin;
    if (!read_file(argv[3], &boot) || boot.size() != sector || boot[510] != 0x55 || boot[511] != 0xAA)
        return fail(std::string(argv[3]) + ": not a boot sector of 512 bytes");
    if (!read_file(argv[4], &standin) || standin.empty() || standin.size() > BOOT_DISK_STANDIN_SECTORS * sector)
        return fail(std::string(argv[4]) + ": missing, or larger than its sectors");
    memcpy(&disk[0], boot.data(), sector);
    memcpy(&disk[BOOT_DISK_STANDIN_LBA * sector], standin.data(), standin.size());

    const size_t run = BOOT_DISK_RUN_LBA * sector;
    memcpy(&disk[run + RUN_MAGIC_OFFSET], "ECC16RUN", 8);
    if (memory_end == 0 || memory_end > 0xFFFF) return fail("the memory end is not a segment");
    put16(&disk, run + RUN_MEMORY_END_OFFSET, memory_end);
    if (keys.size() > RUN_MAX_KEYS) return fail("more keys than the keyboard buffer holds");
    put16(&disk, run + RUN_KEY_COUNT_OFFSET, static_cast<uint32_t>(keys.size()));
    memcpy(&disk[run + RUN_KEYS_OFFSET], keys.data(), keys.size());
    if (line_path == "-") {
        put16(&disk, run + RUN_LINE_LENGTH_OFFSET, 0xFFFF);
    } else {
        Bytes line;
        if (!read_file(line_path, &line)) return fail(line_path + ": cannot be read");
        if (line.size() > RUN_MAX_LINE) return fail(line_path + ": the line is too long");
        put16(&disk, run + RUN_LINE_LENGTH_OFFSET, static_cast<uint32_t>(line.size()));
        if (!line.empty()) memcpy(&disk[run + RUN_LINE_OFFSET], line.data(), line.size());
    }

    const int file_count = argc - 8;
    if (file_count > RUN_MAX_FILES) return fail("too many files");
    put16(&disk, run + RUN_FILE_COUNT_OFFSET, static_cast<uint32_t>(file_count));
    size_t lba = BOOT_DISK_FILES_LBA;
    for (int k = 0; k < file_count; ++k) {
        const std::string path = argv[8 + k], name = dos_name(path);
        if (name.empty()) return fail(path + ": not a DOS file name");
        Bytes file;
        if (!read_file(path, &file)) return fail(path + ": cannot be read");
        const size_t sectors = (file.size() + sector - 1) / sector;
        if (lba + sectors > BOOT_DISK_SHOTS_LBA) return fail("the files do not fit the disk");
        const size_t entry = run + RUN_FILES_OFFSET + static_cast<size_t>(k) * RUN_FILE_ENTRY_BYTES;
        memcpy(&disk[entry], name.c_str(), name.size());
        put32(&disk, entry + RUN_FILE_LBA_OFFSET, static_cast<uint32_t>(lba));
        put32(&disk, entry + RUN_FILE_SIZE_OFFSET, static_cast<uint32_t>(file.size()));
        if (!file.empty()) memcpy(&disk[lba * sector], file.data(), file.size());
        lba += sectors;
    }
    if (!write_file(image, disk.data(), disk.size())) return fail(image + ": cannot be written");
    if (printf("cylinders=%d, heads=%d, spt=%d\n", BOOT_DISK_CYLINDERS, BOOT_DISK_HEADS,
               BOOT_DISK_SECTORS_PER_TRACK) < 0 || fflush(stdout) != 0)
        return fail("the geometry cannot be written");
    return 0;
}

int take(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string image = argv[2], folder = argv[3];
    const long screens = strtol(argv[4], nullptr, 10);
    if (screens < 0 || screens > BOOT_DISK_MAX_SHOTS) return 2;
    Bytes disk;
    if (!read_file(image, &disk) || disk.size() != static_cast<size_t>(BOOT_DISK_SECTORS) * BOOT_DISK_SECTOR_BYTES)
        return fail(image + ": not a test disk");
    const size_t screen_bytes = 64000 + 768;
    for (long k = 0; k < screens; ++k) {
        const size_t start = (BOOT_DISK_SHOTS_LBA + static_cast<size_t>(k) * BOOT_DISK_SHOT_SECTORS) * BOOT_DISK_SECTOR_BYTES;
        const std::string path = folder + "/SHOT" + std::to_string(k + 1) + ".BIN";
        if (!write_file(path, &disk[start], screen_bytes)) return fail(path + ": cannot be written");
    }
    const std::string path = folder + "/WORK.BIN";
    if (!write_file(path, &disk[BOOT_DISK_WORK_LBA * BOOT_DISK_SECTOR_BYTES],
                    BOOT_DISK_WORK_SECTORS * BOOT_DISK_SECTOR_BYTES))
        return fail(path + ": cannot be written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 2;
    if (argc >= 2 && strcmp(argv[1], "make") == 0) status = make(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "take") == 0) status = take(argc, argv);
    if (status == 2)
        fprintf(stderr,
                "usage: boot_disk make IMAGE BOOTSECT.BIN STANDIN.BIN LINE|- KEYS MEMORY_END PROGRAM [FILE...]\n"
                "       boot_disk take IMAGE FOLDER SCREENS\n");
    return status;
}
