// The private key file that `pack keygen` writes and `pack sign` reads, the same on Linux
// and on Windows (docs/signatures.md, "The key file"): three lines "name value".
//
//     format installhelper-private-key-1
//     private <64 lower-case hex digits: the scalar d, big-endian>
//     public <128 lower-case hex digits: X || Y, as /key= takes it>
//
// The public point is kept beside the scalar so that neither tool has to derive it, and so
// that a damaged or mismatched file is found: the tools sign and verify once with the pair
// before they use it.
#ifndef INSTALLHELPER_KEY_FILE_H
#define INSTALLHELPER_KEY_FILE_H

#include "signature_file.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::size_t kKeyFileMaxBytes = 1024;

// An ECDSA P-256 key pair. The scalar is a secret: it is cleared when the pair goes.
struct SigningKey {
    SigningKey() = default;
    SigningKey(const SigningKey&) = default;
    SigningKey& operator=(const SigningKey&) = default;
    ~SigningKey();

    std::array<unsigned char, 32> privateScalar{};
    PublicKeyBytes publicKey{};
};

// The file's text, lines ended by LF.
std::string KeyFileText(const SigningKey& key);

// Reads a key file (LF or CR LF line ends, the last one optional); false with `problem`
// saying what is wrong.
bool ParseKeyFile(std::string_view text, SigningKey& key, std::string& problem);

#endif
