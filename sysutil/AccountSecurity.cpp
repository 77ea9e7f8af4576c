/*
 * Builds, in this object's own storage, a descriptor whose access list holds a single full-access
 * entry for the named account, and exposes it as inheritable security attributes only after every
 * step has succeeded.
 */
#include "sysutil/AccountSecurity.h"

#include "sysutil/OsEdition.h"

CAccountSecurity::CAccountSecurity(const char* accountName) {
    if (GetOsCode() < kOsNT3)
        return;
    PACL acl = reinterpret_cast<PACL>(m_acl);
    if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !InitializeAcl(acl, sizeof m_acl, ACL_REVISION) ||
        !LookupAccountNameA(nullptr, accountName, m_sid, &m_sidSize, m_domain, &m_domainSize, &m_sidUse) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, m_sid) ||
        !SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE))
        return;
    m_sa.nLength = sizeof m_sa;
    m_sa.lpSecurityDescriptor = &m_descriptor;
    m_sa.bInheritHandle = TRUE;
    m_attributes = &m_sa;
}
