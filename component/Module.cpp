// Module entry points: class factory, unload test, self-registration.
#include <windows.h>
// (after windows.h)
#include <olectl.h>

#include <new>
#include <string>

#include "component/Control.h"
#include "component/ControlFactory.h"
#include "component/NerixIds.h"
#include "component/Runtime.h"

using namespace nxocx;

namespace {

// One control class as registered: its CLSID, the same CLSID as braced text, a display name, and
// the versioned and version-independent ProgIDs.
struct CClassEntry {
    const CLSID* clsid;
    const char* clsidText;
    const char* name;
    const char* progId;
    const char* independentProgId;
};

// Both DllGetClassObject and registration walk this table, so an entry here is both served and
// registered.
const CClassEntry kClasses[] = {
    {&CLSID_NerixViewer, NERIX_CLSID_VIEWER_TEXT, "Nerix Viewer Control", NERIX_PROGID_VIEWER, "Nerix.Viewer"},
    {&CLSID_NerixList, NERIX_CLSID_LIST_TEXT, "Nerix List Control", NERIX_PROGID_LIST, "Nerix.List"},
};

// Holds a module lock from construction to deletion, so DllCanUnloadNow answers S_FALSE while any
// factory lives.
class CClassFactory final : public IClassFactory {
public:
    explicit CClassFactory(const CLSID& clsid) : m_clsid(clsid) { LockModule(); }
    ~CClassFactory() { UnlockModule(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override {
        // The decremented count is kept in a local, so the return after delete this does not read
        // the freed member.
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The factory releases its own reference after QueryInterface, so on success the caller
        // holds what QueryInterface added, and on failure the control is released.
        IDispatch* control = CreateControl(m_clsid);
        if (!control)
            return E_OUTOFMEMORY;
        HRESULT hr = control->QueryInterface(riid, ppv);
        control->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    // Starts at 1 for the creator; DllGetClassObject releases that reference after its
    // QueryInterface.
    LONG m_refs = 1;
    CLSID m_clsid;
};

std::string ModulePath() {
    char path[MAX_PATH * 2] = {};
    // GetModuleFileNameA returns 0 on failure, which gives an empty path and makes Register fail.
    DWORD length = GetModuleFileNameA(g_instance, path, MAX_PATH * 2);
    return std::string(path, length);
}

// Where the class keys go: HKEY_CLASSES_ROOT for every user, or the installing user's own
// classes (HKEY_CURRENT_USER\Software\Classes).
struct CClassesRoot {
    HKEY root;
    std::string prefix;
};
const CClassesRoot kMachineClasses = {HKEY_CLASSES_ROOT, ""};
const CClassesRoot kUserClasses = {HKEY_CURRENT_USER, "Software\\Classes\\"};

// A null valueName sets the key's default value. The size counts the terminating zero, as REG_SZ
// data includes it. Example: kUserClasses with key CLSID\X opens
// HKEY_CURRENT_USER\Software\Classes\CLSID\X.
LONG SetKey(const CClassesRoot& where, const std::string& key, const char* valueName, const std::string& value) {
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExA(where.root, (where.prefix + key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                              nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return rc;
}

LONG DeleteTree(const CClassesRoot& where, const std::string& key) {
    std::string path = where.prefix + key;
    LONG rc = RegDeleteTreeA(where.root, path.c_str());
    if (rc == ERROR_SUCCESS)
        rc = RegDeleteKeyA(where.root, path.c_str());
    // ERROR_FILE_NOT_FOUND from either call counts as success, so removing keys that are already
    // gone does not fail.
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

HRESULT Unregister(const CClassesRoot& where) {
    LONG rc = ERROR_SUCCESS;
    // Every key of every class is tried even after a failure; the result says only whether any
    // failed.
    for (const CClassEntry& entry : kClasses) {
        for (const std::string& key : {std::string("CLSID\\") + entry.clsidText, std::string(entry.progId),
                                       std::string(entry.independentProgId)}) {
            LONG one = DeleteTree(where, key);
            if (one != ERROR_SUCCESS)
                rc = one;
        }
    }
    return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT Register(const CClassesRoot& where) {
    std::string path = ModulePath();
    if (path.empty())
        return SELFREG_E_CLASS;
    for (const CClassEntry& entry : kClasses) {
        std::string key = std::string("CLSID\\") + entry.clsidText;
        // For each class: the CLSID key with its name, DLL path, apartment threading, ProgIDs and
        // Control marker. Both ProgID keys point back to the CLSID, and the version-independent
        // one also points to the current ProgID.
        const struct {
            std::string key;
            const char* name;
            std::string value;
        } values[] = {
            {key, nullptr, entry.name},
            {key + "\\InprocServer32", nullptr, path},
            {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
            {key + "\\ProgID", nullptr, entry.progId},
            {key + "\\VersionIndependentProgID", nullptr, entry.independentProgId},
            {key + "\\Control", nullptr, ""},
            {key + "\\MiscStatus", nullptr, "131473"},
            {entry.progId, nullptr, entry.name},
            {std::string(entry.progId) + "\\CLSID", nullptr, entry.clsidText},
            {entry.independentProgId, nullptr, entry.name},
            {std::string(entry.independentProgId) + "\\CLSID", nullptr, entry.clsidText},
            {std::string(entry.independentProgId) + "\\CurVer", nullptr, entry.progId},
        };
        for (const auto& v : values) {
            if (SetKey(where, v.key, v.name, v.value) != ERROR_SUCCESS) {
                // A failed write removes every class's keys at this root, including ones written
                // earlier in this call.
                Unregister(where);
                return SELFREG_E_CLASS;
            }
        }
    }
    return S_OK;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        // ModulePath reads g_instance, so registration depends on it being set here.
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        UnregisterControlWindowClass();
    }
    return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (const CClassEntry& entry : kClasses) {
        if (IsEqualCLSID(clsid, *entry.clsid)) {
            // Each request gets its own factory, passed the CLSID it was asked for.
            auto* factory = new (std::nothrow) CClassFactory(clsid);
            if (!factory)
                return E_OUTOFMEMORY;
            HRESULT hr = factory->QueryInterface(riid, ppv);
            // Drops the constructor's reference; if QueryInterface failed, this deletes the
            // factory.
            factory->Release();
            return hr;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
    return ModuleLocks() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
    return Unregister(kMachineClasses);
}

extern "C" HRESULT __stdcall DllRegisterServer() {
    return Register(kMachineClasses);
}

// regsvr32 /i:user (and the installer): "user" registers for the current user only, anything
// else for every user, as DllRegisterServer does.
extern "C" HRESULT __stdcall DllInstall(BOOL install, LPCWSTR commandLine) {
    // lstrcmpiW ignores case, so "User" also selects the current user; a null command line selects
    // every user.
    const CClassesRoot& where = commandLine && lstrcmpiW(commandLine, L"user") == 0 ? kUserClasses : kMachineClasses;
    // An install of FALSE removes the keys from the same root.
    return install ? Register(where) : Unregister(where);
}
