// The font-description parser: a style word counts exactly where it starts on a character
// boundary, and a face is never cut inside a double-byte character.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "framework/Mbcs.h"
#include "graphics/FontStyle.h"

namespace {

// Tries every word at every character start, found by stepping with CharLen, including the end; a
// match that would begin on a trail byte is never tried, which is the rule the parser is held to.
bool HasWordAtBoundary(const std::string& s, const char* const* words, size_t count) {
    for (size_t w = 0; w < count; ++w) {
        size_t m = std::strlen(words[w]);
        // At i == size the step of 1 only ends the loop.
        for (size_t i = 0; i <= s.size(); i += (i < s.size() ? mbcs::CharLen(s.data(), i, s.size()) : 1)) {
            if (i + m <= s.size() && s.compare(i, m, words[w]) == 0)
                return true;
        }
    }
    return false;
}

const char* const kBold[] = {"太字", "ボールド", "BOLD", "bold", "Bold"};
const char* const kItalic[] = {"イタリック", "斜体", "ITALIC", "italic", "Italic"};
const char* const kUnderline[] = {"下線", "アンダーライン", "UNDERLINE", "underline", "Underline", "UnderLine"};
const char* const kStrikeOut[] = {"取り消し線", "取消線",    "取消し線", "STRIKEOUT",
                                  "strikeout",  "Strikeout", "StrikeOut"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    // The limit, from 0 to 39, is the buffer size handed to FontFaceBytes.
    size_t limit = in.U8() % 40;
    std::string face = in.Piece(64);
    std::string style = in.Rest();
    SFontStyle parsed = ParseFontStyle(CString(style));
    FUZZ_CHECK(parsed.bold == HasWordAtBoundary(style, kBold, 5));
    FUZZ_CHECK(parsed.italic == HasWordAtBoundary(style, kItalic, 5));
    FUZZ_CHECK(parsed.underline == HasWordAtBoundary(style, kUnderline, 6));
    FUZZ_CHECK(parsed.strikeOut == HasWordAtBoundary(style, kStrikeOut, 7));

    // The copy ends at the terminator, so a read past it is caught; a zero byte inside the face
    // makes strlen shorter than face.size().
    std::vector<char> exact(face.c_str(), face.c_str() + face.size() + 1);
    size_t n = std::strlen(exact.data());
    size_t bytes = FontFaceBytes(exact.data(), limit);
    // The limit counts the terminator, so at most limit - 1 face bytes fit, and none at a limit of
    // 0.
    FUZZ_CHECK(limit == 0 ? bytes == 0 : bytes <= limit - 1);
    FUZZ_CHECK(bytes <= n);
    size_t i = 0;
    // Walking whole characters from the start must land exactly on the returned length, so the cut
    // falls on a character boundary.
    while (i < bytes)
        i += mbcs::CharLen(exact.data(), i, n);
    FUZZ_CHECK(i == bytes);
    return 0;
}
