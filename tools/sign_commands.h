// `pack keygen` and `pack sign`: the publisher's key pair and the signature files of a
// release (docs/signatures.md). Portable; the cryptography is the system's
// (signing_system.h).
#ifndef INSTALLHELPER_SIGN_COMMANDS_H
#define INSTALLHELPER_SIGN_COMMANDS_H

#include <cstdio>
#include <string>
#include <vector>

// `keygen KEYFILE`: writes a new key pair to KEYFILE, readable by its owner only, and prints
// the public key (128 hexadecimal digits, as /key= takes it) on `out`. Answers the tool's
// exit code.
int RunKeygen(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// `sign --key KEYFILE [--name NAME] FILE...`: writes FILE.sig beside each FILE, signed for
// the file's own name (or NAME, for one FILE) and prints one line per signature on `out`.
int RunSign(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

#endif
