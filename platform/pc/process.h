// The process, which each hosted platform supplies (process.cpp there): its
// end, by DOS function 4Ch or by the user.
#pragma once
#include <stdint.h>

// Ends the process at once and cleanly: console flushed, terminal restored,
// status given. An end with status 0 first writes the early-end report, if
// it is not empty, to standard error and ends with status 1 instead.
[[noreturn]] void process_end(int status);

// Set by the entry point: the report of failures that the program keeps to
// write at its normal end (`*length` bytes at `bytes`, read at the end).
void process_set_early_end_report(const uint8_t* bytes, const uint16_t* length);
