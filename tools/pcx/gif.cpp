// The GIF reader: the blocks up to the first image, its colour table and
// its LZW code, each row sent to the reducer as soon as it is whole.
#include "gif.h"

#include <cstdint>

namespace ecc16pcx {

namespace {

// Thrown from any depth of the reader and turned into decode_gif's return value. It holds a bare
// pointer, so the reason must be a string literal.
struct Unreadable {
    const char* reason;
};

constexpr int MOST_CODES = 4096;  // codes of at most 12 bits
constexpr int WIDEST_CODE = 12;

// A forward cursor over the file, which must outlive it. position_ never passes the file's size,
// so the subtraction in skip cannot wrap around.
class Bytes {
public:
    explicit Bytes(const std::string& file) : file_(file) {}
    uint8_t next() {
        if (position_ >= file_.size()) throw Unreadable{"gif cut short"};
        return static_cast<uint8_t>(file_[position_++]);
    }
    int next16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation. Bytes 0x40 0x01 give 320.
        const int low = next();
        return low | next() << 8;
    }
    void skip(size_t count) {
        if (file_.size() - position_ < count) throw Unreadable{"gif cut short"};
        position_ += count;
    }
    // The sub-blocks that follow, up to their terminator.
    void skip_sub_blocks() {
        while (const uint8_t length = next()) skip(length);
    }

private:
    const std::string& file_;
    size_t position_ = 0;
};

struct ColourTable {
    uint8_t rgba[256][4] = {};  // entries past the table's size stay transparent black
    bool present = false;
};

// A table of 2^(size_bits + 1) entries.
void read_colour_table(Bytes& bytes, int size_bits, ColourTable& table) {
    // Callers mask size_bits to 0 to 7, which gives 2 to 256 entries and so stays inside rgba.
    for (int k = 0; k < 2 << size_bits; ++k) {
        for (int c = 0; c < 3; ++c) table.rgba[k][c] = bytes.next();
        table.rgba[k][3] = 255;
    }
    table.present = true;
}

// The codes of an image's data, least significant bit first across its
// sub-blocks; -1 once the data's terminator has come.
class Codes {
public:
    explicit Codes(Bytes& bytes) : bytes_(bytes) {}
    // Bytes are added above the bits still held until a code is complete. At most 11 bits are held
    // when 8 more arrive, so the 32-bit buffer never needs more than 19. Leftover bits too few for
    // a code at the terminator are dropped.
    int next(int width) {
        while (bits_ < width) {
            if (ended_) return -1;
            if (left_in_block_ == 0) {
                left_in_block_ = bytes_.next();
                if (left_in_block_ == 0) {
                    ended_ = true;
                    return -1;
                }
            }
            buffer_ |= static_cast<uint32_t>(bytes_.next()) << bits_;
            bits_ += 8;
            --left_in_block_;
        }
        // With a width of 3, the byte 0x8C (10001100) gives 4 first, from its low bits 100, and
        // then 1, from 001.
        const int code = static_cast<int>(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        bits_ -= width;
        return code;
    }

private:
    Bytes& bytes_;
    int left_in_block_ = 0;
    uint32_t buffer_ = 0;
    int bits_ = 0;
    bool ended_ = false;
};

// The frame's pixels in the order the code gives them, rows in the four
// passes of an interlaced image if it is one, each row sent whole.
class FrameRows {
public:
    FrameRows(PixelRows& picture, int left, int top, int width, int height, bool interlaced,
              const ColourTable& table)
        : picture_(picture), left_(left), top_(top), width_(width), height_(height), interlaced_(interlaced),
          table_(table), row_(static_cast<size_t>(width) * 4) {}
    // A frame of width 0 could never finish a row, so it counts as complete from the start; so
    // does one of height 0.
    bool complete() const { return rows_done_ == height_ || width_ == 0; }
    void put(uint8_t index) {
        // The last string of the code may run past the frame's end; its surplus pixels are dropped
        // here.
        if (complete()) return;
        for (int c = 0; c < 4; ++c) row_[static_cast<size_t>(x_) * 4 + c] = table_.rgba[index][c];
        if (++x_ < width_) return;
        picture_.add_pixels(top_ + y_, left_, 1, row_.data(), 4, width_);
        x_ = 0;
        ++rows_done_;
        static constexpr int PASS_START[] = {0, 4, 2, 1}, PASS_STEP[] = {8, 8, 4, 2};
        // Once a step passes the bottom, the next pass begins, and passes whose first row lies
        // outside the frame are skipped. Five interlaced rows arrive in the order 0, 4, 2, 1, 3.
        y_ += interlaced_ ? PASS_STEP[pass_] : 1;
        while (interlaced_ && y_ >= height_ && pass_ < 3) y_ = PASS_START[++pass_];
    }

private:
    PixelRows& picture_;
    const int left_, top_, width_, height_;
    const bool interlaced_;
    const ColourTable& table_;
    std::vector<uint8_t> row_;
    int x_ = 0, y_ = 0, pass_ = 0, rows_done_ = 0;
};

// The LZW code of one image, up to its last pixel.
void decode_frame(Bytes& bytes, FrameRows& rows) {
    const int smallest_code_size = bytes.next();
    if (smallest_code_size < 1 || smallest_code_size >= WIDEST_CODE) throw Unreadable{"gif code size out of range"};
    // A code size of 8 gives clear 256 and end_of_data 257, with 258 as the first free entry and
    // codes that start 9 bits wide.
    const int clear = 1 << smallest_code_size, end_of_data = clear + 1;
    // Each entry is a shorter string, named by prefix, plus one last byte. A prefix is always a
    // lower code than its entry, so the walk back through them ends and its length fits in string.
    uint16_t prefix[MOST_CODES];
    uint8_t last_of[MOST_CODES], first_of[MOST_CODES], string[MOST_CODES];
    for (int code = 0; code < clear; ++code) last_of[code] = first_of[code] = static_cast<uint8_t>(code);
    Codes codes(bytes);
    int width = smallest_code_size + 1, next_entry = clear + 2, previous = -1;
    while (!rows.complete()) {
        const int code = codes.next(width);
        if (code < 0 || code == end_of_data) throw Unreadable{"gif pixel data ends early"};
        if (code == clear) {
            width = smallest_code_size + 1;
            next_entry = clear + 2;
            previous = -1;
            continue;
        }
        // The first code after a clear must be a single index. Later a code may equal next_entry,
        // the string about to be defined, unless the table is full.
        if (previous < 0 ? code >= clear : (code > next_entry || (code == next_entry && next_entry == MOST_CODES)))
            throw Unreadable{"gif code out of order"};
        // A full table takes no more entries, and decoding goes on with those it has until a clear
        // comes.
        if (previous >= 0 && next_entry < MOST_CODES) {
            prefix[next_entry] = static_cast<uint16_t>(previous);
            first_of[next_entry] = first_of[previous];
            // When the code is the entry being defined, its string is the previous one followed by
            // that string's own first byte. With code size 2, the codes 4, 1, 6 give index 1, then
            // 1 and 1.
            last_of[next_entry] = code < next_entry ? first_of[code] : first_of[previous];
            ++next_entry;
        }
        int length = 0;
        // The chain yields the string from its end to its start, so it is stacked here and sent
        // out in reverse.
        for (int entry = code; entry >= clear; entry = prefix[entry]) string[length++] = last_of[entry];
        string[length++] = first_of[code];
        while (length > 0) rows.put(string[--length]);
        // The width grows as soon as the next entry would not fit: from 9 to 10 bits when
        // next_entry reaches 512. It stays at 12 when the table is full.
        if (next_entry == 1 << width && width < WIDEST_CODE) ++width;
        previous = code;
    }
}

}  // namespace

bool looks_like_gif(const std::string& file) {
    // compare shortens its range to the file's length, so a file of fewer than six bytes is simply
    // unequal.
    return file.compare(0, 6, "GIF87a") == 0 || file.compare(0, 6, "GIF89a") == 0;
}

bool read_gif_canvas(const std::string& file, int& width, int& height) {
    // Ten bytes are the signature of six and two 16-bit sizes, low byte first.
    if (!looks_like_gif(file) || file.size() < 10) return false;
    width = static_cast<uint8_t>(file[6]) | static_cast<uint8_t>(file[7]) << 8;
    height = static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8;
    return true;
}

// Blocks are read in file order up to the first image, and reading stops at its last pixel. Rows
// already sent stay in the picture when a later fault returns a reason, so the caller must discard
// it then.
std::string decode_gif(const std::string& file, PixelRows& picture) {
    try {
        Bytes bytes(file);
        bytes.skip(6);
        const int canvas_width = bytes.next16(), canvas_height = bytes.next16();
        const uint8_t screen_flags = bytes.next();
        bytes.skip(2);  // background colour, pixel aspect ratio
        ColourTable global, local;
        if (screen_flags & 0x80) read_colour_table(bytes, screen_flags & 7, global);
        int transparent = -1;
        for (;;) {
            const uint8_t introducer = bytes.next();
            if (introducer == 0x3B) return "gif holds no picture";
            if (introducer != 0x21 && introducer != 0x2C) return "gif block of no known kind";
            if (introducer == 0x2C) break;
            if (bytes.next() == 0xF9) {  // graphic control: the transparent colour
                const uint8_t length = bytes.next();
                // The length is one byte, so 255 places hold the longest sub-block.
                uint8_t control[255];
                for (int k = 0; k < length; ++k) control[k] = bytes.next();
                // A later graphic control replaces an earlier one, and one without the
                // transparency flag cancels it.
                transparent = length >= 4 && (control[0] & 1) ? control[3] : -1;
            }
            bytes.skip_sub_blocks();
        }
        const int left = bytes.next16(), top = bytes.next16(), width = bytes.next16(), height = bytes.next16();
        const uint8_t image_flags = bytes.next();
        // Keeps the rows that FrameRows sends inside the canvas, whose size read_gif_canvas
        // reported.
        if (left + width > canvas_width || top + height > canvas_height) return "gif frame beyond the canvas";
        if (image_flags & 0x80) read_colour_table(bytes, image_flags & 7, local);
        ColourTable& table = local.present ? local : global;
        if (!table.present) return "gif without a colour table";
        // Done before any row is sent, because FrameRows copies the alpha from this table with
        // each pixel.
        if (transparent >= 0) table.rgba[transparent][3] = 0;
        FrameRows rows(picture, left, top, width, height, (image_flags & 0x40) != 0, table);
        if (!rows.complete()) decode_frame(bytes, rows);
        return "";
    } catch (const Unreadable& problem) {
        return problem.reason;
    }
}

}  // namespace ecc16pcx
