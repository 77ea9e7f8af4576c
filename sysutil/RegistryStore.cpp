/*
 * CRegistryStore keeps a base location, set by SetPath: the root key handle m_root, the sub-key
 * text m_subKey and the flag m_valid. Each operation has up to three forms. One takes an open key
 * plus a sub-key, created for writes and opened for reads; one takes an open key alone; one takes
 * a path text. For the path form, ResolvePath joins the text to the base, and the On... helpers
 * create or open the key and run a lambda on it. DeleteTree removes a key with everything below
 * it, one child at a time with a pause between passes. Results are 1 on success and 0 otherwise.
 */
#include "sysutil/RegistryStore.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/Mbcs.h"
#include "framework/ScopedHandle.h"
#include "sysutil/PathText.h"
#include "sysutil/RegistryPath.h"

namespace {

// KEY_READ is part of the write mask because DeleteTree enumerates children through keys opened
// with it.
const REGSAM kWriteMask = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
const REGSAM kReadMask = KEY_READ;

HKEY RootHandle(RegistryRoot root) {
    switch (root) {
    case kRootClassesRoot:
        return HKEY_CLASSES_ROOT;
    case kRootCurrentUser:
        return HKEY_CURRENT_USER;
    case kRootLocalMachine:
        return HKEY_LOCAL_MACHINE;
    case kRootUsers:
        return HKEY_USERS;
    default:
        return nullptr;
    }
}

void PlatformSleep(DWORD milliseconds) {
    Sleep(milliseconds);
}

// The pause between DeleteTree passes. SetSleepFunction swaps it, and null restores Sleep.
CRegistryStore::SleepFunction g_sleep = PlatformSleep;

bool Succeeded(LONG result) {
    return result == ERROR_SUCCESS;
}

// Creates the key, or opens it when it already exists, with full access and default security. The
// disposition is not looked at.
LONG CreateSubKey(HKEY parent, const CString& subKey, CScopedKey& out) {
    char noClass[] = "";
    DWORD disposition = 0;
    return RegCreateKeyExA(parent, subKey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out.Receive(),
                           &disposition);
}

// Name of the first sub-key, however long. False when there is none.
bool FirstChild(HKEY key, std::string& name) {
    // The buffer starts at 256 bytes and doubles while the name does not fit: 256, 512, and so on
    // up to 65536. A name longer than that ends with false.
    std::vector<char> buffer(256);
    for (;;) {
        LONG result = RegEnumKeyA(key, 0, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (result == ERROR_MORE_DATA && buffer.size() < 0x10000) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (!Succeeded(result))
            return false;
        // strnlen keeps the copy inside the buffer even if no NUL is there.
        name.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        return true;
    }
}

} // namespace

CRegistryStore::SleepFunction CRegistryStore::SetSleepFunction(SleepFunction sleep) {
    SleepFunction old = g_sleep;
    g_sleep = sleep ? sleep : PlatformSleep;
    return old;
}

// An unusable path leaves the store invalid (m_valid 0), and every path form then returns 0.
CRegistryStore::CRegistryStore(CString path) {
    m_path.Empty();
    m_subKey.Empty();
    SetPath(path);
}

// ---- Paths

int CRegistryStore::SetPath(CString path) {
    // NormalizePath edits path in place; m_path keeps the normalised text, root name included.
    m_path = NormalizePath(path);
    // ParseRoot clears m_root first, so a base path needs a root name of its own.
    if (ParseRoot(m_path, &m_root, &m_subKey)) {
        // Example: "HKEY_CURRENT_USER\Software\App\" gives root HKEY_CURRENT_USER and sub-key
        // "Software\App".
        m_valid = 1;
        return 1;
    }
    m_valid = 0;
    m_path.Empty();
    m_subKey.Empty();
    m_root = nullptr;
    return 0;
}

CString CRegistryStore::GetPath() {
    return m_path;
}

CString& CRegistryStore::NormalizePath(CString& text) {
    return NormalizeRegistryPath(text);
}

int CRegistryStore::ParseRoot(CString path, HKEY* root, CString* subKey) {
    *root = nullptr;
    subKey->Empty();
    NormalizePath(path);
    if (path.IsEmpty())
        return 0;
    CString rest;
    // Root names match in any letter case: "hkey_users\X" gives HKEY_USERS and "X".
    RegistryRoot named = SplitRegistryRoot(path, &rest);
    if (named != kRootNone) {
        *root = RootHandle(named);
        *subKey = rest;
        return 1;
    }
    // A path without a root name lies below the base root; with no base root it is refused.
    if (!m_root)
        return 0;
    *root = m_root;
    *subKey = path;
    return 1;
}

int CRegistryStore::ResolvePath(CString path, HKEY* root, CString* subKey) {
    if (!m_valid)
        return 0;
    // An empty path, after normalising, means the base location itself.
    if (NormalizePath(path).IsEmpty()) {
        *root = m_root;
        *subKey = m_subKey;
        return 1;
    }
    // Even a path with its own root name gets the base sub-key in front. Base
    // "HKEY_CURRENT_USER\Software" with path "HKEY_USERS\X" gives HKEY_USERS and "Software\X".
    if (!ParseRoot(path, root, subKey) || !*root)
        return 0;
    if (!m_subKey.IsEmpty()) {
        // Copied first, because Format overwrites *subKey, which it also reads.
        CString below = *subKey;
        subKey->Format("%s\\%s", m_subKey.GetString(), below.GetString());
    }
    return 1;
}

// ---- Addressing forms

template <class F> int CRegistryStore::OnCreatedSubKey(HKEY parent, const CString& subKey, F operation) {
    CScopedKey key;
    // Creating also opens an existing key, so the write forms by sub-key make missing keys on the
    // way.
    if (!Succeeded(CreateSubKey(parent, subKey, key)))
        return 0;
    return operation(key.Get());
}

template <class F> int CRegistryStore::OnOpenedSubKey(HKEY parent, const CString& subKey, REGSAM access, F operation) {
    CScopedKey key;
    // The caller picks the access: reads pass kReadMask, and DeleteValue passes kWriteMask.
    if (!Succeeded(RegOpenKeyExA(parent, subKey, 0, access, key.Receive())))
        return 0;
    return operation(key.Get());
}

template <class F> int CRegistryStore::OnCreatedPath(const CString& path, F operation) {
    HKEY root = nullptr;
    CString subKey;
    if (!ResolvePath(path, &root, &subKey))
        return 0;
    CScopedKey rootKey;
    // The root is opened again with the write mask under an empty sub-key name, and the sub-key is
    // created below that handle.
    if (!Succeeded(RegOpenKeyExA(root, "", 0, kWriteMask, rootKey.Receive())))
        return 0;
    // The sub-key goes before the root: declared last, closed first.
    CScopedKey key;
    if (!Succeeded(CreateSubKey(rootKey.Get(), subKey, key)))
        return 0;
    return operation(key.Get());
}

template <class F> int CRegistryStore::OnOpenedPath(const CString& path, F operation) {
    HKEY root = nullptr;
    CString subKey;
    if (!ResolvePath(path, &root, &subKey))
        return 0;
    // Read paths only open keys: a missing key gives 0 and creates nothing.
    return OnOpenedSubKey(root, subKey, kReadMask, operation);
}

// ---- Keys

int CRegistryStore::DeleteTree(HKEY parent, const char* name) {
    // An empty name would open the parent itself and empty it.
    if (!name || !*name)
        return 0;

    // Example: "App\Cache" with children "A" and "B". Each pass deletes the first child it finds,
    // closes the key, waits 10 ms and opens the key again. This goes on until no child is left,
    // and then the key itself is deleted from parent.
    CScopedKey key;
    // A name that opens no key, or a key that cannot be opened again below, is taken as the path
    // of a value.
    if (Succeeded(RegOpenKeyExA(parent, name, 0, kWriteMask, key.Receive()))) {
        std::string previous;
        for (;;) {
            // Always index 0: each pass removes the child it found.
            std::string child;
            bool found = FirstChild(key.Get(), child);
            if (found) {
                // A child that stays after a successful pass would loop for ever.
                if (child == previous || !DeleteTree(key.Get(), child.c_str()))
                    return 0;
                previous = child;
            }
            // The key is closed before its parent deletes it or before it is opened afresh for the
            // next pass.
            key.Close();
            g_sleep(10);
            if (!found)
                return Succeeded(RegDeleteKeyA(parent, name)) ? 1 : 0;
            if (!Succeeded(RegOpenKeyExA(parent, name, 0, kWriteMask, key.Receive())))
                break;
        }
    }

    // Not a key: the name is the path of a value.
    long cut = LastBackslash(name, std::strlen(name));
    if (cut < 0)
        return Succeeded(RegDeleteValueA(parent, name)) ? 1 : 0;
    // Example: "Settings\Size" opens "Settings" below parent and deletes its value "Size".
    std::string keyPart(name, static_cast<size_t>(cut));
    CScopedKey owner;
    if (!Succeeded(RegOpenKeyExA(parent, keyPart.c_str(), 0, kWriteMask, owner.Receive())))
        return 0;
    return Succeeded(RegDeleteValueA(owner.Get(), name + cut + 1)) ? 1 : 0;
}

int CRegistryStore::CreateKey(HKEY key, CString subKey) {
    // Returns 1 whether the key was made or was already there.
    return OnCreatedSubKey(key, subKey, [](HKEY) { return 1; });
}

int CRegistryStore::CreateKey(CString path) {
    return OnCreatedPath(path, [](HKEY) { return 1; });
}

int CRegistryStore::DeleteTree(HKEY key, CString name) {
    return DeleteTree(key, name.GetString());
}

int CRegistryStore::DeleteTree(CString path) {
    HKEY root = nullptr;
    CString subKey;
    if (!ResolvePath(path, &root, &subKey))
        return 0;
    // Refuses an empty sub-key and a single protected top-level name: "Software" is refused, while
    // "Software\App" may be deleted. An empty path resolves to the base sub-key, which passes the
    // same test.
    if (!MayDeleteRegistryTree(subKey))
        return 0;
    CScopedKey rootKey;
    if (!Succeeded(RegOpenKeyExA(root, "", 0, kWriteMask, rootKey.Receive())))
        return 0;
    return DeleteTree(rootKey.Get(), subKey);
}

int CRegistryStore::DeleteValue(HKEY key, CString subKey, CString name) {
    // Only opens the key, so a missing key gives 0.
    return OnOpenedSubKey(key, subKey, kWriteMask, [&](HKEY k) { return DeleteValue(k, name); });
}

int CRegistryStore::DeleteValue(HKEY key, CString name) {
    return Succeeded(RegDeleteValueA(key, name)) ? 1 : 0;
}

int CRegistryStore::DeleteValue(CString path, CString name) {
    // Goes through OnCreatedPath, so a missing key on the path is created before the value
    // deletion is tried.
    return OnCreatedPath(path, [&](HKEY k) { return DeleteValue(k, name); });
}

// ---- Text

int CRegistryStore::WriteString(HKEY key, CString subKey, CString name, CString value) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteString(k, name, value); });
}

int CRegistryStore::WriteString(HKEY key, CString name, CString value) {
    // The size includes the terminating NUL: "abc" stores 4 bytes.
    return Succeeded(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                                    static_cast<DWORD>(value.GetLength()) + 1))
               ? 1
               : 0;
}

int CRegistryStore::WriteString(CString path, CString name, CString value) {
    return OnCreatedPath(path, [&](HKEY k) { return WriteString(k, name, value); });
}

int CRegistryStore::ReadString(HKEY key, CString subKey, CString name, CString* out) {
    // Emptied first so that every failure leaves out empty.
    out->Empty();
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadString(k, name, out); });
}

int CRegistryStore::ReadString(HKEY key, CString name, CString* out) {
    // The first call asks only for the size, and the second fills a buffer of that size. A value
    // that grows between the two calls makes the second fail, and out is then emptied.
    DWORD size = 0;
    if (!Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size)))
        return 0;
    char* buffer = out->GetBuffer(static_cast<int>(size));
    bool ok = Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size));
    // Text up to the first NUL, whatever type was stored.
    out->ReleaseBuffer(-1);
    if (!ok)
        out->Empty();
    return ok ? 1 : 0;
}

int CRegistryStore::ReadString(CString path, CString name, CString* out) {
    out->Empty();
    return OnOpenedPath(path, [&](HKEY k) { return ReadString(k, name, out); });
}

// ---- Integers

namespace {

// Every integer form stores REG_DWORD, 4 bytes.
int SetDword(HKEY key, const CString& name, DWORD value) {
    return Succeeded(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)) ? 1
                                                                                                                   : 0;
}

// At most 4 bytes straight into out; the stored type is not checked.
int GetDword(HKEY key, const CString& name, void* out) {
    // A stored value longer than 4 bytes fails; a shorter one fills only its own bytes of out.
    DWORD size = sizeof(DWORD);
    return Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(out), &size)) ? 1 : 0;
}

} // namespace

int CRegistryStore::WriteDword(HKEY key, CString subKey, CString name, DWORD value) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteDword(k, name, value); });
}

int CRegistryStore::WriteDword(HKEY key, CString name, DWORD value) {
    return SetDword(key, name, value);
}

int CRegistryStore::WriteDword(CString path, CString name, DWORD value) {
    return OnCreatedPath(path, [&](HKEY k) { return WriteDword(k, name, value); });
}

int CRegistryStore::ReadDword(HKEY key, CString subKey, CString name, DWORD* out) {
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadDword(k, name, out); });
}

int CRegistryStore::ReadDword(HKEY key, CString name, DWORD* out) {
    return GetDword(key, name, out);
}

int CRegistryStore::ReadDword(CString path, CString name, DWORD* out) {
    return OnOpenedPath(path, [&](HKEY k) { return ReadDword(k, name, out); });
}

int CRegistryStore::WriteLong(HKEY key, CString subKey, CString name, LONG value) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteLong(k, name, value); });
}

int CRegistryStore::WriteLong(HKEY key, CString name, LONG value) {
    // A negative value keeps its bits: -1 is stored as 0xFFFFFFFF, and ReadLong gives -1 back.
    return SetDword(key, name, static_cast<DWORD>(value));
}

int CRegistryStore::WriteLong(CString path, CString name, LONG value) {
    return OnCreatedPath(path, [&](HKEY k) { return WriteLong(k, name, value); });
}

int CRegistryStore::ReadLong(HKEY key, CString subKey, CString name, LONG* out) {
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadLong(k, name, out); });
}

int CRegistryStore::ReadLong(HKEY key, CString name, LONG* out) {
    return GetDword(key, name, out);
}

int CRegistryStore::ReadLong(CString path, CString name, LONG* out) {
    return OnOpenedPath(path, [&](HKEY k) { return ReadLong(k, name, out); });
}

int CRegistryStore::WriteWord(HKEY key, CString subKey, CString name, WORD value) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteWord(k, name, value); });
}

int CRegistryStore::WriteWord(HKEY key, CString name, WORD value) {
    return SetDword(key, name, value);
}

int CRegistryStore::WriteWord(CString path, CString name, WORD value) {
    return OnCreatedPath(path, [&](HKEY k) { return WriteWord(k, name, value); });
}

int CRegistryStore::ReadWord(HKEY key, CString subKey, CString name, WORD* out) {
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadWord(k, name, out); });
}

int CRegistryStore::ReadWord(HKEY key, CString name, WORD* out) {
    // Read into a full DWORD so the 4 bytes never overrun out. Only the low 16 bits are kept:
    // 0x00012345 gives 0x2345.
    DWORD value = 0;
    if (!GetDword(key, name, &value))
        return 0;
    *out = static_cast<WORD>(value & 0xFFFF);
    return 1;
}

int CRegistryStore::ReadWord(CString path, CString name, WORD* out) {
    return OnOpenedPath(path, [&](HKEY k) { return ReadWord(k, name, out); });
}

// ---- Bytes

int CRegistryStore::WriteBinary(HKEY key, CString subKey, CString name, const BYTE* data, DWORD size) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteBinary(k, name, data, size); });
}

int CRegistryStore::WriteBinary(HKEY key, CString name, const BYTE* data, DWORD size) {
    // Null data is refused before any key is touched. The path form checks it too, so no key is
    // created for it.
    if (!data)
        return 0;
    return Succeeded(RegSetValueExA(key, name, 0, REG_BINARY, data, size)) ? 1 : 0;
}

int CRegistryStore::WriteBinary(HKEY key, CString subKey, CString name, const CBinary& data) {
    return OnCreatedSubKey(key, subKey, [&](HKEY k) { return WriteBinary(k, name, data); });
}

int CRegistryStore::WriteBinary(HKEY key, CString name, const CBinary& data) {
    // A negative effective size is written as 0 bytes.
    int size = data.EffectiveSize();
    return Succeeded(
               RegSetValueExA(key, name, 0, REG_BINARY, data.EffectiveData(), static_cast<DWORD>(size < 0 ? 0 : size)))
               ? 1
               : 0;
}

int CRegistryStore::WriteBinary(CString path, CString name, const BYTE* data, DWORD size) {
    if (!data)
        return 0;
    return OnCreatedPath(path, [&](HKEY k) { return WriteBinary(k, name, data, size); });
}

int CRegistryStore::WriteBinary(CString path, CString name, const CBinary& data) {
    return OnCreatedPath(path, [&](HKEY k) { return WriteBinary(k, name, data); });
}

int CRegistryStore::ReadBinary(HKEY key, CString subKey, CString name, BYTE* data, DWORD* size) {
    // *size holds the buffer's capacity on entry; the platform writes the stored size back.
    if (!data || !size)
        return 0;
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadBinary(k, name, data, size); });
}

int CRegistryStore::ReadBinary(HKEY key, CString name, BYTE* data, DWORD* size) {
    if (!data || !size)
        return 0;
    return Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, data, size)) ? 1 : 0;
}

int CRegistryStore::ReadBinary(HKEY key, CString subKey, CString name, CBinary* data) {
    if (!data)
        return 0;
    data->Empty();
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ReadBinary(k, name, data); });
}

int CRegistryStore::ReadBinary(HKEY key, CString name, CBinary* data) {
    if (!data)
        return 0;
    data->Empty();
    DWORD size = 0;
    if (!Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size)))
        return 0;
    // Sizes above 0x7FFFFFFF do not fit the int of Resize and are refused.
    if (size > 0x7FFFFFFF || !data->Resize(static_cast<int>(size))) {
        data->Empty();
        return 0;
    }
    // The size from the first query is passed, so a value that grew since then fails and data is
    // emptied.
    if (!Succeeded(RegQueryValueExA(key, name, nullptr, nullptr, data->EffectiveData(), &size))) {
        data->Empty();
        return 0;
    }
    return 1;
}

int CRegistryStore::ReadBinary(CString path, CString name, BYTE* data, DWORD* size) {
    if (!data || !size)
        return 0;
    return OnOpenedPath(path, [&](HKEY k) { return ReadBinary(k, name, data, size); });
}

int CRegistryStore::ReadBinary(CString path, CString name, CBinary* data) {
    if (!data)
        return 0;
    data->Empty();
    return OnOpenedPath(path, [&](HKEY k) { return ReadBinary(k, name, data); });
}

// ---- Types and existence

int CRegistryStore::QueryValueType(HKEY key, CString subKey, CString name, DWORD* type) {
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return QueryValueType(k, name, type); });
}

int CRegistryStore::QueryValueType(HKEY key, CString name, DWORD* type) {
    // With a null data pointer, only the type and size are asked for, so values of any length
    // succeed.
    DWORD size = 4;
    DWORD stored = REG_NONE;
    if (!Succeeded(RegQueryValueExA(key, name, nullptr, &stored, nullptr, &size)))
        return 0;
    if (type)
        *type = stored;
    return 1;
}

int CRegistryStore::QueryValueType(CString path, CString name, DWORD* type) {
    return OnOpenedPath(path, [&](HKEY k) { return QueryValueType(k, name, type); });
}

int CRegistryStore::ValueExists(HKEY key, CString subKey, CString name) {
    return OnOpenedSubKey(key, subKey, kReadMask, [&](HKEY k) { return ValueExists(k, name); });
}

int CRegistryStore::ValueExists(HKEY key, CString name) {
    // A value counts as existing when its type can be read.
    return QueryValueType(key, name, nullptr);
}

int CRegistryStore::Exists(CString path, CString name) {
    HKEY root = nullptr;
    CString subKey;
    if (!ResolvePath(path, &root, &subKey))
        return 0;
    // An empty name tests the key itself: 1 when it opens.
    if (name.IsEmpty())
        return OnOpenedSubKey(root, subKey, kReadMask, [](HKEY) { return 1; });
    return ValueExists(root, subKey, name);
}
