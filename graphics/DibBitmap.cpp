/*
 * Manages one GDI bitmap along with a copy of its BITMAPINFO, a palette derived from that header,
 * its pixel address and a row order found by probing. Every way of obtaining a bitmap releases
 * first, fills the same fields through FillFromHandle, BuildPalette and SetTransparentColor, and
 * records tags in m_origin. Release reads those tags: ALLOC_INFO marks a heap header it frees,
 * ATTACH_BITMAP a handle it only detaches, and LOAD_FILE a handle it deletes directly.
 */
#include "graphics/DibBitmap.h"
#include "framework/TextCodec.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/BmpFileCheck.h"
#include "graphics/DibConvert.h"
#include "framework/ScopedHandle.h"

namespace {

// 40 + 256 * 4 + 4 bytes: the smallest block CreateDib allocates.
constexpr size_t kCreateBlock = 1068; // 40-byte header, 256 colours, 4 bytes more
// 40 + 256 * 4 bytes: a plain info header and a full 256-colour table.
constexpr size_t kFileInfoBlock = 1064;

// Tags are matched as substrings, so one origin can carry several.
bool Contains(const CString& text, const char* word) {
    return text.Find(word) >= 0;
}

// 2 to the power of a bit count, the shift taken modulo 32.
int PowerOfTwo(int bits) {
    // 8 gives 256, 24 gives 16777216, 32 gives 1.
    return static_cast<int>(1u << (static_cast<unsigned>(bits) & 31u));
}

} // namespace

CDibBitmap::CDibBitmap() {
    ::InitializeCriticalSection(&m_lock);
}

CDibBitmap::CDibBitmap(HINSTANCE instance, UINT resourceId, COLORREF transparent) : CDibBitmap() {
    // Delegating to the default constructor sets up the lock before the load; only the low 16 bits
    // of the id form the integer resource name.
    LoadResourceEx(instance, MAKEINTRESOURCEA(resourceId & 0xFFFF), transparent);
}

CDibBitmap::~CDibBitmap() {
    Release();
    ::DeleteCriticalSection(&m_lock);
}

// ---- lock -------------------------------------------------------------------------------------

void CDibBitmap::Lock() {
    DWORD self = ::GetCurrentThreadId();
    // m_ownerThread equals a thread's id only while that thread holds the critical section, so a
    // repeated call by the holder skips entering and just counts.
    if (m_ownerThread.load() != self) {
        ::EnterCriticalSection(&m_lock);
        m_ownerThread.store(self);
        m_lockCount = 0;
    }
    ++m_lockCount;
}

void CDibBitmap::Unlock() {
    // A thread that does not hold the lock cannot reduce the holder's count.
    if (m_ownerThread.load() != ::GetCurrentThreadId())
        return;
    if (--m_lockCount <= 0) {
        m_lockCount = 0;
        // The owner is cleared while the section is still held, so the next thread to enter finds
        // no stale id.
        m_ownerThread.store(0);
        ::LeaveCriticalSection(&m_lock);
    }
}

// ---- obtaining ----------------------------------------------------------------------------------

void CDibBitmap::FillFromHandle() {
    std::memset(&m_bm, 0, sizeof m_bm);
    ::GetObjectA(m_hObject, sizeof m_bm, &m_bm);
    m_width = m_bm.bmWidth;
    m_height = m_bm.bmHeight;
    m_topDown = ProbeTopDown();
}

// The platform reports the height of a section without its sign, so the order of the rows is
// found by writing: a pixel written at (0, 0) through a DC shows in the first stored row only
// when the top row is stored first. The rows touched are put back byte for byte. A bitmap that
// cannot be selected here (selected elsewhere) counts as bottom-up.
bool CDibBitmap::ProbeTopDown() const {
    BYTE* bits = static_cast<BYTE*>(m_bm.bmBits);
    const int stride = DibStride(m_bm.bmBitsPixel * m_bm.bmPlanes, m_bm.bmWidth);
    // With one row, the first and last stored rows are the same, so the probe could not tell the
    // two orders apart.
    if (!bits || m_bm.bmHeight < 2 || stride <= 0)
        return false;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    bool topDown = false;
    HGDIOBJ old = ::SelectObject(dc, m_hObject);
    if (old && old != HGDI_ERROR) {
        // Pixel (0, 0) lives in either the first or the last stored row, so saving these two rows
        // is enough to undo the probe.
        BYTE* last = bits + static_cast<size_t>(stride) * (m_bm.bmHeight - 1);
        ::GdiFlush();
        std::vector<BYTE> savedFirst(bits, bits + stride), savedLast(last, last + stride);
        ::SetPixelV(dc, 0, 0, RGB(0, 0, 0));
        ::GdiFlush();
        std::vector<BYTE> withBlack(bits, bits + stride);
        ::SetPixelV(dc, 0, 0, RGB(255, 255, 255));
        ::GdiFlush();
        // Writing black and then white changes the bytes holding (0, 0) whatever they held, so the
        // first row differs between the two writes only when it holds that pixel.
        topDown = std::memcmp(withBlack.data(), bits, static_cast<size_t>(stride)) != 0;
        std::memcpy(bits, savedFirst.data(), savedFirst.size());
        std::memcpy(last, savedLast.data(), savedLast.size());
        ::SelectObject(dc, old);
    }
    ::DeleteDC(dc);
    return topDown;
}

int CDibBitmap::Stride() const {
    // Without a header the stride is 0; otherwise it is the row length padded to 4 bytes, taken
    // from the header's depth and the handle's width.
    return m_info ? DibStride(BitCount(), m_width) : 0;
}

int CDibBitmap::CreateDib(const BITMAPINFO* info, const void* bits, COLORREF transparent) {
    if (!m_origin.IsEmpty())
        Release();
    if (!info)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Only headers of the info family with a sane colour table are taken.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > sizeof(BITMAPV5HEADER) || h.biBitCount == 0 ||
        h.biBitCount > 32 || (h.biBitCount < 16 && h.biClrUsed > (1u << h.biBitCount)))
        return 0;
    m_colorCount = h.biClrUsed ? static_cast<int>(h.biClrUsed) : PowerOfTwo(h.biBitCount);
    size_t length = h.biSize;
    // The bytes taken from info: the header, plus 64 for masks when compressed, or the colour
    // table below 16 bits. For example, 8 bits with no count and a 40-byte header gives 40 + 1024
    // = 1064, which goes into a 1068-byte block.
    if (h.biCompression != BI_RGB)
        length += 64;
    else if (h.biBitCount < 16)
        length += 4 * static_cast<size_t>(m_colorCount);
    // A larger header with a full table gets a block of its own size.
    size_t block = length > kCreateBlock ? length : kCreateBlock;
    if (m_info && Contains(m_origin, "ALLOC_INFO"))
        std::free(m_info);
    m_info = static_cast<BITMAPINFO*>(std::calloc(1, block));
    if (!m_info)
        return 0;
    m_infoSize = block;
    std::memcpy(m_info, info, length);

    HDC screen = ::GetDC(nullptr);
    void* sectionBits = nullptr;
    // The screen DC serves only as the reference for the section and is released at once.
    HBITMAP section = screen ? ::CreateDIBSection(screen, m_info, DIB_RGB_COLORS, &sectionBits, nullptr, 0) : nullptr;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    if (!section)
        return 0; // m_info stays until the next Release
    // The kept header stores a positive height; the row order is held in m_topDown instead.
    if (m_info->bmiHeader.biHeight < 0)
        m_info->bmiHeader.biHeight = -m_info->bmiHeader.biHeight;
    // Copies stride times rows bytes, so bits must hold that many: 24 bits, 10 wide and -5 high
    // gives 32 * 5 = 160.
    if (bits && sectionBits)
        std::memcpy(sectionBits, bits,
                    static_cast<size_t>(DibStride(h.biBitCount, h.biWidth)) *
                        static_cast<size_t>(m_info->bmiHeader.biHeight));
    CGdiObject::Attach(section);
    FillFromHandle();
    m_bits = sectionBits;
    // With no ATTACH_BITMAP or LOAD_FILE tag, Release deletes the section through CGdiObject, and
    // ALLOC_INFO makes it free the heap header.
    m_origin = "CREATE_BITMAP|ALLOC_INFO";
    BuildPalette();
    SetTransparentColor(transparent);
    return 1;
}

int CDibBitmap::CreateFromPackedDib(const BITMAPINFO* packed, COLORREF transparent) {
    if (!packed)
        return 0;
    const BITMAPINFOHEADER& h = packed->bmiHeader;
    // Finds the pixels after header and table by the same rule CreateDib uses for the bytes it
    // copies: a 4-bit, 40-byte header with no count puts them at 40 + 64 = 104.
    size_t offset = h.biSize;
    if (h.biCompression != BI_RGB)
        offset += 64;
    else if (h.biBitCount < 16)
        offset += 4 * static_cast<size_t>(h.biClrUsed ? h.biClrUsed : PowerOfTwo(h.biBitCount));
    return CreateDib(packed, reinterpret_cast<const BYTE*>(packed) + offset, transparent);
}

int CDibBitmap::CreateBlank(int bitCount, int width, int height, COLORREF transparent) {
    if (!m_origin.IsEmpty())
        Release();
    BITMAPINFO* info = nullptr;
    int size = 0;
    // BuildInfo allocates the header and CreateDib copies it, so it is freed here whatever the
    // result.
    if (!BuildInfo(bitCount, &info, &size, width, height))
        return 0;
    int ok = CreateDib(info, nullptr, transparent);
    std::free(info);
    return ok;
}

int CDibBitmap::Attach(HANDLE handle, COLORREF transparent) {
    if (!m_origin.IsEmpty())
        Release();
    if (!handle)
        return 0;
    // Two kinds of handle are taken: a GDI bitmap, which is kept as is, or a global memory block
    // holding a packed DIB.
    if (::GetObjectType(handle) == OBJ_BITMAP) {
        BITMAP bm;
        if (!::GetObjectA(handle, sizeof bm, &bm))
            return 0;
        int size = 0;
        if (m_info && Contains(m_origin, "ALLOC_INFO"))
            std::free(m_info);
        m_info = nullptr;
        // m_infoSize, set below, limits how much of this built header BuildPalette may read.
        if (!BuildInfo(bm.bmBitsPixel * bm.bmPlanes, &m_info, &size, bm.bmWidth, bm.bmHeight))
            return 0;
        m_infoSize = kFileInfoBlock;
        CGdiObject::Attach(handle);
        FillFromHandle();
        m_colorCount = PowerOfTwo(m_bm.bmBitsPixel);
        m_bits = m_bm.bmBits;
        // With ATTACH_BITMAP, Release detaches the handle without deleting it, so the caller keeps
        // ownership.
        m_origin = "ATTACH_BITMAP|ALLOC_INFO";
        BuildPalette();
        SetTransparentColor(transparent);
        return 1;
    }
    // A GlobalSize of 0 means the handle is not a usable global block.
    if (::GlobalSize(handle) == 0)
        return 0;
    HBITMAP converted = PackedDibToBitmap(handle);
    if (!converted)
        return 0;
    // The converted bitmap goes through the bitmap branch above; if that fails, it is deleted here
    // because nothing else holds it.
    if (!Attach(converted, transparent)) {
        ::DeleteObject(converted);
        return 0;
    }
    // Replacing the origin makes Release delete this handle, since the conversion made it for this
    // object.
    m_origin = "CREATE_BITMAP|ALLOC_INFO";
    return 1;
}

int CDibBitmap::LoadResourceEx(HINSTANCE instance, const char* name, COLORREF transparent) {
    if (!m_origin.IsEmpty())
        Release();
    // A null instance means the executable's own module.
    if (!instance)
        instance = ::GetModuleHandleA(nullptr);
    // LR_CREATEDIBSECTION yields a section with pixel memory, which FillFromHandle picks up as
    // bmBits.
    HBITMAP handle = static_cast<HBITMAP>(::LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!handle)
        return 0;
    // The resource is looked up again for its raw header and colour table, which the loaded handle
    // does not expose.
    HRSRC found = ::FindResourceA(instance, name, reinterpret_cast<LPCSTR>(RT_BITMAP));
    HGLOBAL resource = found ? ::LoadResource(instance, found) : nullptr;
    BITMAPINFO* info = resource ? static_cast<BITMAPINFO*>(::LockResource(resource)) : nullptr;
    size_t infoSize = found ? ::SizeofResource(instance, found) : 0;
    // If no header block is found, the loaded bitmap is deleted so nothing stays attached.
    if (!info || infoSize < sizeof(BITMAPINFOHEADER)) {
        ::DeleteObject(handle);
        return 0;
    }
    CGdiObject::Attach(handle);
    FillFromHandle();
    m_colorCount = PowerOfTwo(m_bm.bmBitsPixel);
    m_bits = m_bm.bmBits;
    // m_info points into the module's resource memory; RESOURCE_BITMAP has no ALLOC_INFO tag, so
    // Release never frees it. m_infoSize keeps palette reads inside the resource.
    m_info = info;
    m_infoSize = infoSize;
    BuildPalette();
    SetTransparentColor(transparent);
    m_origin = "RESOURCE_BITMAP";
    m_resource = resource;
    return 1;
}

int CDibBitmap::LoadResource(HINSTANCE instance, UINT id, COLORREF transparent) {
    return LoadResourceEx(instance, MAKEINTRESOURCEA(id & 0xFFFF), transparent);
}
int CDibBitmap::LoadResource(HINSTANCE instance, const char* name, COLORREF transparent) {
    return LoadResourceEx(instance, name, transparent);
}
int CDibBitmap::LoadResource(HINSTANCE instance, int id, COLORREF transparent) {
    // A negative id is taken as its unsigned bits before the mask.
    return LoadResourceEx(instance, MAKEINTRESOURCEA(static_cast<UINT>(id) & 0xFFFF), transparent);
}

int CDibBitmap::LoadFile(const char* path, COLORREF transparent) {
    if (!m_origin.IsEmpty())
        Release();
    if (!path)
        return 0;
    const std::wstring wide = Widen(path);
    if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    // The headers are checked against the file's length before the platform loader sees it.
    BYTE head[kBmpHeadBytes];
    DWORD got = 0;
    LARGE_INTEGER length = {};
    {
        // The scope closes the file before the platform loader opens it again.
        CScopedFile file(
            ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &length) || length.QuadPart < 0 ||
            !::ReadFile(file.Get(), head, sizeof head, &got, nullptr))
            return 0;
    }
    // got may be shorter than head for a small file; the check accepts this as long as the whole
    // file was read.
    if (CheckBmpFile(head, got, static_cast<unsigned long long>(length.QuadPart)) != BmpFileCheck::Ok)
        return 0;
    // The info header and colour table become the object's header; a header longer than the
    // usual block gets a block of its own size.
    DWORD headerSize = 0;
    std::memcpy(&headerSize, head + sizeof(BITMAPFILEHEADER), sizeof headerSize);
    // Room for the header, three masks and 256 colours: a 40-byte header gives 40 + 12 + 1024 =
    // 1076 bytes.
    size_t block = headerSize + 12 + 4 * 256;
    if (block < kFileInfoBlock)
        block = kFileInfoBlock;
    BITMAPINFO* info = static_cast<BITMAPINFO*>(std::calloc(1, block));
    if (!info)
        return 0;
    // The check guarantees got covers the file header and the whole info header, so this cannot
    // underflow. Example: a 2000-byte file gives got 1174 and available 1160, and a 40-byte header
    // then copies 1076 bytes.
    size_t available = got - sizeof(BITMAPFILEHEADER);
    std::memcpy(info, head + sizeof(BITMAPFILEHEADER), available < block ? available : block);
    HBITMAP handle = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!handle) {
        std::free(info);
        return 0;
    }
    m_info = info;
    m_infoSize = block;
    CGdiObject::Attach(handle);
    FillFromHandle();
    m_colorCount = PowerOfTwo(m_bm.bmBitsPixel);
    m_bits = m_bm.bmBits;
    // The path is stored in the origin next to the tags; LOAD_FILE makes Release delete the handle
    // with ::DeleteObject.
    m_origin = CString(path) + "|ALLOC_INFO|LOAD_FILE";
    BuildPalette();
    SetTransparentColor(transparent);
    return 1;
}

int CDibBitmap::LoadFile(const CString& path, COLORREF transparent) {
    return LoadFile(path.GetString(), transparent);
}

// ---- release ------------------------------------------------------------------------------------

int CDibBitmap::Release() {
    // The batch DC goes first (without unlocking): a bitmap still selected there could not be deleted.
    if (m_drawDC) {
        delete m_drawDC;
        m_drawDC = nullptr;
    }
    if (m_hObject) {
        // The origin decides disposal: an attached handle stays the caller's, a loaded file's
        // handle is deleted directly, and any other handle is deleted through CGdiObject.
        if (Contains(m_origin, "ATTACH_BITMAP")) {
            CGdiObject::Detach();
        } else if (Contains(m_origin, "LOAD_FILE")) {
            ::DeleteObject(CGdiObject::Detach());
        } else {
            CGdiObject::DeleteObject();
        }
    }
    m_hObject = nullptr;
    // Resource memory is only forgotten, never freed.
    m_resource = nullptr;
    // A header is ours when the origin says so, or when a failed creation left it behind.
    if (m_info && (Contains(m_origin, "ALLOC_INFO") || m_origin.IsEmpty()))
        std::free(m_info);
    m_info = nullptr;
    m_infoSize = 0;
    m_bits = nullptr;
    m_palette.DeleteObject();
    m_mask.DeleteObject();
    m_origin.Empty();
    m_colorCount = m_width = m_height = 0;
    m_topDown = false;
    std::memset(&m_bm, 0, sizeof m_bm);
    return 1;
}

HBITMAP CDibBitmap::Detach() {
    // The handle is taken out before Release runs, so Release's disposal step has no handle to
    // delete.
    HBITMAP handle = static_cast<HBITMAP>(CGdiObject::Detach());
    Release();
    return handle;
}

// ---- accessors ----------------------------------------------------------------------------------

int CDibBitmap::IsValid() const {
    return m_hObject != nullptr;
}
CBitmap* CDibBitmap::GetBitmap() {
    return this;
}
int CDibBitmap::GetWidth() const {
    return m_hObject ? m_width : 0;
}
int CDibBitmap::GetHeight() const {
    return m_hObject ? m_height : 0;
}
int CDibBitmap::GetImageSize() const {
    // Stride times height: 24 bits at 10 by 5 pixels gives 160 bytes.
    return m_info ? Stride() * m_height : 0;
}
BITMAPINFO* CDibBitmap::GetInfo() const {
    return m_hObject ? m_info : nullptr;
}

void* CDibBitmap::GetBits(int* size) const {
    if (size)
        *size = GetImageSize();
    return m_info ? m_bits : nullptr;
}

int CDibBitmap::StoredRow(int y) const {
    // In bottom-up storage, image row 0 is the last stored row: with 5 rows, y 0 maps to 4.
    return IsTopDown() ? y : m_height - y - 1;
}

BYTE* CDibBitmap::GetPixelAddress(int x, int y) const {
    if (!m_info || !m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    // Below 8 bits several pixels share a byte: at 4 bits, x 3 gives byte 12 / 8 = 1.
    return static_cast<BYTE*>(m_bits) + static_cast<size_t>(x) * BitCount() / 8 +
           static_cast<size_t>(Stride()) * StoredRow(y);
}

CBitmap* CDibBitmap::GetMask() {
    return m_mask.m_hObject ? &m_mask : nullptr;
}

int CDibBitmap::SetAllMaskBits() {
    int size = 0;
    void* bits = GetBits(&size);
    // Only 1-bit images are filled; the result is -1 whether or not anything was written.
    if (bits && BitCount() == 1)
        std::memset(bits, 0xFF, static_cast<size_t>(size));
    return -1;
}

void CDibBitmap::ClearMaskBit(int x, int y) {
    // x may reach into the row's padding bits, because the bound is the stride in bits rather than
    // the width.
    if (!m_bits || BitCount() != 1 || x < 0 || y < 0 || y >= m_height || x >= Stride() * 8)
        return;
    BYTE* row = static_cast<BYTE*>(m_bits) + static_cast<size_t>(Stride()) * StoredRow(y);
    // Bits run from the high end of each byte: x 10 clears bit 0x20 of byte 1.
    row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

void CDibBitmap::SetTransparent(COLORREF colour) {
    SetTransparentColor(colour);
}

// ---- palette ------------------------------------------------------------------------------------

void CDibBitmap::BuildPalette() {
    m_palette.DeleteObject();
    if (!m_info)
        return;
    int count = m_colorCount;
    int bits = BitCount();
    if (count >= 1 && count <= 256 && bits <= 8) {
        // Never read past the header block: a short table gives fewer entries.
        size_t header = m_info->bmiHeader.biSize;
        // Counts the entries that fit between the end of the header and the end of the readable
        // block. A 104-byte resource with a 40-byte header has room for 16, so an 8-bit count of
        // 256 drops to 16.
        size_t room = m_infoSize > header ? (m_infoSize - header) / 4 : 0;
        if (static_cast<size_t>(count) > room)
            count = static_cast<int>(room);
        if (count < 1)
            return;
        LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY)));
        if (!lp)
            return;
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(count);
        // The colour table starts right after biSize bytes of header.
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(m_info) + header);
        for (int i = 0; i < count; ++i) {
            lp->palPalEntry[i].peRed = table[i].rgbRed;
            lp->palPalEntry[i].peGreen = table[i].rgbGreen;
            lp->palPalEntry[i].peBlue = table[i].rgbBlue;
        }
        m_palette.CreatePalette(lp);
        std::free(lp);
    } else if (count > 256 || bits > 8) {
        // 16, 24 and 32 bits per pixel.
        HDC screen = ::GetDC(nullptr);
        if (screen) {
            // Deep images get a general halftone palette for the screen rather than one built from
            // their own colours.
            m_palette.CreateHalftonePalette(screen);
            ::ReleaseDC(nullptr, screen);
        }
    }
}

void CDibBitmap::RealizePaletteInto(CDC* dc) {
    if (!dc || !m_palette.m_hObject)
        return;
    dc->SelectPalette(m_palette.GetHandle(), FALSE);
    dc->RealizePalette();
}

COLORREF CDibBitmap::NearestColor(COLORREF colour) {
    if (!m_palette.m_hObject)
        return colour;
    // The colour snaps to the closest palette entry; on any failure the colour is returned
    // unchanged.
    UINT index = m_palette.GetNearestPaletteIndex(colour);
    PALETTEENTRY entry;
    if (index == CLR_INVALID || !m_palette.GetPaletteEntries(index, 1, &entry))
        return colour;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// ---- image and file -----------------------------------------------------------------------------

BYTE* CDibBitmap::ToBmpImage(int* length) {
    // Forwards the current handle, null when nothing is loaded, to the free function of the same
    // name.
    return ::ToBmpImage(m_hObject, length);
}
int CDibBitmap::SaveBmp(const char* path) {
    return ::SaveBmp(path, m_hObject);
}
