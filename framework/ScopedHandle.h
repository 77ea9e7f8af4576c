// Move-only owners for kernel, registry, search and image-list handles: one traits struct per
// kind. Every such handle we open lives in one of these, so no path can leak it. (Device
// contexts and GDI objects have their holders in DeviceContext.h and GdiObject.h.)
#pragma once
#include <windows.h>
#include <commctrl.h>

template <class Traits> class CScopedHandle {
public:
    using Handle = typename Traits::Handle;

    CScopedHandle() = default;
    explicit CScopedHandle(Handle h) : m_handle(h) {}
    ~CScopedHandle() { Close(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    CScopedHandle(CScopedHandle&& other) noexcept : m_handle(other.Take()) {}
    CScopedHandle& operator=(CScopedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = other.Take();
        }
        return *this;
    }

    Handle Get() const { return m_handle; }
    bool IsValid() const { return m_handle != Traits::Invalid(); }
    // For calls that fill a handle: closes what is held first.
    Handle* Receive() {
        Close();
        return &m_handle;
    }
    Handle Take() {
        Handle h = m_handle;
        m_handle = Traits::Invalid();
        return h;
    }
    void Close() {
        if (IsValid())
            Traits::Close(m_handle);
        m_handle = Traits::Invalid();
    }

private:
    Handle m_handle = Traits::Invalid();
};

struct KeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { RegCloseKey(h); }
};

struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { FindClose(h); }
};

// Events, threads, mappings, processes: handles whose failure value is null.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct ImageListTraits {
    using Handle = HIMAGELIST;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ImageList_Destroy(h); }
};

using CScopedKey = CScopedHandle<KeyTraits>;
using CScopedFile = CScopedHandle<FileHandleTraits>;
using CScopedFind = CScopedHandle<FindHandleTraits>;
using CScopedKernelHandle = CScopedHandle<KernelHandleTraits>;
using CScopedImageList = CScopedHandle<ImageListTraits>;
