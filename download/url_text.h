// The text of a URL before anything is asked for: its surrounding blanks, the scheme it
// names, and, given in Unicode, the ASCII spelling that the 8-bit request must carry. A
// host name with characters beyond ASCII is converted as international domain names are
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

// The URL without the blanks and line breaks at either end (SP, HTAB, CR, LF), which a
// host may well pass along with it (a line read from a file) and no server means.
std::string TrimmedUrl(const std::string& url);

enum class UrlScheme {
    None,  // no scheme: a host, perhaps with a port ("example.test/f", "localhost:8080/f")
    Http,
    Https,
    Other  // any other scheme, known or not: ftp, file, gopher, mailto, "c:\..."
};

// The scheme that a (trimmed) URL text names. A name (a letter, then letters, digits,
// "+", "-" or ".") before its first ":" is a scheme, unless the colon starts a port: no
// "//" after it, and only digits up to the end or the next "/", "?" or "#"
// ("localhost:8080/f" names a host).
// "http" and "https" are schemes however the rest reads ("http:/f" is a broken http URL,
// not a host named http), in any case.
UrlScheme SchemeOfUrl(const std::string& url);

#endif
