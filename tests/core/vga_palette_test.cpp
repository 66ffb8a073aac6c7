// SETPAL and FADE through the modelled DAC ports: the writes they make, the
// values after each fade step and the blanking waits of a fade.
#include <gtest/gtest.h>

#include <vector>

#include "VGA/vga.h"
#include "platform/pc/vga_model.h"
#include "platform/vga_ports.h"

namespace {

// Logs the port accesses that SETPAL and FADE make into one shared vector, then checks that log,
// PALWORK and the modelled DAC. The fixture empties the log and installs the observer before a
// test body and detaches it afterwards; its helpers reduce the log to the writes or to a count of
// blanking rises. One SETPAL makes 1024 writes, so the log of a fade is read as 256 consecutive
// blocks of that size. Two plain tests check the arithmetic on single components without any port.
struct PortAccess {
    bool is_write;
    uint16_t port;
    uint8_t value;
};
// Global because the observer is a plain function with no object to carry state; SetUp must empty
// it or one test would count the accesses of the last.
std::vector<PortAccess> accesses;

void record(bool is_write, uint16_t port, uint8_t value) { accesses.push_back({is_write, port, value}); }

class RecordedPorts : public ::testing::Test {
protected:
    void SetUp() override {
        accesses.clear();
        vga_model_observe_ports(record);
    }
    void TearDown() override { vga_model_observe_ports(nullptr); }

    static std::vector<PortAccess> writes() {
        std::vector<PortAccess> found;
        for (const PortAccess& access : accesses)
            if (access.is_write) found.push_back(access);
        return found;
    }
    // Each WAITCRT sees the status bit rise once: reads of 0 then of 1.
    static unsigned blanking_waits() {
        // Status reads of 1, 0, 0, 1, 1, 0, 1 count as 2 rises: with previous at -1, a first read
        // that is already blanked is no rise.
        unsigned rises = 0;
        int previous = -1;
        for (const PortAccess& access : accesses) {
            // Skipped accesses leave previous alone, so DAC writes between two status reads
            // neither hide a rise nor add one.
            if (access.is_write || access.port != VGA_PORT_INPUT_STATUS_1) continue;
            int bit = access.value & VGA_STATUS_DISPLAY_BLANKED;
            if (previous == 0 && bit == 1) ++rises;
            previous = bit;
        }
        return rises;
    }
};

TEST(DacLevel, EveryComponentGivesItsSixBitLevel) {
    for (unsigned level = 0; level < 64; ++level)
        for (unsigned low = 0; low < 4; ++low)
            EXPECT_EQ(dac_level_from_8bit(static_cast<uint8_t>(level * 4 + low)), level);
}

TEST(FadeStep, MovesOneUnitTowardsTheTargetForEveryPair) {
    for (int value = 0; value < 256; ++value)
        for (int target = 0; target < 256; ++target) {
            // Each comparison is 0 or 1: 10 towards 12 gives 11, 12 towards 10 gives 11, and equal
            // values stay.
            int expected = value + (target > value) - (target < value);
            ASSERT_EQ(fade_step_toward(static_cast<uint8_t>(value), static_cast<uint8_t>(target)), expected)
                << value << " to " << target;
        }
}

TEST_F(RecordedPorts, SetPalWritesEachIndexThenItsThreeLevels) {
    uint8_t palette[PALETTE_BYTES];
    // Steps of 5 always change the six-bit level between neighbours, so a shifted or swapped
    // component shows.
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) palette[k] = static_cast<uint8_t>(k * 5 + 1);
    palette[0] = 0xFF; palette[1] = 0x00; palette[2] = 0x03; palette[3] = 0x04;
    SETPAL(palette);

    std::vector<PortAccess> written = writes();
    // 256 entries of one index and three levels; the assertion also guards the indexing below.
    ASSERT_EQ(written.size(), 1024u);
    for (unsigned entry = 0; entry < 256; ++entry) {
        EXPECT_EQ(written[4 * entry].port, VGA_PORT_DAC_WRITE_INDEX);
        EXPECT_EQ(written[4 * entry].value, entry);
        for (unsigned c = 0; c < 3; ++c) {
            EXPECT_EQ(written[4 * entry + 1 + c].port, VGA_PORT_DAC_DATA);
            EXPECT_EQ(written[4 * entry + 1 + c].value, palette[3 * entry + c] >> 2);
        }
    }
    EXPECT_EQ(written[1].value, 0x3F);  // FFh
    EXPECT_EQ(written[2].value, 0x00);  // 00h
    EXPECT_EQ(written[3].value, 0x00);  // 03h
    EXPECT_EQ(written[5].value, 0x01);  // 04h
    // PALWORK keeps all 8 bits while the DAC holds 6, so the two are compared differently.
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) {
        ASSERT_EQ(PALWORK[k], palette[k]);
        ASSERT_EQ(vga_model_dac_rgb()[k], palette[k] >> 2);
    }
    EXPECT_EQ(blanking_waits(), 0u);
}

TEST_F(RecordedPorts, FadeFromBlackToWhiteStepByStep) {
    FILLBUFFER(PALWORK, PALETTE_BYTES, 0x00);
    FILLBUFFER(PALDEST, PALETTE_BYTES, 0xFF);
    FADE(1);

    std::vector<PortAccess> written = writes();
    ASSERT_EQ(written.size(), 256u * 1024u);
    for (unsigned step = 1; step <= 256; ++step) {
        // The values arrive at step 255 and step 256 repeats them. The written level moves every
        // fourth step: step 3 still writes 0, step 4 writes 1.
        unsigned value_after_step = step < 255 ? step : 255;
        const PortAccess* programming = &written[(step - 1) * 1024];
        for (unsigned entry = 0; entry < 256; ++entry)
            for (unsigned c = 1; c <= 3; ++c)
                ASSERT_EQ(programming[4 * entry + c].value, value_after_step >> 2)
                    << "step " << step << " entry " << entry;
    }
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) ASSERT_EQ(PALWORK[k], 0xFF);
    EXPECT_EQ(blanking_waits(), 256u);
}

TEST_F(RecordedPorts, FadeOfAMixedPaletteEndsOnTheTarget) {
    // Both casts wrap modulo 256, so some components rise (k = 1: 11 to 252) and others fall (k =
    // 20: 220 to 195). No distance exceeds 255, so 256 steps reach every target.
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) {
        PALWORK[k] = static_cast<uint8_t>(k * 11);
        PALDEST[k] = static_cast<uint8_t>(255 - k * 3);
    }
    FADE(0);
    for (unsigned k = 0; k < PALETTE_BYTES; ++k) {
        ASSERT_EQ(PALWORK[k], PALDEST[k]);
        ASSERT_EQ(vga_model_dac_rgb()[k], PALDEST[k] >> 2);
    }
}

struct FadeWaits {
    uint16_t count;
    unsigned waits;
};

class FadeWaitCount : public RecordedPorts, public ::testing::WithParamInterface<FadeWaits> {};

// Already at the target, the fade still programs the DAC 256 times and
// waits 256 x count times.
TEST_P(FadeWaitCount, WaitsCountBlankingsAfterEachOfTheSteps) {
    FILLBUFFER(PALWORK, PALETTE_BYTES, 0x80);
    FILLBUFFER(PALDEST, PALETTE_BYTES, 0x80);
    FADE(GetParam().count);
    EXPECT_EQ(blanking_waits(), GetParam().waits);
    EXPECT_EQ(writes().size(), 256u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Counts, FadeWaitCount,
                         ::testing::Values(FadeWaits{0, 0}, FadeWaits{3, 768}, FadeWaits{48, 12288}));

}  // namespace
