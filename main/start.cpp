// START: locates the work area, chooses the code and builds its syndrome
// table, prints the start-up report, then runs the two demonstrations and
// ends the process.
#include "main/main.h"
#include "IO/io.h"
#include "platform/dos.h"

uint32_t CONVMEM;

static const uint8_t AFFICHEMATRICE[] = "Voici la matrice qui sera utilise:$";
static const uint8_t AFFICHEDISTHAM[] = "Sa distance de hamming est de: $";

void START() {
    // 64 KB above the program segment prefix, past the program's image.
    CONVMEM = (static_cast<uint32_t>(dos_psp_segment()) + 0x1000u) * 16u;
    FINDBESTMATRIX();
    INITSYNDTABLE();
    PRINTLN(AFFICHEMATRICE);
    AFFICHERMAT();
    PRINT(AFFICHEDISTHAM);
    AFFICHERDISTHAM();
    ENDLINE();
    DEMOTEXT();
    WAITFORKEY();
    dos_terminate(0);
}
