// The browser's entry point: mode 13h shows on the page's canvas; runs the
// program.
#include "main/main.h"
#include "platform/pc/display_owner.h"
#include "platform/web/web.h"

int main() {
    display_owner_open_with(web::open_canvas_display);
    START();
}
