// A URL that a Unicode host passes, in the ASCII form the download's requests carry: the
// host name through the system's IDN conversion, the rest percent-encoded as UTF-8.
#ifndef INSTALLHELPER_WIDE_URL_H
#define INSTALLHELPER_WIDE_URL_H

#include <string>

// The URL without its surrounding blanks (url_text.h), converted. False when it holds an
// unpaired surrogate or names a host that is no valid international domain name.
bool WideUrlToAscii(const std::wstring& url, std::string& asciiUrl);

#endif
