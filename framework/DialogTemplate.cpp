/*
 * Walks an in-memory dialog template of either layout with a bounds-checked reader, recording
 * where each item's bytes start and end. It then copies the header and every item whose class is
 * not a "{...}" string into a new block, rewriting the item count. The reader's failure is sticky,
 * so a run of unchecked reads can be verified by one Ok() call. Nothing is written to the outputs
 * until the whole block has parsed.
 */
#include "framework/DialogTemplate.h"

#include <cstring>

namespace {

// Template style bits that decide the font block.
constexpr uint32_t kDsSetFont = 0x40;

// The fixed parts of the two header and item layouts (packed as in a resource: WORD aligned).
#pragma pack(push, 2)
struct CTemplateHeader {
    uint32_t style;
    uint32_t exStyle;
    uint16_t count;
    int16_t x, y, cx, cy;
};
struct CTemplateHeaderEx {
    uint16_t version;
    uint16_t signature;
    uint32_t helpId;
    uint32_t exStyle;
    uint32_t style;
    uint16_t count;
    int16_t x, y, cx, cy;
};
struct CItemHeader {
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    uint16_t id;
};
struct CItemHeaderEx {
    uint32_t helpId;
    uint32_t exStyle;
    uint32_t style;
    int16_t x, y, cx, cy;
    uint32_t id;
};
#pragma pack(pop)
static_assert(sizeof(CTemplateHeader) == 18, "DLGTEMPLATE layout");
static_assert(sizeof(CTemplateHeaderEx) == 26, "DLGTEMPLATEEX layout");
static_assert(sizeof(CItemHeader) == 18, "DLGITEMTEMPLATE layout");
static_assert(sizeof(CItemHeaderEx) == 24, "DLGITEMTEMPLATEEX layout");

// A bounds-checked reader over the block; offsets are from the template's start.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t Offset() const { return m_offset; }
    bool Ok() const { return m_ok; }

    // The bound is written as m_size - m_offset because m_offset never exceeds m_size. The
    // subtraction cannot wrap, and an oversized read fails instead of overflowing a sum.
    template <class T> bool Read(T* out) {
        if (!m_ok || m_size - m_offset < sizeof(T))
            return Fail();
        std::memcpy(out, m_data + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return true;
    }
    bool Skip(size_t bytes) {
        if (!m_ok || m_size - m_offset < bytes)
            return Fail();
        m_offset += bytes;
        return true;
    }
    bool Word(uint16_t* out) { return Read(out); }
    // A zero-terminated UTF-16 string; its characters (without the zero) to *text if given.
    bool String(std::u16string* text) {
        for (;;) {
            uint16_t ch = 0;
            if (!Word(&ch))
                return false;
            if (ch == 0)
                return true;
            if (text)
                text->push_back(static_cast<char16_t>(ch));
        }
    }
    // A menu, class or title field: 0x0000 (none), 0xFFFF and an ordinal, or a string.
    bool StringOrOrdinal(std::u16string* text, bool* isOrdinal) {
        uint16_t first = 0;
        if (!Word(&first))
            return false;
        if (isOrdinal)
            *isOrdinal = first == 0xFFFF;
        if (first == 0)
            return true;
        // An ordinal is the 0xFFFF marker plus one more word holding the value, which is skipped,
        // not returned.
        if (first == 0xFFFF)
            return Skip(2);
        // Otherwise the word already read is the string's first character, so it is kept before
        // the rest is read.
        if (text)
            text->push_back(static_cast<char16_t>(first));
        return String(text);
    }
    bool AlignDword() {
        // Offsets count from the template's start, so rounding the offset aligns relative to it.
        // Example: offset 37 rounds to 40.
        size_t aligned = (m_offset + 3) & ~static_cast<size_t>(3);
        // Clamping keeps m_offset within m_size, so a following read fails rather than running
        // past the block.
        if (aligned > m_size) {
            // Trailing padding of the last item may be absent.
            m_offset = m_size;
            return true;
        }
        m_offset = aligned;
        return true;
    }

private:
    bool Fail() {
        m_ok = false;
        return false;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_ok = true;
};

struct CParsedItem {
    size_t begin; // offset of the item's fixed part
    size_t end;   // offset just past its creation data
    bool classId;
    CDialogClassIdControl info;
};

// Keeps ASCII characters and replaces every other UTF-16 unit with '?'.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t ch : text)
        out.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return out;
}

// The fixed part of one item, either layout, into the control description.
template <class Header, class Reader> bool ReadItemHeader(Reader& reader, CDialogClassIdControl* info) {
    Header fixed;
    if (!reader.Read(&fixed))
        return false;
    info->id = fixed.id;
    info->style = fixed.style;
    info->exStyle = fixed.exStyle;
    info->x = fixed.x;
    info->y = fixed.y;
    info->cx = fixed.cx;
    info->cy = fixed.cy;
    return true;
}

} // namespace

bool IsExtendedDialogTemplate(const void* data, size_t size) {
    if (!data || size < 4)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Version 1 as a little-endian word (01 00) followed by the 0xFFFF signature word.
    return bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

bool SplitClassIdControls(const void* data, size_t size, std::vector<uint8_t>* stripped,
                          std::vector<CDialogClassIdControl>* removed) {
    if (!data || !stripped || !removed)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const bool extended = IsExtendedDialogTemplate(data, size);
    CReader reader(bytes, size);

    uint32_t style = 0;
    uint16_t count = 0;
    size_t countOffset = 0;
    if (extended) {
        CTemplateHeaderEx header;
        if (!reader.Read(&header))
            return false;
        style = header.style;
        count = header.count;
        // Remembered so the kept count can be patched into the copied header later. The count sits
        // at byte 16 in the extended layout and byte 8 in the plain one.
        countOffset = offsetof(CTemplateHeaderEx, count);
    } else {
        CTemplateHeader header;
        if (!reader.Read(&header))
            return false;
        style = header.style;
        count = header.count;
        countOffset = offsetof(CTemplateHeader, count);
    }
    reader.StringOrOrdinal(nullptr, nullptr); // menu
    reader.StringOrOrdinal(nullptr, nullptr); // window class
    reader.StringOrOrdinal(nullptr, nullptr); // title
    // The font block is a point size, then for the extended layout four bytes of weight, italic
    // and character set, then the face name.
    if (style & kDsSetFont) {                 // DS_SETFONT, also part of DS_SHELLFONT
        uint16_t pointSize = 0;
        reader.Word(&pointSize);
        if (extended)
            reader.Skip(4); // weight, italic, character set
        reader.String(nullptr);
    }
    // One check covers every read since the header, because any failure stays recorded.
    if (!reader.Ok())
        return false;
    const size_t headerEnd = reader.Offset();

    std::vector<CParsedItem> items;
    for (uint16_t i = 0; i < count; ++i) {
        // Each item starts on a DWORD boundary from the template's start, so begin is taken after
        // aligning.
        reader.AlignDword();
        CParsedItem item = {};
        item.begin = reader.Offset();
        if (!(extended ? ReadItemHeader<CItemHeaderEx>(reader, &item.info)
                       : ReadItemHeader<CItemHeader>(reader, &item.info)))
            return false;
        std::u16string className;
        bool ordinal = false;
        reader.StringOrOrdinal(&className, &ordinal);
        reader.StringOrOrdinal(nullptr, nullptr); // title
        uint16_t extra = 0;
        // The size word is read first and then that many bytes are skipped; a count running past
        // the block fails the item.
        reader.Word(&extra); // creation data: its byte count, then the bytes
        reader.Skip(extra);
        if (!reader.Ok())
            return false;
        item.end = reader.Offset();
        // Only a class given as a string beginning with '{' is taken out; a class given by ordinal
        // is always kept.
        item.classId = !ordinal && !className.empty() && className[0] == u'{';
        if (item.classId)
            item.info.classId = Narrow(className);
        items.push_back(item);
    }

    // The copy begins with the header and font block exactly as they were, so the count field lies
    // at countOffset.
    std::vector<uint8_t> out(bytes, bytes + headerEnd);
    std::vector<CDialogClassIdControl> taken;
    uint16_t kept = 0;
    for (const CParsedItem& item : items) {
        if (item.classId) {
            taken.push_back(item.info);
            continue;
        }
        // Padding with zeros before each kept item keeps it DWORD aligned. Example: a header
        // ending at byte 37 gets three zero bytes, so the first kept item starts at 40.
        out.resize((out.size() + 3) & ~static_cast<size_t>(3), 0);
        out.insert(out.end(), bytes + item.begin, bytes + item.end);
        ++kept;
    }
    // Example: with three items where the middle one is "{...}", the copy holds items one and
    // three with count 2, and removed holds the middle control.
    std::memcpy(out.data() + countOffset, &kept, sizeof(kept));
    *stripped = std::move(out);
    *removed = std::move(taken);
    return true;
}
