// The BIOS key wait while a display is open: the type-ahead buffer of 15
// keys and the frame presented as the wait begins.
#include <gtest/gtest.h>

#include "VGA/vga.h"
#include "platform/bios.h"
#include "platform/pc/display.h"
#include "platform/pc/display_owner.h"
#include "platform/pc/keyboard_buffer.h"

namespace {

class CountingDisplay : public Display {
public:
    void present(const uint8_t*, const uint8_t*) override { ++presents; }
    void handle_events(int, DisplayEvents&) override {}
    unsigned presents = 0;
};

class KeyWaitWithDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        display_owner_use_for_tests(&display_);
        SETMODE(VIDEO_MODE_GRAPHICS_13H);
        ASSERT_EQ(shown_display(), &display_);
    }
    void TearDown() override {
        SETMODE(VIDEO_MODE_TEXT_03H);
        display_owner_use_for_tests(nullptr);
    }
    CountingDisplay display_;
};

TEST_F(KeyWaitWithDisplay, TypeAheadKeepsFifteenKeysInOrderAndDropsTheRest) {
    for (uint16_t key = 1; key <= 20; ++key) keyboard_queue_key(key);
    for (uint16_t key = 1; key <= 15; ++key) ASSERT_EQ(bios_read_key(), key);
    // Keys 16 to 20 came while the buffer was full.
    keyboard_queue_key(99);
    EXPECT_EQ(bios_read_key(), 99);
}

TEST_F(KeyWaitWithDisplay, EachWaitPresentsTheCurrentFrameFirst) {
    keyboard_queue_key('a');
    keyboard_queue_key('b');
    unsigned before = display_.presents;
    bios_read_key();
    EXPECT_EQ(display_.presents, before + 1);
    bios_read_key();
    EXPECT_EQ(display_.presents, before + 2);
}

}  // namespace
