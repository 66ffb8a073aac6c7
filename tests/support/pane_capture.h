// What a tmux pane shows, read back from `capture-pane -e -p -N` (colours
// as SGR codes, trailing spaces kept): its lines of cells, each with its
// character and the 24-bit or 256-colour palette colours set for it.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/linux/terminal_colours.h"

namespace pane_capture {

using terminal_display::Rgb;

// One cell of the pane as tmux keeps it.
struct PaneCell {
    // A cell is a space with no colours until the parser says otherwise.
    uint32_t character = ' ';
    bool has_foreground = false, has_background = false;
    // Meaningful only while the matching flag is true: codes 39 and 49 clear the flag and leave
    // the old colour here.
    Rgb foreground{}, background{};
};

// The lines of cells of a capture.
inline std::vector<std::vector<PaneCell>> parse_capture(const std::string& capture) {
    // There is always a last line to append to. An empty capture gives one empty line, and a final
    // newline leaves an empty line at the end.
    std::vector<std::vector<PaneCell>> lines(1);
    // Colours set so far. They carry over line ends until a code changes them.
    PaneCell pen;
    for (size_t k = 0; k < capture.size();) {
        unsigned char byte = static_cast<unsigned char>(capture[k]);
        if (byte == '\n') {
            lines.emplace_back();
            ++k;
        } else if (byte == 0x1b && k + 1 < capture.size() && capture[k + 1] == '[') {
            // The sequence ends at its first byte from 40h to 7Eh. Sequences with another final
            // byte than m are skipped whole and give no cell.
            size_t end = k + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
            if (end < capture.size() && capture[end] == 'm') {
                std::vector<unsigned> values;
                std::string parameters = capture.substr(k + 2, end - k - 2);
                size_t start = 0;
                // Runs at least once, so that ESC [ m, with no parameters, yields a single 0 and
                // resets the pen. An empty parameter between separators also counts as 0.
                do {
                    size_t stop = parameters.find_first_of(";:", start);
                    if (stop == std::string::npos) stop = parameters.size();
                    values.push_back(stop > start ? std::stoul(parameters.substr(start, stop - start)) : 0);
                    start = stop + 1;
                } while (start <= parameters.size());
                for (size_t v = 0; v < values.size(); ++v) {
                    unsigned code = values[v];
                    if (code == 0) {
                        pen = PaneCell{};
                    } else if ((code == 38 || code == 48) && v + 2 < values.size() && values[v + 1] == 5) {
                        Rgb colour = terminal_display::palette_256_colour(static_cast<uint8_t>(values[v + 2]));
                        if (code == 38) pen.foreground = colour, pen.has_foreground = true;
                        else pen.background = colour, pen.has_background = true;
                        // Steps over the 5 and the index. Otherwise, in 38;5;0, the 0 would be
                        // read as a reset.
                        v += 2;
                    } else if ((code == 38 || code == 48) && v + 4 < values.size() && values[v + 1] == 2) {
                        Rgb colour = {static_cast<uint8_t>(values[v + 2]), static_cast<uint8_t>(values[v + 3]),
                                      static_cast<uint8_t>(values[v + 4])};
                        if (code == 38) pen.foreground = colour, pen.has_foreground = true;
                        else pen.background = colour, pen.has_background = true;
                        // 48;2;10;39;0 uses five values; the components 39 and 0 must not be taken
                        // for codes.
                        v += 4;
                    } else if (code == 39) {
                        pen.has_foreground = false;
                    } else if (code == 49) {
                        pen.has_background = false;
                    }
                }
            }
            // When the capture stops inside a sequence, this goes past its size and the outer loop
            // ends.
            k = end + 1;
        } else {
            // UTF-8: the first byte gives the length and the top bits, each following byte adds
            // six. E2 80 94 starts as 2, becomes 80h, then 2014h. A character cut off by the end
            // of the capture keeps the bits read so far.
            uint32_t character = byte;
            size_t length = 1;
            if (byte >= 0xF0) character = byte & 0x07, length = 4;
            else if (byte >= 0xE0) character = byte & 0x0F, length = 3;
            else if (byte >= 0xC0) character = byte & 0x1F, length = 2;
            for (size_t c = 1; c < length && k + c < capture.size(); ++c)
                character = (character << 6) | (static_cast<unsigned char>(capture[k + c]) & 0x3F);
            PaneCell cell = pen;
            cell.character = character;
            lines.back().push_back(cell);
            k += length;
        }
    }
    return lines;
}

}  // namespace pane_capture
