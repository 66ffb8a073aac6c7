// DEMOTEXT: one typed line encoded, dumped, damaged by the noise channel,
// shown damaged, corrected and shown corrected.
#include "main/main.h"
#include "IO/io.h"

uint8_t BUFFER[BUFFER_SIZE];
Codeword BUFFER_CODE[BUFFER_CODE_WORDS];

static const uint8_t STRINTRO[] = "Saisir une chaine de caracteres:$";
static const uint8_t STRAPBRUIT[] = "Chaine apres ajout du bruit:$";
static const uint8_t STRAPCORRECT[] = "Chaine apres correction: $";

void DEMOTEXT() {
    PRINT(STRINTRO);
    uint16_t typed = READ(BUFFER, BUFFER_SIZE);
    ENDLINE();
    // READ puts the capacity in byte 0 and the count in byte 1, so the characters start at byte 2;
    // a 200-byte buffer holds at most 197 of them.
    ENCODE(BUFFER + 2, BUFFER_CODE, typed);
    TRACE(BUFFER_CODE, typed);
    ADDNOISERAF(BUFFER_CODE, typed, typed, TEXT_NOISE_MIX_TERM, TEXT_NOISE_ORIGIN);
    *EXTRACTFROMCODE(BUFFER_CODE, BUFFER, typed) = '$';
    ENDLINE();
    PRINT(STRAPBRUIT);
    PRINTLN(BUFFER);
    TRACE(BUFFER_CODE, typed);
    ENDLINE();
    // The corrected text overwrites the damaged one at the same length, so the '$' stored after
    // the extraction still ends it for PRINTLN.
    DECODE(BUFFER_CODE, BUFFER, typed);
    PRINT(STRAPCORRECT);
    PRINTLN(BUFFER);
    TRACE(BUFFER_CODE, typed);
}
