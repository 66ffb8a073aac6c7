// The BIOS type-ahead buffer, as a ring.
#include "platform/pc/keyboard_buffer.h"

static uint16_t type_ahead[TYPE_AHEAD_KEYS];
// Index of the oldest key; the count, not a second index, tells a full ring from an empty one.
static unsigned type_ahead_first;
static unsigned type_ahead_count;

void keyboard_queue_key(uint16_t key) {
    if (type_ahead_count == TYPE_AHEAD_KEYS) return;
    // With the oldest at 13 and 4 held, the new key goes to 17 % 15 = 2.
    type_ahead[(type_ahead_first + type_ahead_count) % TYPE_AHEAD_KEYS] = key;
    ++type_ahead_count;
}

bool keyboard_take_queued_key(uint16_t* key) {
    // When empty, *key keeps the caller's value.
    if (type_ahead_count == 0) return false;
    *key = type_ahead[type_ahead_first];
    type_ahead_first = (type_ahead_first + 1) % TYPE_AHEAD_KEYS;
    --type_ahead_count;
    return true;
}
