/*
 * Reads style switches from a free description text and trims face names to a fixed field. Each
 * style is on when any of its spellings occurs anywhere in the text.
 */
#include "graphics/FontStyle.h"

#include <cstring>

#include "framework/Mbcs.h"

namespace {

const char* const kBold[] = {"太字", "ボールド", "BOLD", "bold", "Bold"};
const char* const kItalic[] = {"イタリック", "斜体", "ITALIC", "italic", "Italic"};
const char* const kUnderline[] = {"下線", "アンダーライン", "UNDERLINE", "underline", "Underline", "UnderLine"};
const char* const kStrikeOut[] = {"取り消し線", "取消線",    "取消し線", "STRIKEOUT",
                                  "strikeout",  "Strikeout", "StrikeOut"};

// A Find index of 0 or more is a match; the first spelling found ends the search.
template <size_t N> bool AnyWord(const CString& style, const char* const (&words)[N]) {
    for (const char* word : words)
        if (style.Find(word) >= 0)
            return true;
    return false;
}

} // namespace

SFontStyle ParseFontStyle(const CString& style) {
    SFontStyle s;
    s.bold = AnyWord(style, kBold);
    s.italic = AnyWord(style, kItalic);
    s.underline = AnyWord(style, kUnderline);
    s.strikeOut = AnyWord(style, kStrikeOut);
    return s;
}

size_t FontFaceBytes(const char* face, size_t limit) {
    if (!face || limit == 0)
        return 0;
    // One byte is kept for the NUL; e.g. limit 32 allows at most 31 bytes, fewer when a
    // double-byte character would be split.
    return mbcs::CutAtCharBoundary(face, std::strlen(face), limit - 1);
}
