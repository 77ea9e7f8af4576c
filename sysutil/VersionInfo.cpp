/*
 * Loads a file's version resource into a malloc'd block, looks up string entries in it through the
 * block's first translation, and turns the FileVersion text into four numbers. A block must be
 * released with FreeVersionBlock once queries are done. GetFileVersionNumbers runs that whole
 * load, query and free sequence itself, and ModuleVersionText applies it to the path GetModulePath
 * gives for null.
 */
#include "sysutil/VersionInfo.h"

#include <windows.h>

#include <cstring>

#include "sysutil/FileUtil.h"
#include "sysutil/VersionText.h"

void* LoadVersionBlock(CString path) {
    CleanPath(path);
    DWORD handle = 0;
    // A size of 0 means the file has no version resource or cannot be read. The handle filled in
    // here is passed on to GetFileVersionInfoA.
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return nullptr;
    void* block = std::malloc(size);
    if (!block)
        return nullptr;
    if (!GetFileVersionInfoA(path, handle, size, block)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void FreeVersionBlock(void* block) {
    std::free(block);
}

namespace {

bool QueryText(const void* block, const CString& subBlock, CString& out) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, subBlock, &value, &length) || !value)
        return false;
    // The length counts characters and may include the terminator: stop at the first NUL.
    const char* text = static_cast<const char*>(value);
    out = CString(text, static_cast<int>(strnlen(text, length)));
    return true;
}

} // namespace

int QueryVersionString(const void* block, CString name, CString& out) {
    if (!block)
        return 0;
    void* value = nullptr;
    UINT length = 0;
    // The entry holds pairs of WORD language and code page; under 4 bytes there is no pair, and
    // only the first pair is used.
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &length) || !value || length < 4)
        return 0;
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);

    CString subBlock;
    subBlock.Format("\\StringFileInfo\\%04X%04X\\%s", translation[0], translation[1], name.GetString());
    if (QueryText(block, subBlock, out))
        return 1;
    // For translation 0409/04B0, the first try is "\StringFileInfo\040904B0\FileVersion" and this
    // one is "\StringFileInfo\040904E4\FileVersion".
    subBlock.Format("\\StringFileInfo\\%04X04E4\\%s", translation[0], name.GetString());
    return QueryText(block, subBlock, out) ? 1 : 0;
}

int GetFileVersionNumbers(CString path, int* major, int* minor, int* third, int* fourth) {
    CleanPath(path);
    void* block = LoadVersionBlock(path);
    if (!block)
        return 0;
    CString text;
    int found = QueryVersionString(block, "FileVersion", text);
    // Freed before checking found, so neither path leaks; QueryText has already copied the text
    // out of the block.
    FreeVersionBlock(block);
    if (!found)
        return 0;
    text.TrimLeft();
    text.TrimRight();

    int values[4];
    ParseVersionNumbers(text.GetString(), static_cast<size_t>(text.GetLength()), values);
    *major = values[0];
    *minor = values[1];
    *third = values[2];
    *fourth = values[3];
    return 1;
}

CString ModuleVersionText() {
    int major = 0, minor = 0, third = 0, fourth = 0;
    // The result is ignored: on failure the outputs keep their zeros.
    GetFileVersionNumbers(GetModulePath(nullptr), &major, &minor, &third, &fourth);
    CString text;
    text.Format("Module version: %d.%d.%d.%d", major, minor, third, fourth);
    return text;
}
