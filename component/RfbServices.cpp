/*
 * Supplies the protocol core's DES and JPEG services from Windows: CryptoAPI encrypts the 16-byte
 * VNC challenge, and the imaging component decodes JPEG rectangles into 0x00RRGGBB pixels. Each
 * call acquires and releases everything it uses, so no state is kept between calls.
 */
#include "component/RfbServices.h"

#include <windows.h>
// (after windows.h)
#include <shlwapi.h>
#include <wincodec.h>
#include <wincrypt.h>

#include <cstring>

#include "framework/Dispatch.h" // CComRef
#include "framework/ScopedHandle.h"

namespace nxocx {
namespace {

struct CryptProvTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() { return 0; }
    static void Close(Handle h) { CryptReleaseContext(h, 0); }
};
struct CryptKeyTraits {
    using Handle = HCRYPTKEY;
    static Handle Invalid() { return 0; }
    static void Close(Handle h) { CryptDestroyKey(h); }
};

struct CDesKeyBlob {
    BLOBHEADER header;
    DWORD size;
    BYTE key[8];
};

} // namespace

// Uses a temporary verify-only provider, so no key container is touched. The key comes from a
// plaintext blob that is wiped right after import, is set to ECB, and encrypts the 16 bytes in
// place as two 8-byte blocks with no final padding; any other output length counts as failure.
bool CCryptoDes::EncryptEcb(const uint8_t key[8], uint8_t block16[16]) {
    CScopedHandle<CryptProvTraits> provider;
    if (!CryptAcquireContextW(provider.Receive(), nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return false;
    CDesKeyBlob blob = {};
    blob.header.bType = PLAINTEXTKEYBLOB;
    blob.header.bVersion = CUR_BLOB_VERSION;
    blob.header.aiKeyAlg = CALG_DES;
    blob.size = 8;
    std::memcpy(blob.key, key, 8);
    CScopedHandle<CryptKeyTraits> desKey;
    BOOL imported =
        CryptImportKey(provider.Get(), reinterpret_cast<const BYTE*>(&blob), sizeof(blob), 0, 0, desKey.Receive());
    SecureZeroMemory(&blob, sizeof(blob));
    if (!imported)
        return false;
    DWORD mode = CRYPT_MODE_ECB;
    if (!CryptSetKeyParam(desKey.Get(), KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0))
        return false;
    DWORD length = 16;
    return CryptEncrypt(desKey.Get(), 0, FALSE, 0, block16, &length, 16) && length == 16;
}

bool CWicJpegDecoder::Decode(const uint8_t* jpeg, size_t len, int w, int h, uint32_t* out) {
    // The length cap keeps the UINT cast for the memory stream exact.
    if (!jpeg || !out || w <= 0 || h <= 0 || len == 0 || len > 0x7FFFFFFF)
        return false;
    CComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.OutVoid())))
        return false;
    CComRef<IStream> stream(SHCreateMemStream(jpeg, static_cast<UINT>(len)), false);
    if (!stream)
        return false;
    CComRef<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())))
        return false;
    CComRef<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.Out())))
        return false;
    UINT fw = 0, fh = 0;
    // The decoded image must have exactly the announced rectangle size, since out holds w*h
    // pixels.
    if (FAILED(frame->GetSize(&fw, &fh)) || fw != static_cast<UINT>(w) || fh != static_cast<UINT>(h))
        return false;
    CComRef<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    // Rows are packed: stride is w*4 bytes, e.g. w=640 gives 2560 and a buffer of 2560*h bytes.
    const UINT stride = static_cast<UINT>(w) * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(h), reinterpret_cast<BYTE*>(out))))
        return false;
    // Clears the top byte the converter leaves in each pixel, giving 0x00RRGGBB values.
    for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i)
        out[i] &= 0x00FFFFFF;
    return true;
}

} // namespace nxocx
