// The program in a real terminal (a private tmux server): code page 437
// glyphs for damaged bytes, DOS-style line editing with UTF-8 input, and the
// terminal's modes as they were once the program has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace {

class TmuxTerminal {
public:
    TmuxTerminal() : socket_("ecc16-test-" + std::to_string(getpid())) {
        started_ = run(tmux() + " new-session -d -x 200 -y 60 'env -u DISPLAY -u WAYLAND_DISPLAY sh'") == 0;
    }
    ~TmuxTerminal() { run(tmux() + " kill-server 2>/dev/null"); }
    void type(const std::string& keys) { run(tmux() + " send-keys " + keys); }
    void type_literally(const std::string& text) { run(tmux() + " send-keys -l '" + text + "'"); }
    std::string screen() { return command_output(tmux() + " capture-pane -p -J"); }
    // Waits until the screen shows the text; false after the time limit.
    bool wait_for(const std::string& text, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    const std::string& folder() const { return folder_.path(); }
    bool started() const { return started_; }

private:
    std::string tmux() const { return "LANG=C.UTF-8 tmux -u -L " + socket_; }
    static int run(const std::string& command) { return system(command.c_str()); }
    std::string socket_;
    const TemporaryFolder folder_{"terminal"};
    bool started_ = false;
};

TEST(Terminal, GlyphsLineEditingAndRestoredModes) {
    TmuxTerminal terminal;
    ASSERT_TRUE(terminal.started());
    const std::string& folder = terminal.folder();
    terminal.type("'stty -g > " + folder + "/before; cd " ECC16_BUILD_DIR " && " ECC16_PROGRAM
                  "; echo END:$?; stty -g > " + folder + "/after' Enter");
    ASSERT_TRUE(terminal.wait_for("Saisir une chaine de caracteres:", 30)) << terminal.screen();

    // X, é (82h), a euro sign (no byte: refused), q erased, a cursor key
    // (ignored), z: the line is X é z.
    terminal.type("X");
    terminal.type_literally("é");
    terminal.type_literally("€");
    terminal.type("q BSpace Left z Enter");
    ASSERT_TRUE(terminal.wait_for("Chaine apres correction: ", 30)) << terminal.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string screen = terminal.screen();

    EXPECT_NE(screen.find("Saisir une chaine de caracteres:Xéz\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Chaine en hexadecimal: 58 0C 82 A5 7A C0 \n"), std::string::npos) << screen;
    // The damaged bytes 18h, 82h, 7Bh show as their glyphs.
    EXPECT_NE(screen.find("Chaine apres ajout du bruit:↑é{\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Chaine apres correction: Xéz\n"), std::string::npos) << screen;
    // LF then CR leaves each line at column 0 with nothing stray.
    EXPECT_NE(screen.find("\nSa distance de hamming est de: 5\n\nSaisir"), std::string::npos) << screen;

    // One key ends the text part; three more take the picture part through.
    for (const char* key : {"a", "b", "c", "d"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        terminal.type(key);
    }
    ASSERT_TRUE(terminal.wait_for("END:", 120)) << terminal.screen();
    EXPECT_NE(terminal.screen().find("END:0"), std::string::npos) << terminal.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string before = read_file(folder + "/before"), after = read_file(folder + "/after");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after);
}

}  // namespace

namespace {

// A byte that cannot continue a UTF-8 character is a key of its own: the
// lone lead byte C3h and the letter after it are two key presses, so with
// two more keys the four waits of the run are over.
TEST(Terminal, AByteThatCannotContinueACharacterIsTheNextKey) {
    TmuxTerminal terminal;
    ASSERT_TRUE(terminal.started());
    terminal.type("'cd " ECC16_BUILD_DIR " && " ECC16_PROGRAM "; echo END:$?' Enter");
    ASSERT_TRUE(terminal.wait_for("Saisir une chaine de caracteres:", 30)) << terminal.screen();
    terminal.type("A b Enter");
    ASSERT_TRUE(terminal.wait_for("Chaine apres correction: Ab", 30)) << terminal.screen();
    terminal.type("-H c3 61");
    terminal.type("b");
    terminal.type("c");
    EXPECT_TRUE(terminal.wait_for("END:0", 60)) << terminal.screen();
}

}  // namespace
