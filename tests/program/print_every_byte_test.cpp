// Every byte value printed through PRINT on a real terminal (tmux): each
// shows as its code page 437 glyph, one cell each, except the five that act
// as on DOS (BEL, BS, TAB, LF, CR); no byte starts a control sequence, so
// the terminal's modes, title and colours are as they were, and nothing
// follows the text but the shell.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace {

// The glyphs of bytes 00h-FFh without 07h, 08h, 09h, 0Ah, 0Dh and '$', in
// order: code page 437 as the PC's text mode draws it (00h blank, FFh a
// no-break space).
const char* const EVERY_GLYPH =
    " ☺☻♥♦♣♠♂♀♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(EveryByteOnATerminal, ShowsItsGlyphAndChangesNoTerminalState) {
    TmuxPane pane(300, 40);
    ASSERT_TRUE(pane.started());
    const std::string folder = pane.folder();
    write_file(folder + "/run.sh",
               "stty -g > " + folder + "/before\n"
               ECC16_BUILD_DIR "/print_every_byte\n"
               "echo END:$?\n"
               "stty -g > " + folder + "/after\n");
    ASSERT_TRUE(pane.wait_for("$", 10)) << pane.screen();
    pane.type("clear Enter");
    ASSERT_TRUE(TmuxPane::wait_until([&] { return pane.screen().find("clear") == std::string::npos; }, 10));
    const std::string modes_before = pane.modes();
    pane.type("'sh " + folder + "/run.sh' Enter");
    ASSERT_TRUE(pane.wait_for("END:", 20)) << pane.screen();
    ASSERT_TRUE(TmuxPane::wait_until([&] { return !read_file(folder + "/after").empty(); }, 10));

    const std::string expected = std::string("\n") + EVERY_GLYPH + "|\n"
                                 "<>ac|   |\n"  // BEL shows nothing, BS steps back, TAB to column 8
                                 "zy\n"         // CR back to column 0
                                 "p\n q\n"      // LF down, without going back to column 0
                                 "$\n"
                                 "END:0\n";
    const std::string screen = pane.screen();
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
    EXPECT_EQ(pane.modes(), modes_before);
    EXPECT_EQ(read_file(folder + "/before"), read_file(folder + "/after"));
    // No colour or attribute was set on any cell.
    EXPECT_EQ(pane.screen_with_attributes().find('\x1b'), std::string::npos) << pane.screen_with_attributes();
}

}  // namespace
