// The dump of a run of codewords: its bytes in memory order (data byte,
// then parity byte), once in hexadecimal and once in binary.
#include "CODE/code.h"
#include "IO/io.h"

static const uint8_t CHAINEHEXA[] = "Chaine en hexadecimal: $";
static const uint8_t CHAINEBINAIRE[] = "Chaine en binaire: $";

void TRACE(const Codeword* run, uint16_t count) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(run);
    uint16_t byte_count = static_cast<uint16_t>(2u * count);
    PRINT(CHAINEHEXA);
    CONVERTHEX(bytes, byte_count, BUFFER_TEMP);
    ENDLINE();
    PRINT(CHAINEBINAIRE);
    CONVERTBIN(bytes, byte_count, BUFFER_TEMP);
    ENDLINE();
}
