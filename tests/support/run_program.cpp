/*
 * Runs a shell command or the built program as a child process and hands back what it wrote. A
 * command's standard output is read through a pipe until it closes. The program instead gets files
 * in a temporary folder as its three streams; the parent polls for its end, then reads those files
 * before the folder is removed.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <stdio.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

std::string command_output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
    pclose(pipe);
    return text;
}

ProgramRun run_program(const std::string& input, const ProgramOptions& options) {
    const TemporaryFolder streams("run");
    std::string input_path = streams / "input";
    std::string output_path = streams / "output";
    std::string error_path = streams / "error";
    write_file(input_path, input);

    pid_t child = fork();
    if (child == 0) {
        int in = open(input_path.c_str(), O_RDONLY);
        int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // With files the child cannot block on a full pipe while the parent only polls.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        // Applied after the removals above, so a test can put DISPLAY back; "A=b=c" sets A to
        // "b=c", a bare "A" removes it.
        for (const std::string& setting : options.environment) {
            size_t equals = setting.find('=');
            if (equals == std::string::npos) unsetenv(setting.c_str());
            else setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        // Groups go first: once setuid has given up root, they can no longer be changed.
        if (options.user_id >= 0) {
            uid_t user = static_cast<uid_t>(options.user_id);
            if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(125);
        }
        std::string folder = options.working_directory.empty() ? ECC16_BUILD_DIR
                                                               : options.working_directory;
        if (chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv = {const_cast<char*>(options.program.c_str())};
        for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        _exit(127);
    }

    ProgramRun run;
    int status = 0;
    time_t deadline = time(nullptr) + options.time_limit_seconds;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        // Whole seconds, compared strictly: a limit of 5 begun at 100 kills from 106 on. The
        // blocking waitpid then reaps the child, and its SIGKILL ends up in end_signal.
        if (time(nullptr) > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(2000);
    }
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.end_signal = WTERMSIG(status);
    run.output = read_file(output_path);
    run.error_output = read_file(error_path);
    return run;
}
