/*
 * Implements the heap buffer with its lock, focus window and owner link, plus a hex dump that goes
 * to a replaceable sink. An owning buffer frees its block on destruction; a view shares the
 * owner's pointer, and resizing through a view replaces the owner's block and length too. The
 * focus window only narrows what EffectiveData and EffectiveSize report, and Resize counts from
 * its offset.
 */
#include "sysutil/Binary.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/TextCodec.h"

namespace {

// The text goes to the box as UTF-16 converted from code page 932, whatever the system's
// ANSI code page.
void ShowInMessageBox(const char* caption, const char* text) {
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

// Where Dump sends its text; SetDumpSink replaces it.
CBinary::DumpSink g_dumpSink = ShowInMessageBox;

// Formats one 16-byte row: the address and offset come apart from the row so a zero-padded last
// row still shows its real address; bytes from 0x20 to 0x7F print as themselves, all others as the
// byte 0xA5.
void AppendLine(CString& out, const BYTE* address, int offset, const BYTE* row) {
    char text[17];
    for (int i = 0; i < 16; ++i)
        text[i] = (row[i] >= 0x20 && row[i] <= 0x7F) ? static_cast<char>(row[i]) : '\xA5';
    text[16] = '\0';
    // The whole address: the build is 64-bit.
    out.AppendFormat("%016llX  %08X  %02X %02X %02X %02X %02X %02X %02X %02X  %02X %02X %02X %02X %02X %02X %02X "
                     "%02X  %s\n",
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)),
                     static_cast<unsigned>(offset), row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7],
                     row[8], row[9], row[10], row[11], row[12], row[13], row[14], row[15], text);
}

} // namespace

CBinary::CBinary() = default;

// The block is filled while still unlocked and only then locked, so SetSize and Resize refuse it
// later; a size of 0 or less or a failed allocation leaves an empty locked buffer.
CBinary::CBinary(int size, BYTE fill) {
    if (size > 0 && SetSize(size))
        std::memset(m_data, fill, static_cast<size_t>(size));
    m_locked = 1;
}

// The view returns by move, and the move constructor keeps m_owner on the owner because the view's
// owner is not itself.
CBinary CBinary::ViewOf(CBinary& owner) {
    CBinary view;
    view.m_data = owner.m_data;
    view.m_length = owner.m_length;
    view.m_owner = &owner;
    return view;
}

// The copy always owns its bytes; lock and focus are copied too, and a failed allocation yields an
// empty buffer rather than an error.
CBinary::CBinary(const CBinary& other)
    : m_locked(other.m_locked), m_focusOffset(other.m_focusOffset), m_focusLength(other.m_focusLength) {
    if (other.m_length > 0) {
        m_data = static_cast<BYTE*>(std::malloc(static_cast<size_t>(other.m_length)));
        if (m_data) {
            std::memcpy(m_data, other.m_data, static_cast<size_t>(other.m_length));
            m_length = other.m_length;
        }
    }
}

// An owning source hands ownership to this object; the source keeps itself as owner but with a
// null block, so its destructor frees nothing.
CBinary::CBinary(CBinary&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_locked(other.m_locked), m_focusOffset(other.m_focusOffset),
      m_focusLength(other.m_focusLength), m_owner(other.m_owner == &other ? this : other.m_owner) {
    other.m_data = nullptr;
    other.m_length = 0;
}

// Views never free: the block belongs to their owner.
CBinary::~CBinary() {
    if (m_owner == this)
        std::free(m_data);
}

BYTE* CBinary::EffectiveData() const {
    if (m_focusOffset < 0)
        return m_data;
    // A focus offset at or past the end shows no bytes at all.
    return m_focusOffset < m_length ? m_data + m_focusOffset : nullptr;
}

int CBinary::EffectiveSize() const {
    if (m_focusOffset < 0)
        return m_length;
    if (m_focusOffset >= m_length)
        return 0;
    // Never past the block, whatever the focus length says.
    const int rest = m_length - m_focusOffset;
    // Example: length 10, focus offset 4 leaves 6; focus length 3 gives 3, focus length 10 or -1
    // gives 6.
    return (m_focusLength >= 0 && m_focusLength < rest) ? m_focusLength : rest;
}

// Only this object's own lock is checked. Example: length 4, SetSize(6) copies 4 bytes and zeroes
// 2; a size of 0 or less frees the block and leaves null with length 0.
int CBinary::SetSize(int size) {
    if (m_locked)
        return 0;
    BYTE* block = nullptr;
    if (size > 0) {
        block = static_cast<BYTE*>(std::malloc(static_cast<size_t>(size)));
        if (!block)
            return 0;
        int keep = m_length < size ? m_length : size;
        if (keep > 0)
            std::memcpy(block, m_data, static_cast<size_t>(keep));
        std::memset(block + keep, 0, static_cast<size_t>(size - keep));
    } else {
        size = 0;
    }
    std::free(m_data);
    m_data = block;
    m_length = size;
    // For a view, the block freed above was the owner's, so the owner must take the new pointer
    // and length.
    if (m_owner != this) {
        m_owner->m_data = block;
        m_owner->m_length = size;
    }
    return 1;
}

int CBinary::Empty() {
    return SetSize(0);
}

int CBinary::Resize(int size) {
    if (m_locked)
        return 0;
    // Example: focus offset 4, Resize(10) asks SetSize for 14 bytes, so 10 lie after the offset.
    return SetSize(size + (m_focusOffset < 0 ? 0 : m_focusOffset));
}

CString CBinary::FormatDump(const CString& title) const {
    CString out;
    // The pointer as sixteen upper-case digits, the same whichever C library formats it.
    out.Format("%s\n\nbuff = %016llX, length = %d, %s, focus[%d][%d], %s\n\n", title.GetString(),
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m_data)), m_length,
               m_locked ? "Locked" : "Free", m_focusOffset, m_focusLength, m_owner == this ? "substance" : "virtual");
    const int full = m_length / 16;
    for (int line = 0; line < full; ++line)
        AppendLine(out, m_data + line * 16, line * 16, m_data + line * 16);
    const int rest = m_length % 16;
    if (rest > 0) {
        BYTE row[16] = {};
        // The last partial row is copied into a zeroed row so AppendLine never reads past the
        // block.
        std::memcpy(row, m_data + full * 16, static_cast<size_t>(rest));
        AppendLine(out, m_data + full * 16, full * 16, row);
    }
    return out;
}

void CBinary::Dump(CString title) const {
    CString text = FormatDump(title);
    // With the default sink this blocks until the message box is closed.
    g_dumpSink("CBinary dumping", text);
}

CBinary::DumpSink CBinary::SetDumpSink(DumpSink sink) {
    DumpSink old = g_dumpSink;
    // Null restores the message box; the old sink is returned so a test can put it back.
    g_dumpSink = sink ? sink : ShowInMessageBox;
    return old;
}
