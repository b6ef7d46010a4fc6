/*
 * Overrides two registry values of the current user while the object lives. The constructor saves
 * the type and bytes of each value before it writes its own, and the destructor puts them back
 * through the same open key.
 */
#include "proxy_setting.h"

namespace {

const char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

} // namespace

CProxySetting::CProxySetting(const std::string& server)
{
    ::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
    m_hadEnable = Read("ProxyEnable", m_oldEnable);
    m_hadServer = Read("ProxyServer", m_oldServer);
    DWORD enable = 1;
    ::RegSetValueExA(m_key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
    SetServer(server);
}

CProxySetting::~CProxySetting()
{
    Restore("ProxyEnable", m_hadEnable, m_oldEnable);
    Restore("ProxyServer", m_hadServer, m_oldServer);
    ::RegCloseKey(m_key);
}

bool CProxySetting::Read(const char* name, Value& value)
{
    char bytes[1024];
    DWORD size = sizeof bytes;
    if (::RegQueryValueExA(m_key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(bytes), &size) != 0) {
        return false;
    }
    // The query has replaced the buffer size with the count of bytes stored, so a closing null is
    // kept and written back unchanged.
    value.bytes.assign(bytes, size);
    return true;
}

// The stored size includes the terminating null: "a:80" is written as 5 bytes.
void CProxySetting::SetServer(const std::string& server)
{
    ::RegSetValueExA(m_key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                     static_cast<DWORD>(server.size() + 1));
}

void CProxySetting::Restore(const char* name, bool had, const Value& value)
{
    // A value that was absent before is deleted, not left behind empty.
    if (had) {
        ::RegSetValueExA(m_key, name, 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                         static_cast<DWORD>(value.bytes.size()));
    } else {
        ::RegDeleteValueA(m_key, name);
    }
}
