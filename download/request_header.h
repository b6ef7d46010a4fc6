// The setup author's own request headers (/header="Name: value", up to 16): what such a
// header may be, the lines every request of the call then carries, where they go, and how a
// text may name one. A header is often a secret (a token for a private server), so no text
// ever shows its value: a refusal names the header's name at most.
#ifndef INSTALLHELPER_REQUEST_HEADER_H
#define INSTALLHELPER_REQUEST_HEADER_H

#include <string>
#include <string_view>
#include <vector>

// The most headers one download takes.
constexpr unsigned kMaxRequestHeaders = 16;

enum class HeaderVerdict {
    Taken,
    NotPrintable,     // a CR, LF, NUL or any other control character, or a byte beyond ASCII
    NotNameValue,     // not "Name: value": a name of token characters, a colon, a value
    OwnedByDownload,  // a field that the download writes itself (Host, Range, ...)
    GivenTwice,       // the name of an earlier header, in any case
};

// The headers as given, in order, each "Name: value". Taken: `lines` holds the request's
// lines for them, each as given and ended by CR LF. Else the verdict on the first one
// refused, and `refusedName` its name where the verdict names one (OwnedByDownload,
// GivenTwice).
HeaderVerdict ReadRequestHeaders(const std::vector<std::string>& given, std::string& lines, std::string& refusedName);

// Where a request goes: the URL's scheme (as its service code), host and port.
struct RequestOrigin {
    unsigned long service = 0;
    std::string_view host;
    unsigned port = 0;
};

// Whether a request to `target` carries the headers given for the address `given` (the URL
// or a mirror): only on the same origin, the same scheme, host (in any case) and port. A
// redirect elsewhere must not hand a secret to a server that the author never named.
bool CarriesGivenHeaders(const RequestOrigin& given, const RequestOrigin& target);

// Whether an option word is a /header option (any case).
bool IsHeaderOptionWord(std::string_view word);

// An option word as a text may show it: a /header option cut after its header's name
// ("/header=X-Token: ...", "/header=\"X-Token: ...", or "/header=..." when it has no name
// that can be told), every other word as given.
std::string ShownOptionWord(const std::string& word);

#endif
