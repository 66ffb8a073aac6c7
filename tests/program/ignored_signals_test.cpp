// A signal the program was started with ignored (nohup's SIGHUP, SIGTSTP
// from a shell without job control) stays ignored: the run goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

TEST(IgnoredSignals, StayIgnoredWhileTheProgramWaitsForItsLine) {
    for (int signal_number : {SIGHUP, SIGTSTP}) {
        int to_program[2], from_program[2];
        ASSERT_EQ(pipe(to_program), 0);
        ASSERT_EQ(pipe(from_program), 0);
        pid_t child = fork();
        if (child == 0) {
            signal(signal_number, SIG_IGN);
            dup2(to_program[0], 0);
            dup2(from_program[1], 1);
            close(to_program[1]);
            close(from_program[0]);
            if (chdir(ECC16_BUILD_DIR) != 0) _exit(126);
            unsetenv("DISPLAY");
            execl(ECC16_PROGRAM, ECC16_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_program[0]);
        close(from_program[1]);
        // The prompt shows once the program waits for its line.
        std::string output;
        char chunk[4096];
        alarm(60);  // a program that never prompts fails the test instead of hanging it
        while (output.find("caracteres:") == std::string::npos) {
            ssize_t got = read(from_program[0], chunk, sizeof chunk);
            if (got <= 0) {
                kill(child, SIGKILL);
                FAIL() << "no prompt: " << output;
            }
            output.append(chunk, static_cast<size_t>(got));
        }
        kill(child, signal_number);
        usleep(100000);
        ASSERT_EQ(write(to_program[1], "Ab\n", 3), 3);
        close(to_program[1]);
        ssize_t got;
        while ((got = read(from_program[0], chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<size_t>(got));
        close(from_program[0]);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        if (WIFSTOPPED(status)) kill(child, SIGKILL), waitpid(child, nullptr, 0);
        alarm(0);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal_number;
        EXPECT_NE(output.find("Chaine apres correction: Ab"), std::string::npos) << signal_number;
    }
}
