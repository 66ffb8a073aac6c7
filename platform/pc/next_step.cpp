// The demonstration's waits for the user, and the titles that say them.
#include "platform/pc/next_step.h"

// Key waits count from 1 and the table from 0, so wait 3 reads entry 2, KEY_CORRECTS_PICTURE;
// waits 0 and 5 both give ANY_KEY.
NextStep next_step_at_key_wait(unsigned key_wait) {
    // The order here is the order of the waits, and must agree with the 1/4 to 4/4 written out in
    // both sets of texts below.
    static const NextStep DEMONSTRATION_KEY_WAITS[] = {
        NextStep::KEY_SHOWS_PICTURE, NextStep::KEY_DAMAGES_PICTURE, NextStep::KEY_CORRECTS_PICTURE,
        NextStep::KEY_ENDS};
    const unsigned count = sizeof DEMONSTRATION_KEY_WAITS / sizeof DEMONSTRATION_KEY_WAITS[0];
    // The lower bound is tested before the subtraction, as 0 - 1 would wrap to a huge unsigned
    // index.
    return key_wait >= 1 && key_wait <= count ? DEMONSTRATION_KEY_WAITS[key_wait - 1] : NextStep::ANY_KEY;
}

// Returns string literals, which last for the whole run and are not to be freed.
const char* next_step_title(NextStep step) {
    switch (step) {
    case NextStep::PROGRAM_RUNS: return "ecc16";
    case NextStep::TYPE_LINE: return "ecc16 \u2014 tapez une ligne, puis Entree";
    case NextStep::KEY_SHOWS_PICTURE: return "ecc16 \u2014 appuyez sur une touche (1/4) : l'image";
    case NextStep::KEY_DAMAGES_PICTURE: return "ecc16 \u2014 appuyez sur une touche (2/4) : les degats";
    case NextStep::KEY_CORRECTS_PICTURE: return "ecc16 \u2014 appuyez sur une touche (3/4) : la correction";
    case NextStep::KEY_ENDS: return "ecc16 \u2014 appuyez sur une touche (4/4) : la fin";
    case NextStep::ANY_KEY: return "ecc16 \u2014 appuyez sur une touche";
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // of a step left out.
    return "ecc16";
}

const char* next_step_in_english(NextStep step) {
    switch (step) {
    case NextStep::PROGRAM_RUNS: return "the program runs";
    case NextStep::TYPE_LINE: return "type a line, then Enter";
    case NextStep::KEY_SHOWS_PICTURE: return "press a key (1/4): the picture";
    case NextStep::KEY_DAMAGES_PICTURE: return "press a key (2/4): the damage";
    case NextStep::KEY_CORRECTS_PICTURE: return "press a key (3/4): the correction";
    case NextStep::KEY_ENDS: return "press a key (4/4): the end";
    case NextStep::ANY_KEY: return "press a key";
    }
    return "the program runs";
}
