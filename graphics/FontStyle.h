// The style words of a font description: English or Japanese words anywhere in a free text
// switch on bold, italic, underline and strike-out. Pure: no platform headers, builds natively.
#pragma once
#include <cstddef>

#include "framework/String.h"

struct SFontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// A word counts only where it starts on a character boundary of the code-page-932 text.
SFontStyle ParseFontStyle(const CString& style);

// Bytes of face that fit a face-name field of limit bytes (NUL included) without cutting a
// double-byte character.
size_t FontFaceBytes(const char* face, size_t limit);
