// The glyphs of code page 437 in UTF-8, for every byte: the C library's
// own decoder reads each as the glyph's code point, and its converter
// from CP437 gives the same bytes for 80h to FFh (below 80h it keeps the
// control codes and DEL, which the PC's screen shows as glyphs).
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wchar.h>

#include <string>

#include "platform/pc/cp437.h"

namespace {

std::string glyph_utf8(uint8_t byte) {
    uint8_t utf8[CP437_UTF8_MOST_BYTES];
    const unsigned count = cp437_to_utf8(byte, utf8);
    return std::string(reinterpret_cast<const char*>(utf8), count);
}

TEST(Cp437Utf8, EveryByteDecodesToItsGlyph) {
    locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8_locale, nullptr);
    const locale_t previous = uselocale(utf8_locale);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string utf8 = glyph_utf8(static_cast<uint8_t>(byte));
        mbstate_t state{};
        wchar_t code_point = 0;
        EXPECT_EQ(mbrtowc(&code_point, utf8.data(), utf8.size(), &state), utf8.size()) << byte;
        EXPECT_EQ(static_cast<uint32_t>(code_point), cp437_to_unicode(static_cast<uint8_t>(byte))) << byte;
    }
    uselocale(previous);
    freelocale(utf8_locale);
}

TEST(Cp437Utf8, TheUpperHalfIsTheCLibrarysCp437) {
    iconv_t converter = iconv_open("UTF-8", "CP437");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        char in = static_cast<char>(byte), out[8];
        char *in_place = &in, *out_place = out;
        size_t in_left = 1, out_left = sizeof out;
        ASSERT_NE(iconv(converter, &in_place, &in_left, &out_place, &out_left), static_cast<size_t>(-1)) << byte;
        EXPECT_EQ(glyph_utf8(static_cast<uint8_t>(byte)), std::string(out, out_place)) << byte;
    }
    iconv_close(converter);
}

}  // namespace
