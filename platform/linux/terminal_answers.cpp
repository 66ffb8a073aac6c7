// The terminal's answers to the colour query taken out of what it sends
// (terminal_query.h): a pure rule, byte by byte, that keeps the keys. It
// reads no clock and no descriptor; how long held bytes wait is the
// reader's (input.cpp), by terminal_answer_hold_ms.
#include <string.h>

#include "platform/linux/terminal_query.h"
#include "platform/pc/input.h"

namespace {

constexpr uint8_t ESC = 0x1B, BEL = 0x07;
constexpr uint8_t DCS_8BIT = 0x90, CSI_8BIT = 0x9B, ST_8BIT = 0x9C;

bool is_text(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// How many continuation bytes a UTF-8 lead byte announces.
unsigned continuations_after(uint8_t byte) {
    if (byte >= 0xC2 && byte < 0xE0) return 1;
    if (byte >= 0xE0 && byte < 0xF0) return 2;
    if (byte >= 0xF0 && byte < 0xF5) return 3;
    return 0;
}

}  // namespace

void TerminalAnswerFilter::hold(uint8_t byte, State next) {
    held_[held_count_++] = byte;
    state_ = next;
}

void TerminalAnswerFilter::give_up_held(uint8_t* keys, size_t* count) {
    // Held bytes give no key before they are given up: they come first.
    if (held_from_before_) given_up_from_before_ = held_before_count_;
    held_from_before_ = false;
    memcpy(keys + *count, held_, held_count_);
    *count += held_count_;
    held_count_ = 0;
    state_ = State::KEYS;
}

// The name RGB (524742) or Tc (5463), alone or with a value after '='.
void TerminalAnswerFilter::end_capability() {
    ++answers_.capabilities;
    static const char* const NAMES[] = {"524742", "5463"};
    for (const char* name : NAMES) {
        const size_t length = strlen(name);
        if (capability_valid_ && name_length_ >= length && memcmp(name_, name, length) == 0 &&
            (name_length_ == length || name_[length] == '='))
            answers_.direct_colour = true;
    }
    state_ = State::KEYS;
}

void TerminalAnswerFilter::take_byte(uint8_t byte, uint8_t* keys, size_t* count) {
    switch (state_) {
    case State::KEYS:
        if (byte >= 0x80 && byte < 0xC0 && utf8_continuations_ > 0) {
            --utf8_continuations_;
            keys[(*count)++] = byte;
            return;
        }
        utf8_continuations_ = 0;
        if (byte == ESC) hold(byte, State::ESC);
        else if (byte == DCS_8BIT) hold(byte, State::DCS_VALIDITY);
        else if (byte == CSI_8BIT) hold(byte, State::CSI_QUESTION);
        else {
            utf8_continuations_ = continuations_after(byte);
            keys[(*count)++] = byte;
        }
        return;
    case State::ESC:
        if (byte == 'P') return hold(byte, State::DCS_VALIDITY);
        if (byte == '[') return hold(byte, State::CSI_QUESTION);
        break;
    case State::DCS_VALIDITY:
        if (byte == '0' || byte == '1') {
            capability_valid_ = byte == '1';
            return hold(byte, State::DCS_PLUS);
        }
        break;
    case State::DCS_PLUS:
        if (byte == '+') return hold(byte, State::DCS_R);
        break;
    case State::DCS_R:
        if (byte == 'r') {
            held_count_ = 0;
            held_from_before_ = false;
            name_length_ = 0;
            state_ = State::DCS_TEXT;
            return;
        }
        break;
    case State::CSI_QUESTION:
        if (byte == '?') {
            held_count_ = 0;
            held_from_before_ = false;
            state_ = State::CSI_TEXT;
            return;
        }
        break;
    case State::DCS_TEXT:
        if (byte == BEL || byte == ST_8BIT) return end_capability();
        if (byte == ESC) {
            state_ = State::DCS_TEXT_ESC;
            return;
        }
        if (is_text(byte)) {
            if (name_length_ < NAME_KEPT) name_[name_length_++] = byte;
            return;
        }
        state_ = State::KEYS;  // cut short: the byte is taken afresh
        return take_byte(byte, keys, count);
    case State::DCS_TEXT_ESC:
        if (byte == '\\') return end_capability();
        // Cut short: the ESC and the byte are taken afresh.
        state_ = State::KEYS;
        take_byte(ESC, keys, count);
        return take_byte(byte, keys, count);
    case State::CSI_TEXT:
        if (byte >= 0x20 && byte <= 0x3F) return;
        state_ = State::KEYS;
        if (byte >= 0x40 && byte <= 0x7E) {
            if (byte == 'c') answers_.device_attributes = true;
            return;
        }
        return take_byte(byte, keys, count);  // cut short
    }
    // The held bytes begin no answer: they are keys, and so may the byte be.
    give_up_held(keys, count);
    take_byte(byte, keys, count);
}

size_t TerminalAnswerFilter::take(const uint8_t* bytes, size_t length, uint8_t* keys, size_t* given_up_first) {
    held_from_before_ = holding();
    held_before_count_ = held_count_;
    given_up_from_before_ = 0;
    size_t count = 0;
    for (size_t k = 0; k < length; ++k) take_byte(bytes[k], keys, &count);
    held_from_before_ = false;
    if (given_up_first != nullptr) *given_up_first = given_up_from_before_;
    return count;
}

size_t TerminalAnswerFilter::release(uint8_t* keys) {
    size_t count = 0;
    if (holding()) give_up_held(keys, &count);
    return count;
}

int terminal_answer_hold_ms(uint64_t ms_since_query, bool all_answered) {
    if (all_answered || ms_since_query >= TERMINAL_ANSWERS_LATE_MS) return INPUT_SAME_KEY_WITHIN_MS;
    return TERMINAL_ANSWER_PIECES_WITHIN_MS;
}
