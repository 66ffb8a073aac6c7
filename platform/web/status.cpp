// What the visitor is to do next (platform/pc/next_step.h), for the page's
// status line (in French and English) and title, or the runner, which
// shows nothing of it.
#include "platform/pc/next_step.h"
#include "platform/web/browser.h"

void show_next_step(NextStep step) {
    web::browser_show_next_step(static_cast<int>(step), next_step_title(step), next_step_in_english(step));
}
