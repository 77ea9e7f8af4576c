// Security attributes that give one account full access to what the library creates.
// Built only on the NT family (operating-system code 20 and up); elsewhere, or when any step
// fails, Attributes() is null and creation uses default security.
#pragma once
#include <windows.h>

class CAccountSecurity {
public:
    explicit CAccountSecurity(const char* accountName);
    CAccountSecurity(const CAccountSecurity&) = delete;
    CAccountSecurity& operator=(const CAccountSecurity&) = delete;

    // Points into this object: valid while it lives. Null means default security.
    SECURITY_ATTRIBUTES* Attributes() { return m_attributes; }

private:
    SECURITY_ATTRIBUTES* m_attributes = nullptr;
    SECURITY_ATTRIBUTES m_sa = {};
    SECURITY_DESCRIPTOR m_descriptor = {};
    // DWORD storage keeps the ACL and SID aligned as the platform wants them.
    DWORD m_acl[2048 / sizeof(DWORD)] = {};
    DWORD m_sid[1200 / sizeof(DWORD)] = {};
    DWORD m_sidSize = sizeof m_sid;
    char m_domain[80] = {};
    DWORD m_domainSize = sizeof m_domain;
    SID_NAME_USE m_sidUse = SidTypeUnknown;
};
