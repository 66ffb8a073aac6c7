// The BIOS type-ahead buffer (keyboard_buffer.cpp): keys that a display
// collects, 15 at most; a key pressed when it is full is dropped.
#pragma once
#include <stdint.h>

void keyboard_queue_key(uint16_t key);
// Takes the oldest key; false when there is none.
bool keyboard_take_queued_key(uint16_t* key);
