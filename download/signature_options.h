// What a signed download checks (docs/signatures.md), as the options /sig, /key and
// /authenticode ask: the signature file of the publisher's keys, the Authenticode signature
// of a publisher, or both. With none of them the download checks nothing of the kind.
#ifndef INSTALLHELPER_SIGNATURE_OPTIONS_H
#define INSTALLHELPER_SIGNATURE_OPTIONS_H

#include "authenticode_subject.h"
#include "signature_file.h"

#include <string>
#include <vector>

// The most publisher keys one download holds: a key and the ones it is rolled over to.
constexpr unsigned kMaxPublisherKeys = 8;

struct SignatureOptions {
    bool fromEachUrl = false;             // /sig=auto: each URL's own file, its URL with ".sig" added
    std::string url;                      // /sig=URL: one signature file for the URL and every mirror
    std::vector<PublicKeyBytes> keys;     // /key=HEX, X || Y
    std::vector<NameAttribute> publisher; // /authenticode=SUBJECT, read
    std::string publisherText;            // ... as given, for the error text

    bool SignatureFileWanted() const { return fromEachUrl || !url.empty(); }
    bool PublisherWanted() const { return !publisher.empty(); }
    bool Wanted() const { return SignatureFileWanted() || PublisherWanted(); }
};

#endif
