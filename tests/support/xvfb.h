// An Xvfb for a test: on a display number that it picks itself
// (-displayfd), so tests can run side by side, and stopped when the object
// goes. display() is empty when it did not start within 20 s.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

class Xvfb {
public:
    explicit Xvfb(const char* screen = "1280x1024x24") {
        int numbers[2];
        if (pipe(numbers) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(numbers[0]);
            int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::string descriptor = std::to_string(numbers[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(numbers[1]);
        std::string number;
        time_t deadline = time(nullptr) + 20;
        while (time(nullptr) < deadline) {
            pollfd ready = {numbers[0], POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0) continue;
            char byte;
            if (read(numbers[0], &byte, 1) != 1 || byte == '\n') break;
            number += byte;
        }
        close(numbers[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // Stops the server: asked first, killed after 5 s.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status;
        for (int waited_ms = 0; waitpid(pid_, &status, WNOHANG) != pid_; waited_ms += 50) {
            if (waited_ms >= 5000) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(50'000);
        }
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
