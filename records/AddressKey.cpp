#include <winsock2.h>

#include "records/AddressKey.h"

#include <cstring>

namespace {

// WinSock for the length of one look-up (start-ups are counted, so a program's own stays).
class CSocketUse {
public:
    CSocketUse() { m_started = WSAStartup(MAKEWORD(1, 1), &m_data) == 0; }
    ~CSocketUse() {
        if (m_started)
            WSACleanup();
    }
    bool Started() const { return m_started; }

private:
    WSADATA m_data = {};
    bool m_started = false;
};

} // namespace

int QueryLocalAddressKey(CString& key) {
    CSocketUse sockets;
    if (!sockets.Started())
        return 0;
    // Room for the longest host name DNS allows (255 bytes), so no name is ever cut; a name
    // that still does not fit makes gethostname fail, and so the key.
    char name[256] = {};
    if (gethostname(name, static_cast<int>(sizeof name - 1)) != 0)
        return 0;
    name[sizeof name - 1] = '\0';
    hostent* entry = gethostbyname(name);
    if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list || !entry->h_addr_list[0])
        return 0;
    in_addr address;
    std::memcpy(&address, entry->h_addr_list[0], sizeof address);
    const char* dotted = inet_ntoa(address);
    if (!dotted)
        return 0;
    CString text(dotted);
    text.Replace('.', 'P');
    key = text;
    return 1;
}

namespace {

AddressKeySource g_keySource = QueryLocalAddressKey;

} // namespace

AddressKeySource SetAddressKeySource(AddressKeySource source) {
    AddressKeySource previous = g_keySource;
    g_keySource = source ? source : QueryLocalAddressKey;
    return previous;
}

int CAddressKeyOnce::Key(CString& key) {
    if (m_state == 0)
        m_state = g_keySource(m_key) && !m_key.IsEmpty() ? 1 : -1;
    if (m_state < 0)
        return 0;
    key = m_key;
    return 1;
}

int CAddressKeyOnce::UnscrambleField(const CString& in, CString& out) {
    CString key;
    return MayBeScrambledField(in) && Key(key) && UnscrambleFieldForKey(in, key, out);
}

void CAddressKeyOnce::Reset() {
    m_key.Empty();
    m_state = 0;
}
