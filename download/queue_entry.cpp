#include "queue_entry.h"

#include "ascii_text.h"
#include "url_text.h"

#include <algorithm>

namespace {

using S = EntryState;

struct Transition {
    EntryState from;
    EntryState to;
};

const Transition kTransitions[] = {
    {S::NotStarted, S::Sizing},     {S::NotStarted, S::Waiting},      {S::NotStarted, S::Done},
    {S::NotStarted, S::Skipped},    {S::NotStarted, S::Cancelled},    {S::Sizing, S::Waiting},
    {S::Sizing, S::Cancelled},      {S::Waiting, S::Transferring},    {S::Waiting, S::Failed},
    {S::Waiting, S::Skipped},       {S::Waiting, S::Cancelled},       {S::Transferring, S::Done},
    {S::Transferring, S::Failed},   {S::Transferring, S::Cancelled},  {S::Failed, S::NotStarted},
    {S::Cancelled, S::NotStarted},  {S::Skipped, S::NotStarted},
};

} // namespace

bool IsAllowedTransition(EntryState from, EntryState to)
{
    for (const Transition& transition : kTransitions) {
        if (transition.from == from && transition.to == to) {
            return true;
        }
    }
    return false;
}

bool IsEndState(EntryState state)
{
    return state == S::Done || state == S::Failed || state == S::Cancelled || state == S::Skipped;
}

std::string ShownFileName(const std::string& destination)
{
    const std::size_t separator = destination.find_last_of("\\/");
    return separator == std::string::npos ? destination : destination.substr(separator + 1);
}

std::string HostKey(const std::string& url)
{
    const UrlScheme scheme = SchemeOfUrl(url);
    std::size_t start = 0;
    if (scheme != UrlScheme::None) {
        start = url.find(':') + 1;
        for (int slash = 0; slash < 2 && start < url.size() && url[start] == '/'; ++slash) {
            ++start;
        }
    }
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    std::string authority = url.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    // The port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    std::string host = authority;
    std::string port;
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    const bool secure = scheme == UrlScheme::Https;
    if (port.empty()) {
        port = secure ? "443" : "80";
    }
    for (char& c : host) {
        c = AsciiLower(c);
    }
    return std::string(secure ? "https" : "http") + "://" + host + ":" + port;
}
