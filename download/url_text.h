// A URL given in Unicode, as the 8-bit request that fetches it must spell it: ASCII only.
// A host name with characters beyond ASCII is converted as international domain names are
// (punycode, "xn--..."), by the conversion the caller hands in, the system's own; every
// other byte from 0x80 up is percent-encoded, which makes the path and query their UTF-8
// form, as servers expect.
#ifndef INSTALLHELPER_URL_TEXT_H
#define INSTALLHELPER_URL_TEXT_H

#include <string>

// Converts a UTF-8 host name to its ASCII form; false when it is no valid host name.
using HostToAscii = bool (*)(const std::string& utf8Host, std::string& asciiHost);

// False when the host needs converting and the conversion refuses it.
bool UrlToAscii(const std::string& utf8Url, HostToAscii hostToAscii, std::string& asciiUrl);

#endif
