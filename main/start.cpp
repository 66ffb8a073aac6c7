// START: locates the work area, chooses the code and builds its syndrome
// table, prints the start-up report, then runs the two demonstrations and
// ends the process: with status 1 when a picture did not load, else 0.
#include "main/main.h"
#include "IO/io.h"
#include "VGA/vga.h"
#include "platform/dos.h"
#include "platform/work_area.h"

uint32_t CONVMEM;

static const uint8_t AFFICHEMATRICE[] = "Voici la matrice qui sera utilise:$";
static const uint8_t AFFICHEDISTHAM[] = "Sa distance de hamming est de: $";

void START() {
    // 64 KB above the program segment prefix, past the program's image.
    CONVMEM = (static_cast<uint32_t>(dos_psp_segment()) + WORK_AREA_PARAGRAPHS_ABOVE_PSP) * 16u;
    FINDBESTMATRIX();
    INITSYNDTABLE();
    PRINTLN(AFFICHEMATRICE);
    AFFICHERMAT();
    PRINT(AFFICHEDISTHAM);
    AFFICHERDISTHAM();
    ENDLINE();
    DEMOTEXT();
    WAITFORKEY();
    DEMOGFX();
    // A picture that did not load is reported now that text shows again.
    if (picture_load_messages_length > 0) {
        dos_write_handle(DOS_HANDLE_STDERR, picture_load_messages, picture_load_messages_length);
        dos_terminate(1);
    }
    dos_terminate(0);
}
