// What the converter's tests share (beside tests/support/files.h): pictures
// written by the tests themselves, running a command as a user does, and
// three readers of a PCX file: the program's own LOADPCX, ImageMagick, and a strict
// reader of the format that checks every rule the converter keeps.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "VGA/vga.h"
#include "main/main.h"
#include "platform/machine.h"
#include "stb_image_write.h"
#include "support/files.h"

namespace pcx_test {

constexpr int WIDTH = 320, HEIGHT = 200, PIXELS = WIDTH * HEIGHT;

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A character device to write to (null is 1, 3; full is 1, 7). As root it
// is a node of the folder's own, so that a converter that wrongly replaced
// it by a file would harm nothing of the system's; "" where such a node
// cannot be used (a folder on a file system mounted nodev). A user other
// than root gets the system's node, which they cannot replace.
inline std::string own_device(const TemporaryFolder& folder, const std::string& name, unsigned major, unsigned minor) {
    if (geteuid() != 0) return "/dev/" + name;
    const std::string path = folder / name;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return "";
    const int descriptor = open(path.c_str(), O_WRONLY);
    if (descriptor < 0) return "";
    close(descriptor);
    return path;
}

// A truecolour picture made by a test.
struct Rgba {
    int width, height;
    std::vector<uint8_t> bytes;  // red, green, blue, alpha a pixel
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = r; p[1] = g; p[2] = b; p[3] = a;
    }
};

template <typename ColourAt>
Rgba make_picture(int width, int height, ColourAt colour_at) {
    Rgba picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colour_at(picture, x, y);
    return picture;
}

inline void write_png(const std::string& path, const Rgba& picture) {
    ASSERT_TRUE(stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.bytes.data(),
                               picture.width * 4));
}

struct CommandResult {
    int status;
    std::string output, errors;
};

// Runs a shell command line with standard input closed.
inline CommandResult run(const std::string& command_line, const TemporaryFolder& scratch) {
    const std::string out = scratch / ".stdout", err = scratch / ".stderr";
    const int raw = std::system((command_line + " </dev/null >'" + out + "' 2>'" + err + "'").c_str());
    CommandResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return result;
}

// The converter is stopped after 60 s: a hang fails a test, not the suite.
inline CommandResult run_converter(const std::string& arguments, const TemporaryFolder& scratch) {
    return run(std::string("timeout -s KILL 60 '") + ECC16_PCX + "' " + arguments, scratch);
}

// A picture as read back: colour indices and the 768-byte palette.
struct Indexed {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    std::string messages;  // the loader's, empty when it loaded
    std::vector<uint8_t> rgb() const {
        std::vector<uint8_t> colours;
        colours.reserve(pixels.size() * 3);
        for (uint8_t index : pixels) colours.insert(colours.end(), &palette[3 * index], &palette[3 * index + 3]);
        return colours;
    }
};

// Through the program's own loader, into the program's own buffers.
inline Indexed load_with_loadpcx(const std::string& path) {
    CONVMEM = 0x18000;
    picture_load_messages_length = 0;
    LOADPCX(path.c_str());
    const uint8_t* picture = linear_memory(CONVMEM + PICTURE_BUFFER_OFFSET);
    return Indexed{std::vector<uint8_t>(picture, picture + PICTURE_BYTES),
                   std::vector<uint8_t>(PALPCX, PALPCX + PALETTE_BYTES),
                   std::string(picture_load_messages, picture_load_messages + picture_load_messages_length)};
}

// Red, green, blue of each pixel as ImageMagick decodes the file.
inline std::vector<uint8_t> decode_with_imagemagick(const std::string& path, const TemporaryFolder& scratch) {
    const std::string raw = scratch / ".decoded.rgb";
    const CommandResult result = run("convert '" + path + "' -depth 8 'rgb:" + raw + "'", scratch);
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string bytes = read_file(raw);
    unlink(raw.c_str());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The file read by the rules of the format alone: each row's code ends
// exactly at its 320th pixel, a literal is below C0h, a marker carries a
// run of 1 to 63; then the marker 0Ch and exactly 768 palette bytes.
// Returns an empty picture and adds a failure when a rule is broken.
inline Indexed decode_strictly(const std::string& file) {
    Indexed picture;
    const auto byte_at = [&](size_t k) { return static_cast<uint8_t>(file[k]); };
    if (file.size() < 128 + 769) {
        ADD_FAILURE() << "file of " << file.size() << " bytes";
        return {};
    }
    size_t position = 128;
    for (int row = 0; row < HEIGHT; ++row) {
        size_t row_pixels = 0;
        while (row_pixels < static_cast<size_t>(WIDTH)) {
            if (position >= file.size()) {
                ADD_FAILURE() << "pixel data ends in row " << row;
                return {};
            }
            const uint8_t code = byte_at(position++);
            size_t run = 1;
            uint8_t colour = code;
            if (code >= 0xC0) {
                run = code - 0xC0u;
                if (run == 0 || position >= file.size()) {
                    ADD_FAILURE() << "bad run marker in row " << row;
                    return {};
                }
                colour = byte_at(position++);
            }
            if (row_pixels + run > static_cast<size_t>(WIDTH)) {
                ADD_FAILURE() << "a run crosses the end of row " << row;
                return {};
            }
            picture.pixels.insert(picture.pixels.end(), run, colour);
            row_pixels += run;
        }
    }
    EXPECT_EQ(byte_at(position), 0x0C) << "palette marker";
    EXPECT_EQ(file.size() - position - 1, 768u) << "bytes after the pixel data and the marker";
    picture.palette.assign(file.end() - 768, file.end());
    return picture;
}

}  // namespace pcx_test
