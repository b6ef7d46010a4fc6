// The extended download's options, read from the call's option text by the table in
// download_options.cpp (the one the DLL ships and the native tests read).
#ifndef INSTALLHELPER_DOWNLOAD_OPTIONS_H
#define INSTALLHELPER_DOWNLOAD_OPTIONS_H

#include "call_options.h"
#include "signature_options.h"

#include <cstdint>
#include <string>
#include <vector>

// The most URLs one download may try after its own.
constexpr unsigned kMaxMirrors = 8;

// A connection on which nothing at all happens for this long (no connection made, no byte
// of the response) has failed. A live server or proxy never pauses a minute; a dead link
// must not hold an installation for ever. Slow but moving transfers are never cut: this is
// a limit on silence, not on total time.
constexpr std::uint32_t kDefaultSilenceLimitMs = 60000;

// The bytes one body read asks for: the plain exports' size, and the extended calls' one,
// at which a local network's speed is reached.
constexpr std::uint32_t kPlainBlockSize = 1024;
constexpr std::uint32_t kLineSpeedBlockSize = 65536;
// ... and the least time between two progress updates at that speed: ten a second.
constexpr std::uint32_t kLineSpeedDisplayIntervalMs = 100;

// What one download is asked for. The plain exports keep every default; the extended calls
// and the plugin set `extended` and read their option words into the rest (the table in
// download_options.cpp). Filled once, it travels down to the transfer as it is.
struct DownloadOptions {
    // The extended calls' download: written beside the destination, which the complete,
    // checked file replaces in one step (every other end leaves the destination as it was);
    // read at line speed (kLineSpeedBlockSize, the display at most every
    // kLineSpeedDisplayIntervalMs); a failure on an HTTP status names the server's answer;
    // https that the usual client cannot negotiate goes on through the next transport;
    // the author's defaults on the dialog and the request (no vendor's names).
    bool extended = false;

    bool silent = false;          // /silent: no window at all
    unsigned timeoutSeconds = 0;  // /timeout=1..3600: the longest silence; 0: the transfer's own limit
    unsigned retries = 0;         // /retries=0..10: tries after the first of a broken connection
    std::string sha256;           // /sha256=HEX in lower case; empty: no check
    std::vector<std::string> mirrors; // /mirror=URL, up to 8 times: tried in order after the URL
                                      // (the request's ASCII form once the call has read them)
    std::string title;            // /title=TEXT: the captions of the dialog and its boxes
    std::string source;           // /source=TEXT: what the source line and caption name
    std::string userAgent;        // /useragent=TEXT: the HTTP User-Agent
    std::string textsPath;        // /texts=FILE: the translation table
    bool noBox = false;           // /nobox: the dialog as usual, but no error box
    std::vector<std::string> headers; // /header="Name: value", up to 16, as given
    std::string headerLines;      // ... checked (request_header.h): the lines each request carries
    SignatureOptions signature;   // /sig=URL|auto, /key=HEX up to 8 times, /authenticode=SUBJECT
};

// What the options ask of the transfer: the longest silence, the bytes a read asks for, the
// least time between two updates of the display (0: after every block).
inline std::uint32_t SilenceLimitMs(const DownloadOptions& options)
{
    return options.timeoutSeconds != 0 ? options.timeoutSeconds * 1000 : kDefaultSilenceLimitMs;
}
inline std::uint32_t BlockSize(const DownloadOptions& options)
{
    return options.extended ? kLineSpeedBlockSize : kPlainBlockSize;
}
inline std::uint32_t DisplayIntervalMs(const DownloadOptions& options)
{
    return options.extended ? kLineSpeedDisplayIntervalMs : 0;
}

// The problem says whether the words stop the call; `options` keep their defaults for
// what was not given. The words are one option each: the plugin's stack words, or the
// words of an extended call's option text (SplitOptionText). A problem with a /header
// option never holds the header's value: its word is the ShownOptionWord, and a header
// that its own rules refuse is a Refused problem naming the header's name at most.
OptionProblem ReadDownloadOptions(const std::vector<std::string>& words, DownloadOptions& options);

#endif
