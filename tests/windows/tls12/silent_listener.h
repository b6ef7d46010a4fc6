// A listener on 127.0.0.1 that takes connections (the system's backlog accepts them) and
// never says a word: a TLS handshake with it waits for ever. Include before <windows.h>.
#ifndef INSTALLHELPER_TESTS_SILENT_LISTENER_H
#define INSTALLHELPER_TESTS_SILENT_LISTENER_H

#include <winsock2.h>

class CSilentListener {
public:
    CSilentListener()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        sockaddr* name = reinterpret_cast<sockaddr*>(&address);
        if (m_socket != INVALID_SOCKET && ::bind(m_socket, name, length) == 0 && ::listen(m_socket, 8) == 0 &&
            ::getsockname(m_socket, name, &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~CSilentListener()
    {
        if (m_socket != INVALID_SOCKET) {
            ::closesocket(m_socket);
        }
        if (m_started) {
            ::WSACleanup();
        }
    }
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    // 0 when it could not listen.
    unsigned short Port() const { return m_port; }

private:
    bool m_started = false;
    SOCKET m_socket = INVALID_SOCKET;
    unsigned short m_port = 0;
};

#endif
