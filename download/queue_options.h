// The options of the queue's commands, read as the single download's are (call_options.h):
// one word per option, names in any case, a value that starts with a quote unquoted.
// - Add takes a file's own options: /sha256, /mirror and /header as the download reads
//   them, and /size=BYTES.
// - Start takes how the queue runs and shows: one display (/page, /popup, /silent or
//   /background), /parallel=N, /continue, /return=kind, and the dialog's options as the
//   download reads them (/timeout, /retries, /title, /source, /useragent, /texts, /nobox),
//   which hold for every file.
// - Wait takes one display: /page, /popup or /silent.
// A word of another command's is an unknown option here (a /header's value never shown).
#ifndef INSTALLHELPER_QUEUE_OPTIONS_H
#define INSTALLHELPER_QUEUE_OPTIONS_H

#include "call_options.h"
#include "download_options.h"

#include <cstdint>
#include <string>
#include <vector>

// The most files that transfer at once.
constexpr unsigned kMaxParallel = 4;

enum class DisplayMode {
    Unset,      // none given: DisplayModeFor decides
    Page,       // inside the installer's InstFiles page
    Popup,      // the dialog, owned by and centred on the installer
    Silent,     // no window at all
    Background, // Start returns at once; Wait shows what is left
};

struct AddOptions {
    DownloadOptions file;   // sha256, mirrors, headers and headerLines
    bool sizeGiven = false; // /size=BYTES: a decimal number of up to 64 bits
    std::uint64_t size = 0;
};

struct StartOptions {
    DownloadOptions call;  // the dialog's options (silent: the mode says)
    DisplayMode mode = DisplayMode::Unset;
    unsigned parallel = 1; // /parallel=1..4
    bool continueOnFailure = false;
    bool kindWords = false; // /return=kind
};

struct WaitOptions {
    DisplayMode mode = DisplayMode::Unset;
};

OptionProblem ReadAddOptions(const std::vector<std::string>& words, AddOptions& options);
OptionProblem ReadStartOptions(const std::vector<std::string>& words, StartOptions& options);
OptionProblem ReadWaitOptions(const std::vector<std::string>& words, WaitOptions& options);

// What the plugin knows of the installer as a command runs.
struct InstallerFacts {
    bool silent = false;        // the installer's silent flag (/S, SetSilent silent)
    bool instFilesPage = false; // a section runs with the InstFiles page showing
};

// The display a command shows: /background as given; under /S none (Silent); /page where
// there is no InstFiles page (.onInit, another page's function) the pop-up; without a mode
// the page when it shows, else the pop-up.
DisplayMode DisplayModeFor(DisplayMode given, const InstallerFacts& facts);

#endif
