/*
 * Reads and writes whole list files. Read advances the record tag before decoding each line, so
 * the tags match the ones Encode gives the same positions, and it stops at the first rejected
 * line. Encode builds every line in memory before anything is written. Write sends those lines
 * through the replaceable g_write into a temporary file in the target's folder, flushes it and
 * moves it over the target, and deletes the temporary file when any step fails.
 */
#include "records/ListFile.h"

#include "framework/File.h"
#include "framework/ScopedHandle.h"
#include "framework/TextCodec.h"
#include "records/AddressKey.h"

namespace {

// Succeeds only when WriteFile succeeds and reports every byte written; a short write counts as a
// failure.
int WriteThrough(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size ? 1 : 0;
}

// Every line of a save passes through this pointer, which SetListWriteSeam swaps.
ListWriteSeam g_write = WriteThrough;

// The folder of a path, with its last backslash; "." when the path names none.
std::wstring FolderOf(const std::wstring& path) {
    // Either separator counts: "C:\\lists\\a.txt" gives "C:\\lists\\", and "a.txt" gives ".\\".
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".\\") : path.substr(0, cut + 1);
}

} // namespace

ListWriteSeam SetListWriteSeam(ListWriteSeam seam) {
    ListWriteSeam previous = g_write;
    // Null maps back to WriteThrough, so g_write is never null.
    g_write = seam ? seam : WriteThrough;
    return previous;
}

int CListFile::Read(const char* path, std::vector<ConnectionRecord>& records) {
    records.clear();
    if (!path || !*path)
        return 0;
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyNone))
        return 0;
    CAddressKeyOnce unscrambler;
    // The first line is decoded with the seed plus 3, that is 0x5C3E91DA.
    uint32_t tag = kRecordTagSeed;
    CString line;
    while (file.ReadString(line)) {
        tag = NextRecordTag(tag);
        ConnectionRecord record;
        // Records decoded before the rejected line are kept, and the read still returns 1.
        if (!DecodeRecordLine(line, tag, unscrambler, record))
            break;
        // A line without a host has still used up its tag.
        if (!record.host.IsEmpty())
            records.push_back(record);
    }
    file.Close();
    return 1;
}

int CListFile::Encode(const std::vector<ConnectionRecord>& records, std::vector<CString>& lines) {
    CAddressKeyOnce keyOnce;
    CString key;
    std::vector<CString> out;
    uint32_t tag = kRecordTagSeed;
    for (const ConnectionRecord& record : records) {
        tag = NextRecordTag(tag);
        CString line;
        // The scrambled form is tried only when a key can be had. The plain form is tried with the
        // same tag. When neither form works, the function returns before lines is touched.
        if ((!keyOnce.Key(key) || !EncodeRecordLine(record, tag, key, line)) &&
            !EncodeRecordLine(record, tag, CString(), line))
            return 0;
        out.push_back(line + "\r\n");
    }
    // lines changes only here, once every record has been encoded.
    lines.swap(out);
    return 1;
}

int CListFile::Write(const char* path, const std::vector<ConnectionRecord>& records) {
    if (!path || !*path)
        return 0;
    std::vector<CString> lines;
    if (!Encode(records, lines))
        return 0;
    std::wstring target = Widen(path);
    wchar_t temp[MAX_PATH + 16] = {};
    // Keeping the temporary file in the target's folder puts the later move on the same volume.
    // MoveFileExW is not given MOVEFILE_COPY_ALLOWED, so a move across volumes would fail.
    if (!GetTempFileNameW(FolderOf(target).c_str(), L"nxl", 0, temp))
        return 0;
    bool ok;
    {
        CScopedFile file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ok = file.IsValid();
        for (size_t i = 0; ok && i < lines.size(); ++i)
            ok = g_write(file.Get(), lines[i].GetString(), static_cast<DWORD>(lines[i].GetLength())) != 0;
        // Flushing before the move means the old file is replaced only after the new bytes have
        // been handed to the disk.
        ok = ok && FlushFileBuffers(file.Get());
    }
    ok = ok && MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // On any failure only the temporary file is deleted, so the target keeps its old contents.
    if (!ok)
        DeleteFileW(temp);
    return ok ? 1 : 0;
}
