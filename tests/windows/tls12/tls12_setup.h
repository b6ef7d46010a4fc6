// What run_tls12_test.sh passes to the probe's cases:
//   IH_TLS12_<NAME>_ORIGIN  https://localhost:PORT of each listener: GOOD, EXPIRED,
//                           OTHER_HOST, UNTRUSTED (TLS 1.2 only), TLS13_ONLY, TLS10_ONLY,
//                           PLAIN (plain http behind an https origin), PROXY (plain
//                           http that tunnels CONNECT to loopback ports)
//   IH_TLS12_SERVER_LOG     the server's log: each request with its client, each handshake
//   IH_TLS12_EXPECTED       a local copy of the served file.bin
// Without them every case fails, saying so.
// Cases whose suite name holds "Tls12On" run with the prefix's TLS 1.2 on by default, all
// others with it off.
#ifndef INSTALLHELPER_TESTS_TLS12_SETUP_H
#define INSTALLHELPER_TESTS_TLS12_SETUP_H

#include <string>

// The origin of a listener, or empty when the script did not start the server.
std::string ListenerOrigin(const char* name);
// The served file's bytes; empty when unknown.
std::string ExpectedFile();
std::wstring Widen(const std::string& ascii);

extern const char kNeedsTls12Server[];

#endif
