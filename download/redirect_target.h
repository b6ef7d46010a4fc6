// Where a redirect leads: the target URL built from the URL that was asked for (the base)
// and the response's Location, by reference resolution as URIs define it (absolute,
// "//host/..." scheme-relative, "/..." absolute-path, and relative paths with their "." and
// ".." segments removed; a Location without a query keeps none, one without a path keeps
// the base's path and query). The fragment is dropped: it is never sent to a server.
//
// The result is built by this code, not by the client library, and every limit is checked
// before anything is copied: the client library fails, or under Wine corrupts its heap, on
// URLs beyond about 2 KB, so no target longer than kMaxRedirectTargetLength is ever made.
#ifndef INSTALLHELPER_REDIRECT_TARGET_H
#define INSTALLHELPER_REDIRECT_TARGET_H

#include <cstddef>
#include <string>

// The longest target, in bytes as the request carries it (after percent-encoding), and the
// longest host name (a DNS name has at most 253 characters, the client takes 255).
const std::size_t kMaxRedirectTargetLength = 2048;
const std::size_t kMaxRedirectHostLength = 255;

enum class RedirectTargetResult {
    Ok,       // `target` holds the absolute URL to ask for next
    TooLong,  // the Location, the host or the target would pass its limit
    Unusable, // an empty Location, a control character, no scheme, no host, a base that is no absolute URL
};

// `target` is only written when the answer is Ok. Bytes from 0x80 up and spaces in the
// path, query or userinfo are percent-encoded (a server may send UTF-8 or blanks as they
// are); in the host they make the Location unusable.
RedirectTargetResult ResolveRedirectTarget(const std::string& base, const std::string& location, std::string& target);

#endif
