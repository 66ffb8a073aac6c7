// What the visitor is to do next. The modelled PC tells its platform at
// each wait for the user (the line to type, the demonstration's four key
// waits) and when the program runs on again; the platform shows it around
// the PC's screen (a window's or a terminal's title, the web page's status
// line), never on it, so the screen and every transcript stay as DOS
// gives them.
#pragma once

enum class NextStep : unsigned char {
    PROGRAM_RUNS,        // the effects, the report: nothing to do
    TYPE_LINE,           // DOS function 0Ah: the line to type
    KEY_SHOWS_PICTURE,   // the demonstration's four key waits, in order
    KEY_DAMAGES_PICTURE,
    KEY_CORRECTS_PICTURE,
    KEY_ENDS,
    ANY_KEY,             // a key wait past those four
};

// The step of the program's key wait number `key_wait` (1 for the first):
// the demonstration waits for a key after the text demonstration, then at
// the original, the damaged and the corrected picture.
NextStep next_step_at_key_wait(unsigned key_wait);

// What a title shows for the step, in the program's French (UTF-8).
const char* next_step_title(NextStep step);
// The same in English, for a line beside the title (the web page's status),
// without the program's name.
const char* next_step_in_english(NextStep step);

// Supplied by each hosted platform: shows the step around the screen.
void show_next_step(NextStep step);
