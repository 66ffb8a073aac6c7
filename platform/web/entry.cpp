// The browser's entry point: runs the program.
#include "main/main.h"

int main() { START(); }
