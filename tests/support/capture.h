// Captures what the console writes while a piece of the core runs.
#pragma once
#include <functional>
#include <string>

// Runs `work` with standard output sent to a file, and returns the bytes
// the console wrote meanwhile.
std::string capture_console(const std::function<void()>& work);
