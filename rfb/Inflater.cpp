/*
 * Decompresses zlib data one block at a time, keeping a single inflate stream and its history
 * alive across blocks until Reset. Begin points the stream at a block's compressed bytes. Read
 * pulls exact byte counts out through a 16 KiB buffer. Finish consumes any input the reads left
 * over, so the next Begin starts in step. The caller's bytes must stay valid from Begin until
 * Finish, since only a pointer to them is kept.
 */
#include "rfb/Inflater.h"

#include <cstring>
#include <zlib.h>

namespace nxrfb {

namespace {
constexpr size_t kChunk = 16 * 1024;
}

struct CInflater::SImpl {
    z_stream z{};
    bool ready = false;
    bool ended = false; // the stream said Z_STREAM_END
    // Decompressed bytes not yet handed out are buf[pos, len).
    uint8_t buf[kChunk];
    size_t pos = 0, len = 0;

    bool Init() {
        if (ready)
            return true;
        std::memset(&z, 0, sizeof z);
        if (inflateInit(&z) != Z_OK)
            return false;
        ready = true;
        return true;
    }

    // Refills buf; 0 when nothing more can come out of the block.
    bool Refill() {
        if (ended)
            return false;
        z.next_out = buf;
        z.avail_out = kChunk;
        // Inflates until at least one byte comes out; Z_OK without output just loops again.
        while (z.avail_out == kChunk) {
            const int ret = inflate(&z, Z_SYNC_FLUSH);
            if (ret == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (ret != Z_OK)
                return false; // corrupt, or Z_BUF_ERROR: the block is used up
        }
        pos = 0;
        len = kChunk - z.avail_out;
        return len > 0;
    }
};

CInflater::CInflater() : m_impl(new SImpl) {}

CInflater::~CInflater() {
    if (m_impl->ready)
        inflateEnd(&m_impl->z);
}

void CInflater::Reset() {
    if (m_impl->ready)
        inflateReset(&m_impl->z);
    m_impl->ended = false;
    m_impl->pos = m_impl->len = 0;
}

bool CInflater::Begin(const uint8_t* data, size_t len) {
    if (!m_impl->Init())
        return false;
    m_impl->z.next_in = const_cast<Bytef*>(data);
    m_impl->z.avail_in = static_cast<uInt>(len);
    // Drops any unread output of the previous block.
    m_impl->pos = m_impl->len = 0;
    return true;
}

// Fails when the block ends before n bytes are read, and out may then hold a partial copy.
bool CInflater::Read(uint8_t* out, size_t n) {
    while (n) {
        if (m_impl->pos == m_impl->len && !m_impl->Refill())
            return false;
        size_t take = m_impl->len - m_impl->pos;
        if (take > n)
            take = n;
        std::memcpy(out, m_impl->buf + m_impl->pos, take);
        m_impl->pos += take;
        out += take;
        n -= take;
    }
    return true;
}

bool CInflater::Finish() {
    bool ok = true;
    while (m_impl->ready && !m_impl->ended && m_impl->z.avail_in > 0) {
        m_impl->z.next_out = m_impl->buf;
        m_impl->z.avail_out = kChunk;
        const int ret = inflate(&m_impl->z, Z_SYNC_FLUSH);
        if (ret == Z_STREAM_END) {
            m_impl->ended = true;
        } else if (ret != Z_OK) {
            // Z_BUF_ERROR means no progress was possible, which counts as success only once every
            // input byte has been taken.
            ok = ret == Z_BUF_ERROR && m_impl->z.avail_in == 0;
            break;
        }
    }
    // After this the stream no longer points at the caller's data.
    m_impl->z.next_in = nullptr;
    m_impl->z.avail_in = 0;
    m_impl->pos = m_impl->len = 0;
    return ok;
}

} // namespace nxrfb
