#include "redirect_target.h"

#include "ascii_text.h"

#include <string_view>
#include <vector>

namespace {

// A URI reference in its parts (the fragment already left out), as views into the text.
struct ReferenceParts {
    bool hasScheme = false;
    std::string_view scheme;
    bool hasAuthority = false;
    std::string_view authority;
    std::string_view path;
    bool hasQuery = false;
    std::string_view query;
};

bool IsControl(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What the request must spell as %XX: a blank and every byte from 0x80 up.
bool NeedsEncoding(char c)
{
    return c == ' ' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !IsLetter(scheme[0])) {
        return false;
    }
    for (const char c : scheme) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// scheme ":" ("//" authority) path ("?" query) ("#" fragment), every part but the path
// optional. False when the text before the first ":" is no valid scheme.
bool SplitReference(std::string_view text, ReferenceParts& parts)
{
    text = text.substr(0, text.find('#'));
    const std::size_t schemeEnd = text.find_first_of(":/?");
    if (schemeEnd != std::string_view::npos && text[schemeEnd] == ':') {
        parts.hasScheme = true;
        parts.scheme = text.substr(0, schemeEnd);
        text.remove_prefix(schemeEnd + 1);
        if (!IsValidScheme(parts.scheme)) {
            return false;
        }
    }
    if (text.substr(0, 2) == "//") {
        text.remove_prefix(2);
        const std::size_t authorityEnd = text.find_first_of("/?");
        parts.hasAuthority = true;
        parts.authority = text.substr(0, authorityEnd);
        text.remove_prefix(parts.authority.size());
    }
    const std::size_t queryStart = text.find('?');
    parts.path = text.substr(0, queryStart);
    if (queryStart != std::string_view::npos) {
        parts.hasQuery = true;
        parts.query = text.substr(queryStart + 1);
    }
    return true;
}

// The host of "userinfo@host:port" or "userinfo@[v6]:port".
std::string_view HostOf(std::string_view authority)
{
    const std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (!host.empty() && host[0] == '[') {
        const std::size_t close = host.find(']');
        return close == std::string_view::npos ? std::string_view() : host.substr(0, close + 1);
    }
    return host.substr(0, host.find(':'));
}

// A host may only be written in printable ASCII: anything else could be read as another
// host by the client or the name service.
RedirectTargetResult CheckAuthority(std::string_view authority)
{
    for (const char c : authority) {
        if (NeedsEncoding(c)) {
            return RedirectTargetResult::Unusable;
        }
    }
    const std::string_view host = HostOf(authority);
    if (host.empty()) {
        return RedirectTargetResult::Unusable;
    }
    return host.size() > kMaxRedirectHostLength ? RedirectTargetResult::TooLong : RedirectTargetResult::Ok;
}

// The segments of a path between its "/"s; "a//b" has an empty one, "" one empty one.
void AddSegments(std::string_view path, std::vector<std::string_view>& segments)
{
    for (;;) {
        const std::size_t slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            return;
        }
        path.remove_prefix(slash + 1);
    }
}

// "." and ".." segments removed, as reference resolution removes them: a trailing one
// leaves the path ending in "/", and ".." never climbs above the root.
std::vector<std::string_view> WithoutDotSegments(const std::vector<std::string_view>& segments)
{
    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const bool last = i + 1 == segments.size();
        if (segments[i] == "." || segments[i] == "..") {
            if (segments[i] == ".." && !kept.empty()) {
                kept.pop_back();
            }
            if (last) {
                kept.emplace_back();
            }
        } else {
            kept.push_back(segments[i]);
        }
    }
    return kept;
}

// The segments of a path that is empty or starts with "/".
std::vector<std::string_view> PathSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    if (!path.empty()) {
        AddSegments(path.substr(1), segments);
    }
    return WithoutDotSegments(segments);
}

// A relative path after the base's folder (the base's path up to its last "/").
std::vector<std::string_view> MergedSegments(std::string_view basePath, std::string_view relativePath)
{
    std::vector<std::string_view> segments;
    if (!basePath.empty()) {
        AddSegments(basePath.substr(1), segments);
        segments.pop_back();
    }
    AddSegments(relativePath, segments);
    return WithoutDotSegments(segments);
}

std::size_t EncodedLength(std::string_view text)
{
    std::size_t length = text.size();
    for (const char c : text) {
        length += NeedsEncoding(c) ? 2 : 0;
    }
    return length;
}

void AppendEncoded(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        if (NeedsEncoding(c)) {
            const unsigned char byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

// The target's parts: the scheme, the authority, the path segments and the query.
struct TargetParts {
    std::string_view scheme;
    std::string_view authority;
    std::vector<std::string_view> segments;
    bool hasQuery = false;
    std::string_view query;
};

std::size_t TargetLength(const TargetParts& target)
{
    std::size_t length = target.scheme.size() + 3 + target.authority.size();
    for (const std::string_view segment : target.segments) {
        length += 1 + EncodedLength(segment);
    }
    return length + (target.hasQuery ? 1 + EncodedLength(target.query) : 0);
}

std::string TargetText(const TargetParts& target, std::size_t length)
{
    std::string text;
    text.reserve(length);
    for (const char c : target.scheme) {
        text += AsciiLower(c);
    }
    text += "://";
    text += target.authority;
    for (const std::string_view segment : target.segments) {
        text += '/';
        AppendEncoded(text, segment);
    }
    if (target.hasQuery) {
        text += '?';
        AppendEncoded(text, target.query);
    }
    return text;
}

bool HasControl(const std::string& text)
{
    for (const char c : text) {
        if (IsControl(c)) {
            return true;
        }
    }
    return false;
}

// Which parts come from where, as reference resolution says: a Location with an
// authority or an absolute path brings its own path, an empty one keeps the base's path
// (and its query unless it has one), a relative one goes below the base's folder.
TargetParts Resolve(const ReferenceParts& base, const ReferenceParts& reference)
{
    TargetParts target;
    target.scheme = reference.hasScheme ? reference.scheme : base.scheme;
    target.authority = reference.hasAuthority ? reference.authority : base.authority;
    target.hasQuery = reference.hasQuery;
    target.query = reference.query;
    if (reference.hasAuthority || (!reference.path.empty() && reference.path[0] == '/')) {
        target.segments = PathSegments(reference.path);
    } else if (reference.path.empty()) {
        target.segments = PathSegments(base.path);
        target.hasQuery = reference.hasQuery || base.hasQuery;
        target.query = reference.hasQuery ? reference.query : base.query;
    } else {
        target.segments = MergedSegments(base.path, reference.path);
    }
    return target;
}

} // namespace

RedirectTargetResult ResolveRedirectTarget(const std::string& base, const std::string& location, std::string& target)
{
    if (location.size() > kMaxRedirectTargetLength) {
        return RedirectTargetResult::TooLong;
    }
    ReferenceParts baseParts;
    ReferenceParts reference;
    if (location.empty() || HasControl(location) || HasControl(base) || !SplitReference(base, baseParts) ||
        !baseParts.hasScheme || !baseParts.hasAuthority || !SplitReference(location, reference)) {
        return RedirectTargetResult::Unusable;
    }
    if (reference.hasScheme && !reference.hasAuthority) {
        return RedirectTargetResult::Unusable; // "mailto:x", "http:x": no host to ask
    }
    const TargetParts parts = Resolve(baseParts, reference);
    const RedirectTargetResult authority = CheckAuthority(parts.authority);
    if (authority != RedirectTargetResult::Ok) {
        return authority;
    }
    const std::size_t length = TargetLength(parts);
    if (length > kMaxRedirectTargetLength) {
        return RedirectTargetResult::TooLong;
    }
    target = TargetText(parts, length);
    return RedirectTargetResult::Ok;
}
