// The client side of a remote-framebuffer session, without I/O: the driver feeds the bytes
// that arrived, sends what TakeOutput returns and handles what TakeEvents returns. No locking
// inside: a driver that calls the input functions from another thread than Feed holds one
// lock around every call, the framebuffer reads included.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rfb/Framebuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/Services.h"

namespace nxrfb {

struct SSessionConfig {
    std::string password; // bytes as typed; only the first 8 count
    int quality = 0;      // 0 HI, 1 MID, 2 LOW, 3 none
    bool shared = true;
    bool viewOnly = false;      // input calls send nothing
    bool autoRequest = true;    // an incremental update request after each complete update
    int forceEncoding = -1;     // test hook: only Raw, Hextile, ZRLE or Tight
    int maxDesktopSide = 16384; // a lower desktop limit (tests); never above kMaxDesktopSide
};

enum EFailure {
    kFailNone = 0,
    kFailAuth, // the server rejected the password
    kFailUnsupportedSecurity,
    kFailUnsupportedVersion,
    kFailRefused,      // the server refused with a reason before authentication
    kFailProtocol,     // malformed, oversized or unknown data
    kFailServerClosed, // set by the driver through Close()
    kFailPlatform,     // a service (DES, JPEG) failed
};

enum EEventKind {
    kEvConnected,      // width, height, bytes = desktop name
    kEvDesktopResized, // width, height
    kEvRectUpdated,    // x, y, width, height
    kEvUpdateComplete,
    kEvBell,
    kEvServerCutText, // bytes (Latin-1)
    kEvCursorChanged,
    kEvNameChanged, // bytes = desktop name
    kEvFailed,      // failure, bytes = the server's reason (may be empty)
};

struct SEvent {
    EEventKind kind = kEvBell;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> bytes;
    EFailure failure = kFailNone;
};

// The remote cursor, ARGB (alpha 0 or 255), w*h pixels top-down.
struct SCursor {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;
};

class CClientSession {
public:
    // The services are not owned and must outlive the session; either may be null (VNC
    // authentication then fails with kFailPlatform, JPEG is never asked for).
    CClientSession(const SSessionConfig& config, IDesCipher* des, IJpegDecoder* jpeg);
    ~CClientSession();
    CClientSession(const CClientSession&) = delete;
    CClientSession& operator=(const CClientSession&) = delete;

    // Takes the bytes and processes everything complete. Returns the number of bytes taken:
    // len, or 0 once the session has failed or been closed.
    size_t Feed(const uint8_t* data, size_t len);
    std::vector<uint8_t> TakeOutput();
    std::vector<SEvent> TakeEvents();
    // The driver ends the session (connection lost): a kEvFailed with the given reason unless
    // the session had already failed.
    void Close(EFailure reason = kFailServerClosed);

    bool IsConnected() const; // ServerInit seen and not failed
    bool HasFailed() const;
    EFailure Failure() const;
    const std::vector<uint8_t>& FailureText() const; // the server's reason, if it gave one

    // Input. Each returns 0 (sending nothing) before ServerInit, after failure, in view-only
    // mode, or for arguments out of range.
    bool KeyEvent(uint32_t keysym, bool down);
    bool QemuKeyEvent(uint32_t keysym, uint32_t scancode, bool down); // needs SupportsQemuKeys
    bool PointerEvent(int x, int y, uint8_t buttons);                 // clamped to the desktop
    bool ClientCutText(const uint8_t* latin1, size_t len);            // at most kMaxCutTextBytes
    bool RequestUpdate(bool incremental);
    // Turns view-only mode on or off for the input calls that follow.
    void SetViewOnly(bool viewOnly);
    bool SupportsQemuKeys() const;

    // The framebuffer (owned by the session; reallocated when the desktop is resized).
    const CFramebuffer& Framebuffer() const;
    const SCursor& Cursor() const;

    // For the information dialog.
    std::string VersionText() const; // "3.3", "3.7", "3.8"; empty before the handshake
    int SecurityType() const;        // 1 or 2; 0 before it is chosen
    const std::vector<uint8_t>& DesktopName() const;
    const SPixelFormat& PixelFormat() const;       // the one asked for
    const SPixelFormat& ServerPixelFormat() const; // the one ServerInit announced
    const std::vector<int32_t>& RequestedEncodings() const;
    std::vector<int32_t> SeenEncodings() const; // sorted
    uint64_t BytesReceived() const;
    uint64_t UpdatesCompleted() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

} // namespace nxrfb
