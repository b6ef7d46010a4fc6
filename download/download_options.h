// The extended download's options, read from the call's option text by the table in
// download_options.cpp (the one the DLL ships and the native tests read).
#ifndef INSTALLHELPER_DOWNLOAD_OPTIONS_H
#define INSTALLHELPER_DOWNLOAD_OPTIONS_H

#include "call_options.h"

#include <string>
#include <vector>

// The most URLs one download may try after its own.
constexpr unsigned kMaxMirrors = 8;

struct DownloadOptions {
    bool silent = false;          // /silent: no window at all
    unsigned timeoutSeconds = 0;  // /timeout=1..3600: the longest silence; 0: the transfer's own limit
    unsigned retries = 0;         // /retries=0..10
    std::string sha256;           // /sha256=HEX in lower case; empty: no check
    std::vector<std::string> mirrors; // /mirror=URL, up to 8 times: tried in order after the URL
    std::string title;            // /title=TEXT: the captions of the dialog and its boxes
    std::string source;           // /source=TEXT: what the source line and caption name
    std::string userAgent;        // /useragent=TEXT: the HTTP User-Agent
    std::string textsPath;        // /texts=FILE: the translation table
    bool noBox = false;           // /nobox: the dialog as usual, but no error box
    std::vector<std::string> headers; // /header="Name: value", up to 16, as given
    std::string headerLines;      // ... checked (request_header.h): the lines each request carries
};

// The problem says whether the words stop the call; `options` keep their defaults for
// what was not given. The words are one option each: the plugin's stack words, or the
// words of an extended call's option text (SplitOptionText). A problem with a /header
// option never holds the header's value: its word is the ShownOptionWord, and a header
// that its own rules refuse is a Refused problem naming the header's name at most.
OptionProblem ReadDownloadOptions(const std::vector<std::string>& words, DownloadOptions& options);

#endif
