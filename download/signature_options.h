// What a signed download checks (docs/signatures.md), as the options /sig, /key and
// /authenticode ask: the signature file of the publisher's keys, the Authenticode signature
// of a publisher, or both. With none of them the download checks nothing of the kind.
#ifndef INSTALLHELPER_SIGNATURE_OPTIONS_H
#define INSTALLHELPER_SIGNATURE_OPTIONS_H

#include "signature_file.h"

#include <cstddef>
#include <string>

// The most publisher keys one download holds: a key and the ones it is rolled over to.
constexpr unsigned kMaxPublisherKeys = 8;

// The options travel with the download's (download_options.h), copied as they go: the keys
// sit in place and the publisher rule as its text (authenticode_subject.h reads it where it
// is checked).
struct SignatureOptions {
    bool fromEachUrl = false;               // /sig=auto: each URL's own file, its URL with ".sig" added
    std::string url;                        // /sig=URL: one signature file for the URL and every mirror
    PublicKeyBytes keys[kMaxPublisherKeys]{}; // /key=HEX, X || Y
    std::size_t keyCount = 0;
    std::string publisher;                  // /authenticode=SUBJECT, as given (a rule that reads)

    bool SignatureFileWanted() const { return fromEachUrl || !url.empty(); }
    bool PublisherWanted() const { return !publisher.empty(); }
    bool Wanted() const { return SignatureFileWanted() || PublisherWanted(); }
};

#endif
