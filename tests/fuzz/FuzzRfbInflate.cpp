// One zlib stream of a session: corrupt or short blocks are refused, never read past, and a
// reset stream inflates a block as a fresh one does.
#include <vector>

#include "FuzzInput.h"
#include "rfb/Inflater.h"

using namespace nxrfb;

namespace {

// Reads the block in the given portions; the bytes read, and whether every read and the
// finish succeeded.
std::vector<uint8_t> Inflate(CInflater& z, const std::vector<uint8_t>& block, const std::vector<size_t>& portions,
                             bool* ok) {
    std::vector<uint8_t> out;
    *ok = z.Begin(block.data(), block.size());
    for (size_t n : portions) {
        if (!*ok)
            break;
        std::vector<uint8_t> part(n);
        *ok = z.Read(part.data(), n);
        if (*ok)
            out.insert(out.end(), part.begin(), part.end());
    }
    if (*ok)
        *ok = z.Finish();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    std::vector<size_t> portions(in.U8() % 6);
    for (size_t& n : portions)
        n = in.U16() % 5000;
    std::string first = in.Piece(4096);
    std::string second = in.Rest();
    std::vector<uint8_t> a(first.begin(), first.end()), b(second.begin(), second.end());

    CInflater stream, fresh;
    bool ok = false, okFresh = false;
    Inflate(stream, a, portions, &ok);
    // The second block continues the stream of the first.
    Inflate(stream, b, portions, &ok);
    stream.Reset();
    std::vector<uint8_t> afterReset = Inflate(stream, b, portions, &ok);
    std::vector<uint8_t> once = Inflate(fresh, b, portions, &okFresh);
    FUZZ_CHECK(ok == okFresh && afterReset == once);
    return 0;
}
