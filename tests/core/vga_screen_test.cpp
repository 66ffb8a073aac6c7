// The memory blocks (CLEARBUFFER, FILLBUFFER, MEMCPY), WAITCRT on the
// modelled beam, the DAC's ports, and what mode 13h sets up.
#include <gtest/gtest.h>

#include <vector>

#include "VGA/vga.h"
#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/vga_model.h"
#include "platform/vga_ports.h"

namespace {

// Holds the memory blocks, the beam, the DAC ports and the mode switch to exact results on the
// modelled machine. The block tests paint a marker beyond the expected end, so that an overrun
// shows. The beam tests check the blanking functions first by dot count, then against each other,
// the status port and the time WAITCRT takes. Linear memory, the clock and the DAC are shared
// state that no fixture resets, so tests prepare the memory they check, and the WAITCRT tests
// first bring the beam to a known place.
struct OddCount {
    uint16_t count;
    unsigned changed;  // bytes written: whole words only
};

// One list of counts serves CLEARBUFFER and MEMCPY, holding both to the same rounding down to an
// even count.
class WordBlocks : public ::testing::TestWithParam<OddCount> {};

TEST_P(WordBlocks, ClearBufferWritesWholeWordsOnly) {
    // Two bytes more than a 16-bit count can reach, so a write of one word too many lands inside
    // the vector and is seen.
    std::vector<uint8_t> block(65536 + 2, 0xAB);
    CLEARBUFFER(block.data(), GetParam().count);
    for (size_t k = 0; k < block.size(); ++k)
        ASSERT_EQ(block[k], k < GetParam().changed ? 0x00 : 0xAB) << "byte " << k;
}

TEST_P(WordBlocks, MemcpyCopiesWholeWordsOnly) {
    // Both are multiples of 16, since MEMCPY drops the low four bits. The source pattern ends at
    // 30001h, below the destination, so the areas do not overlap.
    const uint32_t source = 0x20000, destination = 0x40000;
    for (uint32_t k = 0; k < 65538; ++k) {
        *linear_memory(source + k) = static_cast<uint8_t>(k * 13 + 1);
        *linear_memory(destination + k) = 0xAB;
    }
    // The source comes first, the reverse of the C library's memcpy.
    MEMCPY(source, destination, GetParam().count);
    for (uint32_t k = 0; k < 65538; ++k)
        ASSERT_EQ(*linear_memory(destination + k),
                  k < GetParam().changed ? static_cast<uint8_t>(k * 13 + 1) : 0xAB)
            << "byte " << k;
}

INSTANTIATE_TEST_SUITE_P(Counts, WordBlocks,
                         ::testing::Values(OddCount{0, 0}, OddCount{1, 0}, OddCount{2, 2}, OddCount{3, 2},
                                           OddCount{769, 768}, OddCount{64000, 64000},
                                           OddCount{65535, 65534}));

TEST(Memcpy, TakesEachAddressAsASegmentStart) {
    for (uint32_t k = 0; k < 64; ++k) {
        *linear_memory(0x30000 + k) = static_cast<uint8_t>(k + 1);
        *linear_memory(0x50000 + k) = 0;
    }
    // Taken as 30000h and 50000h. Were the low bits used, the first byte copied would be 16
    // instead of 1, and it would land at 5000Bh.
    MEMCPY(0x3000F, 0x5000B, 32);  // low four bits ignored
    for (uint32_t k = 0; k < 64; ++k)
        ASSERT_EQ(*linear_memory(0x50000 + k), k < 32 ? k + 1 : 0) << k;
}

TEST(FillBuffer, FillsExactlyCountBytes) {
    uint8_t block[771];
    // The count of 1 sets this apart from the word blocks: here an odd count is filled to its last
    // byte.
    for (uint16_t count : {uint16_t{0}, uint16_t{1}, uint16_t{768}}) {
        FILLBUFFER(block, sizeof block, 0x11);
        FILLBUFFER(block, count, 0xFF);
        for (unsigned k = 0; k < sizeof block; ++k) ASSERT_EQ(block[k], k < count ? 0xFF : 0x11);
    }
}

TEST(ClearScreen13, ClearsTheWholeScreen) {
    uint8_t* video = linear_memory(VIDEO_MEMORY_LINEAR);
    // The 64,000 bytes of the screen and one word after them, which must survive.
    for (unsigned k = 0; k < 64002; ++k) video[k] = 0x5A;
    CLEARSCREEN13();
    for (unsigned k = 0; k < 64002; ++k) ASSERT_EQ(video[k], k < 64000 ? 0 : 0x5A);
}

TEST(Beam, BlanksTheLast160DotsOfEachLineAndLines400To448) {
    unsigned blanked = 0, rises = 0;
    for (uint64_t dot = 0; dot < DOTS_PER_FRAME; ++dot) {
        bool now = beam_is_blanked(dot);
        // Adding a frame less one dot steps back without going below zero: dot 0 looks back to the
        // last dot of the frame.
        bool before = beam_is_blanked((dot + DOTS_PER_FRAME - 1) % DOTS_PER_FRAME);
        blanked += now;
        rises += now && !before;
    }
    EXPECT_EQ(blanked, 400u * 160u + 49u * 800u);
    EXPECT_EQ(rises, 400u);  // one a displayed line; vertical blanking joins line 399's
    EXPECT_FALSE(beam_is_blanked(639));
    EXPECT_TRUE(beam_is_blanked(640));
    EXPECT_TRUE(beam_is_blanked(799));
    EXPECT_FALSE(beam_is_blanked(800));
    EXPECT_TRUE(beam_is_blanked(400 * 800));
    EXPECT_TRUE(beam_is_blanked(DOTS_PER_FRAME - 1));
}

// Each dot of a frame, at its first and last unit, in the first frame and
// in one far into a run: the change that the rule names is the first moment
// after it at which the blanking differs, so that until then it stands.
TEST(Beam, BlankingChangesWhereTheBeamSaysSo) {
    // The second start is a million frames in, where dot numbers no longer fit 32 bits, so a
    // narrowed calculation would show.
    const uint64_t first_dots[] = {0, 1'000'000 * DOTS_PER_FRAME};
    for (uint64_t first_dot : first_dots)
        for (uint64_t dot = first_dot; dot < first_dot + DOTS_PER_FRAME; ++dot)
            for (ModelTime time : {dot * UNITS_PER_DOT, (dot + 1) * UNITS_PER_DOT - 1}) {
                const bool blanked = beam_is_blanked_at(time);
                const ModelTime change = beam_blanking_changes_after(time);
                ASSERT_GT(change, time) << "dot " << dot;
                // Blanking switches only on whole dots, even when asked from the last unit of one.
                ASSERT_EQ(change % UNITS_PER_DOT, 0u) << "dot " << dot;
                ASSERT_NE(beam_is_blanked_at(change), blanked) << "dot " << dot;
                // Every dot between stands as it was.
                const uint64_t change_dot = change / UNITS_PER_DOT;
                ASSERT_LE(change_dot - dot, uint64_t{50} * DOTS_PER_LINE) << "dot " << dot;
                // Scanning every gap from every dot would repeat the same work many times over, so
                // one dot in 97 gets the full scan and the others check only the last unit before
                // the change. When the change is at the very next dot, nothing lies between.
                if (dot % 97 == 0)
                    for (uint64_t between = dot + 1; between < change_dot; ++between)
                        ASSERT_EQ(beam_is_blanked(between % DOTS_PER_FRAME), blanked) << "dot " << between;
                else if (change_dot > dot + 1)
                    ASSERT_EQ(beam_is_blanked_at(change - 1), blanked) << "dot " << dot;
            }
}

// Each call is a port read and so moves the modelled clock on; that is what lets the polling loops
// below end.
bool status_blanked() { return port_read8(VGA_PORT_INPUT_STATUS_1) & VGA_STATUS_DISPLAY_BLANKED; }

// Reaches the first read of a blanking interval inside the picture.
void reach_start_of_line_blanking() {
    for (;;) {
        // Leaves any blanking already under way, so that the second loop stops at the first read
        // of a new one.
        while (status_blanked()) {
        }
        while (!status_blanked()) {
        }
        // Lines from 300 on are refused, which keeps the caller's next wait well clear of vertical
        // blanking.
        uint64_t dot = machine_time() / UNITS_PER_DOT % DOTS_PER_FRAME;
        if (dot / DOTS_PER_LINE < 300) return;
    }
}

// Input status 1 read at phases of the beam spread over three frames (busy
// pauses of 1 to 13 counts between reads, each about 10 dots): each read
// gives the blanking of the beam at the moment it is made.
TEST(Beam, InputStatusGivesTheBlankingAtEachRead) {
    const ModelTime end = machine_time() + 3 * UNITS_PER_FRAME;
    unsigned reads = 0, blanked_reads = 0;
    // Adding 7 modulo 13 visits all 13 values (0, 7, 1, 8, 2 ...) before repeating, so the pauses
    // vary from read to read.
    for (uint16_t step = 0; machine_time() < end; step = static_cast<uint16_t>((step + 7) % 13)) {
        // Taken before the read, because the read itself advances the clock and its value belongs
        // to the moment it starts.
        const ModelTime time = machine_time();
        const bool blanked = (port_read8(VGA_PORT_INPUT_STATUS_1) & VGA_STATUS_DISPLAY_BLANKED) != 0;
        ASSERT_EQ(blanked, beam_is_blanked_at(time)) << "read " << reads;
        ++reads;
        blanked_reads += blanked;
        busy_pause(static_cast<uint16_t>(step + 1));
    }
    EXPECT_GT(reads, 10'000u);
    // Blanking covers 103,200 of a frame's 359,200 dots, about 29 %, so a quarter is a loose floor
    // that still shows both states were sampled.
    EXPECT_GT(blanked_reads, reads / 4);
}

TEST(WaitCrt, CalledDuringBlankingReturnsOnlyAtTheNextOne) {
    reach_start_of_line_blanking();
    ModelTime start = machine_time();
    uint64_t start_line = start / UNITS_PER_LINE;
    WAITCRT();
    ModelTime end = machine_time();
    // The clock stands one read past the moment WAITCRT saw the bit, hence the subtraction.
    ASSERT_TRUE(beam_is_blanked_at(end - PORT_READ_UNITS));
    EXPECT_EQ((end - PORT_READ_UNITS) / UNITS_PER_LINE, start_line + 1);
    // Start and end each trail a blanking edge by up to about one read, so the wait may differ
    // from a line by that much either way.
    EXPECT_GT(end - start, UNITS_PER_LINE - PORT_READ_UNITS);
    EXPECT_LE(end - start, UNITS_PER_LINE + PORT_READ_UNITS);
}

TEST(WaitCrt, AcrossVerticalBlankingLastsFiftyLines) {
    // To the blanking of line 399, then one wait to that of line 0.
    for (;;) {
        WAITCRT();
        if ((machine_time() - PORT_READ_UNITS) / UNITS_PER_DOT % DOTS_PER_FRAME / DOTS_PER_LINE == 399) break;
    }
    ModelTime start = machine_time();
    WAITCRT();
    ModelTime lasted = machine_time() - start;
    EXPECT_GE(lasted + PORT_READ_UNITS, 50 * UNITS_PER_LINE);
    EXPECT_LE(lasted, 50 * UNITS_PER_LINE + PORT_READ_UNITS);
}

TEST(Dac, IndexThenRedGreenBlueWithAutoIncrement) {
    // Starting at 254, nine components fill entries 254, 255 and, after the wrap, 0.
    port_write8(VGA_PORT_DAC_WRITE_INDEX, 254);
    const uint8_t components[] = {0x01, 0x02, 0xFF, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    for (uint8_t value : components) port_write8(VGA_PORT_DAC_DATA, value);
    const uint8_t* dac = vga_model_dac_rgb();
    EXPECT_EQ(dac[254 * 3 + 0], 0x01);
    EXPECT_EQ(dac[254 * 3 + 2], 0x3F);  // 6 bits kept
    EXPECT_EQ(dac[255 * 3 + 0], 0x04);
    EXPECT_EQ(dac[0 * 3 + 0], 0x07);    // the index wraps to 0
    EXPECT_EQ(dac[0 * 3 + 2], 0x09);
    // Writing the index starts the entry again at red.
    port_write8(VGA_PORT_DAC_WRITE_INDEX, 9);
    port_write8(VGA_PORT_DAC_DATA, 0x21);
    // Only red has been written so far. If the position within the entry were kept, 22h would go
    // to green and red would stay 21h.
    port_write8(VGA_PORT_DAC_WRITE_INDEX, 9);
    port_write8(VGA_PORT_DAC_DATA, 0x22);
    EXPECT_EQ(dac[9 * 3 + 0], 0x22);
}

TEST(Dac, PortAccessesCostTheirTime) {
    ModelTime start = machine_time();
    port_write8(VGA_PORT_DAC_WRITE_INDEX, 0);
    EXPECT_EQ(machine_time() - start, PORT_WRITE_UNITS);
    port_read8(VGA_PORT_INPUT_STATUS_1);
    EXPECT_EQ(machine_time() - start, PORT_WRITE_UNITS + PORT_READ_UNITS);
    MEMCPY(0x20000, VIDEO_MEMORY_LINEAR, 1000);  // video memory is free
    EXPECT_EQ(machine_time() - start, PORT_WRITE_UNITS + PORT_READ_UNITS);
}

// Does nothing when called: the mode test only compares its address with the display being shown.
class IgnoringDisplay : public Display {
public:
    void present(const uint8_t*, const uint8_t*) override {}
    void handle_events(int, DisplayEvents&) override {}
};

TEST(SetMode, Mode13hClearsVideoMemoryAndLoadsTheBiosPalette) {
    IgnoringDisplay display;
    display_owner_use_for_tests(&display);
    uint8_t* video = linear_memory(VIDEO_MEMORY_LINEAR);
    // The whole 64 KB, more than the 64,000 bytes of the picture: a mode set must clear the rest
    // too, unlike CLEARSCREEN13.
    for (unsigned k = 0; k < 65536; ++k) video[k] = 0x77;
    SETMODE(VIDEO_MODE_GRAPHICS_13H);
    EXPECT_EQ(vga_model_video_mode(), 0x13);
    for (unsigned k = 0; k < 65536; ++k) ASSERT_EQ(video[k], 0);
    struct Entry {
        uint8_t index, r, g, b;
    };
    // Levels are six-bit, 63 at most. Several samples sit on both sides of a jump in the table,
    // such as 15 and 16, 31 and 32, or 247 and 248, where an entry loaded one place off would
    // show.
    const Entry known[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {6, 42, 21, 0},  {7, 42, 42, 42},
                           {15, 63, 63, 63}, {16, 0, 0, 0},    {31, 63, 63, 63}, {32, 0, 0, 63},
                           {36, 63, 0, 63},  {40, 63, 0, 0},   {44, 63, 63, 0}, {48, 0, 63, 0},
                           {52, 0, 63, 63},  {55, 0, 16, 63},  {56, 31, 31, 63}, {104, 0, 0, 28},
                           {176, 0, 0, 16},  {247, 11, 12, 16}, {248, 0, 0, 0},  {255, 0, 0, 0}};
    const uint8_t* dac = vga_model_dac_rgb();
    for (const Entry& entry : known) {
        EXPECT_EQ(dac[entry.index * 3 + 0], entry.r) << int(entry.index);
        EXPECT_EQ(dac[entry.index * 3 + 1], entry.g) << int(entry.index);
        EXPECT_EQ(dac[entry.index * 3 + 2], entry.b) << int(entry.index);
    }
    EXPECT_EQ(shown_display(), &display);
    // Returning to text mode must also let go of the display, which the null check below confirms.
    SETMODE(VIDEO_MODE_TEXT_03H);
    EXPECT_EQ(vga_model_video_mode(), 0x03);
    EXPECT_EQ(shown_display(), nullptr);
    display_owner_use_for_tests(nullptr);
}

}  // namespace
