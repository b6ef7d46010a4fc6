// The user's proxy settings, which the download's session takes from the system, pointed
// at one proxy for the life of the object and put back afterwards. Every process of the
// Wine prefix shares them: a test that uses one runs alone.
#ifndef INSTALLHELPER_TESTS_PROXY_SETTING_H
#define INSTALLHELPER_TESTS_PROXY_SETTING_H

#include <windows.h>

#include <string>

class CProxySetting {
public:
    explicit CProxySetting(const std::string& server);
    ~CProxySetting();
    CProxySetting(const CProxySetting&) = delete;
    CProxySetting& operator=(const CProxySetting&) = delete;

private:
    struct Value {
        DWORD type = 0;
        std::string bytes;
    };

    bool Read(const char* name, Value& value);
    void SetServer(const std::string& server);
    void Restore(const char* name, bool had, const Value& value);

    HKEY m_key = nullptr;
    bool m_hadEnable = false;
    bool m_hadServer = false;
    Value m_oldEnable;
    Value m_oldServer;
};

#endif
