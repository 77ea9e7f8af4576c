/*
 * Writes a whole text to a file, creating it or emptying an existing one, after converting it with
 * ToAnsi.
 */
#include "component/ListFile.h"

#include <windows.h>

#include "framework/TextCodec.h"

namespace nxocx {

bool WriteListFile(const std::wstring& path, const std::wstring& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes = ToAnsi(text);
    DWORD written = 0;
    // Success needs WriteFile to succeed and every converted byte to be written.
    bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

} // namespace nxocx
