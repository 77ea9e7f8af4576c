// CBinary: a heap block with a length, a lock flag, an optional focus window narrowing the
// visible bytes, and an owner link (itself for a buffer that owns its storage, another buffer
// for a view onto that buffer's storage).
#pragma once
#include <windows.h>

#include "framework/String.h"

class CBinary {
public:
    CBinary();
    // size bytes of fill, locked.
    CBinary(int size, BYTE fill);
    // A view onto owner's storage: it resizes the owner's block and never frees it.
    // The owner must outlive the view.
    static CBinary ViewOf(CBinary& owner);
    CBinary(const CBinary& other); // an owning copy of the bytes
    CBinary(CBinary&& other) noexcept;
    CBinary& operator=(const CBinary&) = delete;
    virtual ~CBinary();

    // The bytes the focus window shows; the size never reaches past the block.
    virtual BYTE* EffectiveData() const;
    virtual int EffectiveSize() const;
    // 0 while locked or when the allocation fails. Keeps the first bytes, zero-fills the rest.
    virtual int SetSize(int size);
    virtual int Empty();
    // Size counted from the focus offset.
    virtual int Resize(int size);
    // Lists the record and the block in a message box; returns after it is closed.
    virtual void Dump(CString title) const;

    void Lock(bool locked) { m_locked = locked ? 1 : 0; }
    // offset -1 removes the focus; length -1 means up to the end.
    void SetFocus(int offset, int length) {
        m_focusOffset = offset;
        m_focusLength = length;
    }
    BYTE* GetData() const { return m_data; }
    int GetLength() const { return m_length; }
    bool IsLocked() const { return m_locked != 0; }

    // The dump's text, as it goes to the message box.
    CString FormatDump(const CString& title) const;

    // Test seam: receives the dump's caption and text in place of the message box.
    using DumpSink = void (*)(const char* caption, const char* text);
    static DumpSink SetDumpSink(DumpSink sink);

private:
    BYTE* m_data = nullptr;
    int m_length = 0;
    int m_locked = 0;
    int m_focusOffset = -1;
    int m_focusLength = -1;
    CBinary* m_owner = this;
};
