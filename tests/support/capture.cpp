/*
 * Points descriptor 1 at a temporary file while the work runs, then restores it and reads the file
 * back.
 */
#include "support/capture.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/pc/console.h"

std::string capture_console(const std::function<void()>& work) {
    // Bytes still buffered from before would otherwise land in the file.
    console_flush();
    fflush(stdout);
    char path[] = "/tmp/ecc16-capture-XXXXXX";
    int file = mkstemp(path);
    int saved_stdout = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    work();
    console_flush();
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    close(file);
    std::ifstream written(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << written.rdbuf();
    unlink(path);
    return bytes.str();
}
