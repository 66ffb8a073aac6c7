// A real terminal for the tests: one pane of a private tmux server with a
// shell in it, a scratch folder, keys typed as tmux sends them (or as raw
// bytes), and what tmux knows of the pane's state (the modes that control
// sequences set, the cursor). Every wait is bounded; the server and the
// folder go away with the object.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/run_program.h"

class TmuxPane {
public:
    // environment: "NAME=VALUE ..." set for the shell (no display otherwise).
    TmuxPane(int columns = 120, int rows = 40, const std::string& environment = "")
        : socket_("ecc16-pane-" + std::to_string(getpid()) + "-" + std::to_string(counter()++)) {
        started_ = run(tmux() + " new-session -d -x " + std::to_string(columns) + " -y " +
                       std::to_string(rows) + " 'env -u DISPLAY -u WAYLAND_DISPLAY " + environment +
                       " PS1=$ sh'") == 0;
    }
    ~TmuxPane() { run(tmux() + " kill-server 2>/dev/null"); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool started() const { return started_; }
    const std::string& folder() const { return folder_.path(); }

    // Keys by tmux's names ("Enter", "C-c") or literal words.
    void type(const std::string& keys) { run(tmux() + " send-keys " + keys); }
    void type_literally(const std::string& text) { run(tmux() + " send-keys -l '" + text + "'"); }
    // Bytes exactly as given, as a terminal would send them.
    void type_bytes(const std::string& bytes) {
        std::string command = tmux() + " send-keys -H";
        char hex[4];
        for (unsigned char byte : bytes) {
            snprintf(hex, sizeof hex, " %02x", byte);
            command += hex;
        }
        run(command);
    }

    std::string screen() { return command_output(tmux() + " capture-pane -p"); }
    // The screen with the attributes of each cell as control sequences.
    std::string screen_with_attributes() { return command_output(tmux() + " capture-pane -p -e"); }
    // What control sequences can change: alternate screen, cursor shown,
    // insert mode, keypad modes, mouse modes, wrap, origin mode, scroll
    // region, title, and the cursor's place.
    std::string modes() {
        return command_output(tmux() + " display-message -p '"
                         "alternate=#{alternate_on} cursor_shown=#{cursor_flag} insert=#{insert_flag} "
                         "keypad_cursor=#{keypad_cursor_flag} keypad=#{keypad_flag} "
                         "mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_all_flag}"
                         "#{mouse_sgr_flag}#{mouse_utf8_flag} wrap=#{wrap_flag} origin=#{origin_flag} "
                         "scroll=#{scroll_region_upper}-#{scroll_region_lower} title=#{pane_title}'");
    }
    // The pane's title, as the programs in it set it (OSC 2).
    std::string title() { return command_output(tmux() + " display-message -p '#{pane_title}'"); }
    bool wait_for_title(const std::string& wanted, int seconds) {
        return wait_until([&] { return title() == wanted + "\n"; }, seconds);
    }
    std::string cursor() { return command_output(tmux() + " display-message -p '#{cursor_x},#{cursor_y}'"); }

    // Waits until the screen shows the text; false after the time limit.
    bool wait_for(const std::string& text, int seconds) {
        return wait_until([&] { return screen().find(text) != std::string::npos; }, seconds);
    }
    template <typename Condition>
    static bool wait_until(Condition condition, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return condition();
    }

private:
    static int& counter() {
        static int count = 0;
        return count;
    }
    std::string tmux() const { return "LANG=C.UTF-8 tmux -u -f /dev/null -L " + socket_; }
    static int run(const std::string& command) { return system(command.c_str()); }

    std::string socket_;
    const TemporaryFolder folder_{"pane"};
    bool started_ = false;
};
