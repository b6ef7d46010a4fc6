// A publisher for the signed-download tests: a key pair made for the run, and the signature
// files it signs, as `pack sign` makes them (pack.exe's own signing, on the system's CNG).
#ifndef INSTALLHELPER_TESTS_TEST_PUBLISHER_H
#define INSTALLHELPER_TESTS_TEST_PUBLISHER_H

#include "key_file.h"

#include <string>

class CTestPublisher {
public:
    CTestPublisher();

    // The public key as /key= takes it: 128 lower-case hexadecimal digits.
    std::string KeyHex() const;
    // The signature file of `bytes` published under `name`.
    std::string SignatureFile(const std::string& name, const std::string& bytes) const;

private:
    SigningKey m_key;
};

#endif
