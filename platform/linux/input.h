// What Linux's standard input (input.cpp) offers beyond platform/pc/input.h:
// a reset for tests and fuzzing, which put one standard input after
// another in place. The program never calls it.
#pragma once

// Forgets what was read ahead and the end of input, so that a new standard
// input can be put in place; as_terminal 1 or 0 says whether to take it for
// a terminal, -1 asks the system again.
void input_reset_for_tests(int as_terminal);
