// CRegistryStore: reads and writes the registry below a base key named by a text path that
// begins with a root name ("HKEY_CLASSES_ROOT\..."). Every operation exists in three forms:
// on an open key, on a sub-key of an open key (opened or created for the operation), and on a
// path resolved below the store's base key. No handle outlives an operation, so a store can
// be copied and dropped freely. Results: 1 success, 0 failure; nothing throws.
#pragma once
#include <windows.h>

#include "framework/String.h"
#include "sysutil/Binary.h"

class CRegistryStore {
public:
    explicit CRegistryStore(CString path);
    CRegistryStore(const CRegistryStore&) = default;
    CRegistryStore& operator=(const CRegistryStore&) = default;

    virtual int SetPath(CString path);
    virtual CString GetPath();
    // Trims blanks and strips backslashes from both ends.
    virtual CString& NormalizePath(CString& text);
    // Root name and the rest; a path without a root name is taken below the store's root.
    virtual int ParseRoot(CString path, HKEY* root, CString* subKey);
    // Root and sub-key of a path below the store's base key; the empty path is the base key.
    virtual int ResolvePath(CString path, HKEY* root, CString* subKey);
    // Deletes key name below key with all below it; a name that is no key is taken as the
    // path of a value and that value deleted.
    virtual int DeleteTree(HKEY key, const char* name);
    virtual int CreateKey(HKEY key, CString subKey);
    virtual int CreateKey(CString path);
    virtual int DeleteTree(HKEY key, CString name);
    // Refuses the base key's root and the well-known top-level keys.
    virtual int DeleteTree(CString path);
    virtual int DeleteValue(HKEY key, CString subKey, CString name);
    virtual int DeleteValue(HKEY key, CString name);
    // Creates the key path when it is missing.
    virtual int DeleteValue(CString path, CString name);

    virtual int WriteString(HKEY key, CString subKey, CString name, CString value);
    virtual int WriteString(HKEY key, CString name, CString value);
    virtual int WriteString(CString path, CString name, CString value);
    virtual int ReadString(HKEY key, CString subKey, CString name, CString* out);
    virtual int ReadString(HKEY key, CString name, CString* out);
    virtual int ReadString(CString path, CString name, CString* out);

    virtual int WriteDword(HKEY key, CString subKey, CString name, DWORD value);
    virtual int WriteDword(HKEY key, CString name, DWORD value);
    virtual int WriteDword(CString path, CString name, DWORD value);
    virtual int ReadDword(HKEY key, CString subKey, CString name, DWORD* out);
    virtual int ReadDword(HKEY key, CString name, DWORD* out);
    virtual int ReadDword(CString path, CString name, DWORD* out);

    virtual int WriteLong(HKEY key, CString subKey, CString name, LONG value);
    virtual int WriteLong(HKEY key, CString name, LONG value);
    virtual int WriteLong(CString path, CString name, LONG value);
    virtual int ReadLong(HKEY key, CString subKey, CString name, LONG* out);
    virtual int ReadLong(HKEY key, CString name, LONG* out);
    virtual int ReadLong(CString path, CString name, LONG* out);

    // Stored as REG_DWORD; reading keeps the low 16 bits and leaves out untouched on failure.
    virtual int WriteWord(HKEY key, CString subKey, CString name, WORD value);
    virtual int WriteWord(HKEY key, CString name, WORD value);
    virtual int WriteWord(CString path, CString name, WORD value);
    virtual int ReadWord(HKEY key, CString subKey, CString name, WORD* out);
    virtual int ReadWord(HKEY key, CString name, WORD* out);
    virtual int ReadWord(CString path, CString name, WORD* out);

    // Raw reads take *size as the capacity and leave the stored size in it.
    virtual int WriteBinary(HKEY key, CString subKey, CString name, const BYTE* data, DWORD size);
    virtual int WriteBinary(HKEY key, CString name, const BYTE* data, DWORD size);
    virtual int WriteBinary(HKEY key, CString subKey, CString name, const CBinary& data);
    virtual int WriteBinary(HKEY key, CString name, const CBinary& data);
    virtual int WriteBinary(CString path, CString name, const BYTE* data, DWORD size);
    virtual int WriteBinary(CString path, CString name, const CBinary& data);
    virtual int ReadBinary(HKEY key, CString subKey, CString name, BYTE* data, DWORD* size);
    virtual int ReadBinary(HKEY key, CString name, BYTE* data, DWORD* size);
    virtual int ReadBinary(HKEY key, CString subKey, CString name, CBinary* data);
    virtual int ReadBinary(HKEY key, CString name, CBinary* data);
    virtual int ReadBinary(CString path, CString name, BYTE* data, DWORD* size);
    virtual int ReadBinary(CString path, CString name, CBinary* data);

    virtual int QueryValueType(HKEY key, CString subKey, CString name, DWORD* type);
    virtual int QueryValueType(HKEY key, CString name, DWORD* type);
    virtual int QueryValueType(CString path, CString name, DWORD* type);

    virtual int ValueExists(HKEY key, CString subKey, CString name);
    virtual int ValueExists(HKEY key, CString name);
    // An empty name tests the key itself.
    virtual int Exists(CString path, CString name);

    virtual ~CRegistryStore() = default;

    bool IsValid() const { return m_valid != 0; }
    HKEY GetRoot() const { return m_root; }
    CString GetSubKey() const { return m_subKey; }

    // Test seam: the pause between the passes of DeleteTree. Null restores Sleep.
    using SleepFunction = void (*)(DWORD milliseconds);
    static SleepFunction SetSleepFunction(SleepFunction sleep);

private:
    template <class F> int OnCreatedSubKey(HKEY parent, const CString& subKey, F operation);
    template <class F> int OnOpenedSubKey(HKEY parent, const CString& subKey, REGSAM access, F operation);
    template <class F> int OnCreatedPath(const CString& path, F operation);
    template <class F> int OnOpenedPath(const CString& path, F operation);

    int m_valid = 0;
    HKEY m_root = nullptr;
    CString m_path;
    CString m_subKey;
};
