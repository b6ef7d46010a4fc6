// Splits a URL into what a connection and a request need: service, server, object, port.
#ifndef INSTALLHELPER_URL_SPLIT_H
#define INSTALLHELPER_URL_SPLIT_H

#include <windows.h>

#include <cstdint>
#include <string>

// Service codes by URL scheme (WinINet's INTERNET_SERVICE_* where it has one).
const DWORD kServiceUnknown = 0x1000;
const DWORD kServiceFtp = 1;
const DWORD kServiceGopher = 2;
const DWORD kServiceHttp = 3;
const DWORD kServiceHttps = 0x100B;
const DWORD kServiceFile = 0x1001;
const DWORD kServiceNews = 0x1006;
const DWORD kServiceMailto = 0x1002;

struct UrlParts {
    DWORD serviceType = kServiceUnknown;
    std::string server; // host name
    std::string object; // path and query, from the first "/" after the host and port
    std::uint16_t port = 0;
};

// Canonicalises the URL in browser mode and cracks it. Answers false when either fails,
// when the URL names no host, or when it names a port that is not a number from 1 to
// 65535. serviceType is kServiceUnknown until the URL has been cracked. The fragment
// ("#...") is left out of the object: it is never sent to a server.
bool SplitUrl(const std::string& url, UrlParts& parts);

// The download's own split: the URL without its surrounding blanks, with "http://" in
// front when it names no scheme (url_text.h); that text replaces `url`. False when it does
// not split, or names a scheme other than http and https.
bool SplitDownloadUrl(std::string& url, UrlParts& parts);

#endif
