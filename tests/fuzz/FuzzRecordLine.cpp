// The connection-record line decoder: any line is decoded or refused, and what the encoder
// writes the decoder reads back unchanged, plainly and scrambled for an address key.
#include "FuzzInput.h"
#include "records/ConnectionRecord.h"

namespace {

bool Same(const ConnectionRecord& a, const ConnectionRecord& b) {
    return a.host == b.host && a.password == b.password && a.transport == b.transport && a.quality == b.quality;
}

// Encodes and decodes back; the record must come back unchanged whenever it can be written.
void RoundTrip(const ConnectionRecord& record, uint32_t tag, const CString& key) {
    CKeyUnscrambler unscrambler(key);
    for (const CString& useKey : {CString(), key}) {
        CString line = "untouched";
        if (!EncodeRecordLine(record, tag, useKey, line)) {
            FUZZ_CHECK(line == "untouched");
            continue;
        }
        ConnectionRecord back;
        FUZZ_CHECK(DecodeRecordLine(line, tag, unscrambler, back) == 1);
        FUZZ_CHECK(Same(record, back));
        // The line of the next position is another line: its tag no longer matches.
        ConnectionRecord other;
        if (DecodeRecordLine(line, NextRecordTag(tag), unscrambler, other) == 1)
            FUZZ_CHECK(other.host == record.host);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput in(data, size);
    uint32_t tag = in.U32();
    int mode = in.U8() % 3;
    CString key(in.Piece(24));
    if (mode == 0) {
        // A line from outside, decoded; what it decodes to writes and reads back the same.
        CString line(in.Rest());
        CKeyUnscrambler unscrambler(key);
        ConnectionRecord record;
        int result = DecodeRecordLine(line, tag, unscrambler, record);
        FUZZ_CHECK(result == 0 || result == 1);
        if (result == 1 && !record.host.IsEmpty())
            RoundTrip(record, tag, key);
        return 0;
    }
    // A record from parts.
    ConnectionRecord record;
    record.transport = in.Range(-1, 2);
    record.quality = in.Range(0, 3);
    record.host = CString(in.Piece(64));
    record.password = CString(in.Piece(64));
    if (mode == 2) {
        // Printable only: the scrambled form exists for every such record.
        for (CString* field : {&record.host, &record.password, &key})
            for (int i = 0; i < field->GetLength(); ++i)
                field->SetAt(i, static_cast<char>(32 + static_cast<unsigned char>(field->GetAt(i)) % 96));
    }
    RoundTrip(record, tag, key);
    // The scrambler's inverse table.
    for (int b = 0; b < 256; ++b) {
        int plain = PlainByteOf(static_cast<unsigned char>(b));
        if (plain >= 0)
            FUZZ_CHECK(ScrambledByte(static_cast<unsigned char>(plain)) == b);
    }
    CString text(in.Rest()), out = "untouched";
    if (UnscrambleFieldForKey(text, key, out)) {
        CString again;
        FUZZ_CHECK(MayBeScrambledField(text) == 1);
        FUZZ_CHECK(ScrambleFieldForKey(out, key, again) == 1);
        CString twice;
        FUZZ_CHECK(UnscrambleFieldForKey(again, key, twice) == 1 && twice == out);
    } else {
        FUZZ_CHECK(out == "untouched");
    }
    return 0;
}
