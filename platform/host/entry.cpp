// The Linux entry point: takes over the terminal and runs the program.
#include "main/main.h"
#include "platform/host/host.h"

int main() {
    terminal_take_over();
    START();
}
