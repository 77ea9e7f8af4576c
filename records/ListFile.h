// A connection-list file as a whole, for the list control: every record read with the
// reader's rules (record tags, scrambled secrets, the first rejected line ends the reading),
// and record lines written so that a failed save leaves the old file as it was: the lines go
// to a new file beside the target, which then replaces it.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/String.h"
#include "records/ConnectionRecord.h"

// Test seam: each line of a save goes to the file through one call of this (WriteFile unless
// replaced). Returns 1 when all size bytes were written. Null restores WriteFile; returns the
// previous seam.
using ListWriteSeam = int (*)(HANDLE file, const void* data, DWORD size);
ListWriteSeam SetListWriteSeam(ListWriteSeam seam);

class CListFile {
public:
    // Reads the records of path (code page 932) up to the end of the file or the first
    // rejected line; lines without a host are skipped. The address key is asked for once, and
    // only when a secret may be scrambled. 0 when the file cannot be opened (records empty).
    static int Read(const char* path, std::vector<ConnectionRecord>& records);

    // The record lines of records, in order, each ending in CR LF: scrambled for this PC's
    // address where the key can be had and the record allows it, else in the plain form.
    // 0 when a record can be written in neither form (lines untouched).
    static int Encode(const std::vector<ConnectionRecord>& records, std::vector<CString>& lines);

    // Encodes records and replaces path with them. 0 when a record cannot be written or a
    // step of the save fails; the file at path is then as it was and no new file is left.
    static int Write(const char* path, const std::vector<ConnectionRecord>& records);
};
