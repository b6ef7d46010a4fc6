// What the download tests read from a finished or running call: the dialog's own texts,
// the one box of a failed run, what the recorder saw, and the state of a destination as a
// failure report shows it.
#ifndef INSTALLHELPER_TESTS_DOWNLOAD_EXPECT_H
#define INSTALLHELPER_TESTS_DOWNLOAD_EXPECT_H

#include "download_run.h"
#include "stuck_call.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The application title: the caption of the plain calls' boxes.
inline constexpr char kTitle[] = "Dunmeric ";
// The extended calls' boxes are captioned as their dialog: "File Download" by default.
inline constexpr char kDialogTitle[] = "File Download";
inline constexpr char kNoValidHttpResponse[] = "Failed to receive a valid HTTP response from the server";
inline constexpr char kAborting[] = "Aborting transfer";
inline constexpr char kGettingInfo[] = "Getting file information";
inline constexpr char kRetrieving[] = "Retrieving the file";

// Cancel, the close box and WM_QUIT end the dialog within this time.
inline constexpr std::chrono::milliseconds kCancelBound{2000};
// Answers that need no waiting (a refused framing, a redirect chain) end within this; it
// leaves room for a cold start of the prefix, which has been seen to take 10 s.
inline constexpr std::chrono::milliseconds kPromptBound{30000};

// Whether the dialog was sent an event of this kind (with this value).
bool HasEvent(const CDownloadRun& run, DisplayEvent::Kind kind);
bool Recorded(const CDownloadRun& run, DisplayEvent::Kind kind, long value);

// Where `text` first went into the status line; -1 when it never did.
int StatusIndex(const CDownloadRun& run, const std::string& text);

// The boxes' texts in quotes, or "no box", for failure reports.
std::string BoxTexts(const std::vector<CapturedMessageBox>& boxes);

// The one box of a failed run: its text, with the caption (the application title of the
// plain calls by default) and the exclamation icon.
void ExpectOneBox(const std::vector<CapturedMessageBox>& boxes, const std::string& text,
                  const std::string& caption = kTitle);

// "N bytes on disk" or "no file".
std::string FileState(const std::string& path);

// Waits for the call to return, or ends the process when it does not within `cap`, with
// what `seen` says of the state at that moment (stuck_call.h).
void AwaitReturn(CDownloadRun& run, Clock::time_point since, std::chrono::milliseconds cap,
                 const std::function<std::string()>& seen);

// ASCII as UTF-16, and UTF-16 as ASCII with '?' for the rest.
std::wstring WideFromAscii(const std::string& ascii);
std::string AsciiOf(const std::wstring& text);

#endif
