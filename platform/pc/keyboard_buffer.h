// The BIOS type-ahead buffer (keyboard_buffer.cpp): keys that a display
// collects, TYPE_AHEAD_KEYS at most; a key pressed when it is full is
// dropped.
#pragma once
#include <stdint.h>

enum : unsigned { TYPE_AHEAD_KEYS = 15 };

void keyboard_queue_key(uint16_t key);
// Takes the oldest key; false when there is none.
bool keyboard_take_queued_key(uint16_t* key);
