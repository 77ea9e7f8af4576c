/*
 * Tests CBinary, a byte buffer with a Free or Locked state, a focus window given by an offset and
 * a length, and views that share an owner's storage. The BinaryDump fixture installs a capturing
 * dump sink in SetUp and restores the previous sink in TearDown, so Dump output lands in g_caption
 * and g_text and g_shown counts the calls. The other tests cover sizing, locking, how the focus
 * window clamps, and resizing an owner through a view.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sysutil/Binary.h"

namespace {

CString g_caption;
CString g_text;
int g_shown = 0;

// Has the DumpSink signature; each call overwrites the previous capture, so a test only ever reads
// the most recent dump.
void Capture(const char* caption, const char* text) {
    g_caption = caption;
    g_text = text;
    ++g_shown;
}

class BinaryDump : public ::testing::Test {
protected:
    void SetUp() override {
        // SetDumpSink returns the sink it replaces, and TearDown puts that sink back so later
        // tests get the usual behaviour.
        m_old = CBinary::SetDumpSink(Capture);
        g_caption.Empty();
        g_text.Empty();
        g_shown = 0;
    }
    void TearDown() override { CBinary::SetDumpSink(m_old); }

    // Formats a pointer as 16 uppercase hex digits, the width the dump uses for addresses, so the
    // expected text matches whatever address the buffer gets.
    static CString Address(const void* p) {
        CString s;
        s.Format("%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        return s;
    }

    CBinary::DumpSink m_old = nullptr;
};

} // namespace

TEST_F(BinaryDump, EmptyBufferShowsTheHeaderOnly) {
    CBinary empty;
    empty.Dump("t");
    EXPECT_EQ(1, g_shown);
    EXPECT_EQ(CString("CBinary dumping"), g_caption);
    // An empty buffer dumps with a zero address, length 0 and no hex rows after the header.
    EXPECT_EQ(CString("t\n\nbuff = 0000000000000000, length = 0, Free, focus[-1][-1], substance\n\n"), g_text);
}

TEST_F(BinaryDump, FullLineAndZeroFilledRest) {
    CBinary buffer;
    ASSERT_EQ(1, buffer.SetSize(20));
    BYTE* d = buffer.GetData();
    const BYTE bytes[20] = {'A', 'B', 'C', 'D', 'E',  'F',  'G',  'H',  'I',  'J',
                            'K', 'L', 'M', 'N', 0x5C, 0x20, 0x7F, 0x80, 0x1F, 0x95};
    std::memcpy(d, bytes, sizeof bytes);
    buffer.Dump("dump");

    // The 20 bytes fill two 16-byte rows, and the second row pads its missing 12 bytes with 00. In
    // the text column, 0x5C and 0x20 print as themselves, while 0x80, 0x1F, 0x95 and the padding
    // print as byte 0xA5; 0x7F also passes through unchanged.
    CString expected = "dump\n\nbuff = " + Address(d) + ", length = 20, Free, focus[-1][-1], substance\n\n";
    // Whole 64-bit addresses; the offsets keep eight digits.
    expected += Address(d) + "  00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 5C 20  ABCDEFGHIJKLMN\\ \n";
    expected += Address(d + 16) + "  00000010  7F 80 1F 95 00 00 00 00  00 00 00 00 00 00 00 00  \x7F" +
                CString('\xA5', 15) + "\n";
    EXPECT_EQ(expected, g_text);
}

TEST_F(BinaryDump, LockedViewWithFocus) {
    // A buffer built with a size and a fill value starts out locked, which is what
    // SizeLockAndFocus checks.
    CBinary owner(4, 0xEE);
    CBinary view = CBinary::ViewOf(owner);
    view.Lock(true);
    view.SetFocus(2, -1);
    view.Dump("v");
    // A view shows its owner's length and is labelled virtual, where an owning buffer is labelled
    // substance.
    EXPECT_NE(-1, g_text.Find(", length = 4, Locked, focus[2][-1], virtual\n\n"));
    EXPECT_NE(-1, g_text.Find("  00000000  EE EE EE EE 00 00 00 00  00 00 00 00 00 00 00 00  "));
}

TEST_F(BinaryDump, FocusPastTheBlockListsOnlyTheBlock) {
    CBinary b(4, 0xAB);
    // Offset 2 with length 5 on a 4-byte block clamps to 4 - 2 = 2 effective bytes. The dump still
    // lists the whole block from offset 0 and prints the focus values as they were set.
    b.SetFocus(2, 5);
    EXPECT_EQ(2, b.EffectiveSize());
    b.Dump("f");
    CString expected = "f\n\nbuff = " + Address(b.GetData()) + ", length = 4, Locked, focus[2][5], substance\n\n";
    expected += Address(b.GetData()) + "  00000000  AB AB AB AB 00 00 00 00  00 00 00 00 00 00 00 00  " +
                CString('\xA5', 16) + "\n";
    EXPECT_EQ(expected, g_text);
}

TEST(Binary, SizeLockAndFocus) {
    CBinary locked(3, 0x11);
    EXPECT_TRUE(locked.IsLocked());
    // A locked buffer refuses both SetSize and Resize by returning 0, and keeps its length and its
    // bytes.
    EXPECT_EQ(0, locked.SetSize(8));
    EXPECT_EQ(0, locked.Resize(8));
    EXPECT_EQ(3, locked.GetLength());
    EXPECT_EQ(0x11, locked.GetData()[2]);

    CBinary b;
    // A default buffer holds no storage, so GetData stays null until SetSize is called.
    EXPECT_EQ(nullptr, b.GetData());
    ASSERT_EQ(1, b.SetSize(2));
    b.GetData()[0] = 1;
    b.GetData()[1] = 2;
    // Growing the buffer keeps the existing bytes and zero-fills the new ones.
    ASSERT_EQ(1, b.SetSize(5));
    const BYTE grown[5] = {1, 2, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(grown, b.GetData(), 5));

    // Effective bytes follow the focus window.
    EXPECT_EQ(b.GetData(), b.EffectiveData());
    EXPECT_EQ(5, b.EffectiveSize());
    b.SetFocus(1, -1);
    EXPECT_EQ(b.GetData() + 1, b.EffectiveData());
    EXPECT_EQ(4, b.EffectiveSize());
    b.SetFocus(1, 2);
    EXPECT_EQ(2, b.EffectiveSize());
    // An offset equal to the length leaves nothing, so EffectiveData is null and EffectiveSize is
    // 0.
    b.SetFocus(5, -1);
    EXPECT_EQ(nullptr, b.EffectiveData());
    EXPECT_EQ(0, b.EffectiveSize());
    // A focus length that runs past the block stops at its end.
    struct Case {
        int offset, length, size;
    } clamped[] = {{2, 5, 3}, {0, 6, 5}, {4, 2, 1}, {1, 4, 4}, {0, 0, 0}};
    for (const Case& c : clamped) {
        b.SetFocus(c.offset, c.length);
        EXPECT_EQ(c.size, b.EffectiveSize()) << c.offset << "," << c.length;
    }

    // Resize counts from the focus offset.
    b.SetFocus(3, -1);
    // With the offset at 3, Resize(4) sets the total length to 3 + 4 = 7.
    ASSERT_EQ(1, b.Resize(4));
    EXPECT_EQ(7, b.GetLength());
    // Empty returns 1 and drops the storage, leaving a null pointer and length 0.
    EXPECT_EQ(1, b.Empty());
    EXPECT_EQ(nullptr, b.GetData());
    EXPECT_EQ(0, b.GetLength());
}

TEST(Binary, ViewResizesItsOwner) {
    CBinary owner;
    ASSERT_EQ(1, owner.SetSize(2));
    CBinary view = CBinary::ViewOf(owner);
    // SetSize on a view resizes the owner's storage, and afterwards both still point at the same
    // data.
    ASSERT_EQ(1, view.SetSize(6));
    EXPECT_EQ(6, owner.GetLength());
    EXPECT_EQ(owner.GetData(), view.GetData());
}
