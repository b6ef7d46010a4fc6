// The transfer worker: one GET of one URL into one open output file, on a thread of its own
// (or, with no window, on the caller's: RunHere), reported to a front end
// (transfer_front_end.h). Every run ends with exactly one TransferFinished, its last call
// on the front end.
//
// Nothing the worker waits for can hold it for ever. The internet client runs
// asynchronously: each call that has to wait for the network is left pending while the
// worker waits for its completion, for an abort request, or for the silence limit to pass,
// whichever comes first; an aborted or silent call is abandoned and its handles closed.
// Redirects are followed by the worker itself, so that it can count them and refuse one
// that leaves https.
//
// Threads. The owner launches the worker (target, output file, thread) on its own thread,
// may ask it to stop from any thread (Abort), and waits for its end before it closes the
// internet handles and destroys it. The client's status callbacks reach the worker only
// through its transport (transport.h), which detaches them when it closes its handles.
#ifndef INSTALLHELPER_TRANSFER_WORKER_H
#define INSTALLHELPER_TRANSFER_WORKER_H

#include "download_file.h"
#include "response_framing.h"
#include "text_source.h"
#include "transfer_front_end.h"
#include "transfer_plan.h"
#include "transport.h"
#include "unique_handle.h"
#include "url_split.h"
#include "win_thread.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A connection on which nothing at all happens for this long (no connection made, no byte
// of the response) has failed. A live server or proxy never pauses a minute; a dead link
// must not hold an installation for ever. Slow but moving transfers are never cut: this is
// a limit on silence, not on total time.
constexpr DWORD kDefaultSilenceLimitMs = 60000;

// The bytes one body read asks for: the plain exports' size, and the extended calls' one,
// at which a local network's speed is reached.
constexpr DWORD kPlainBlockSize = 1024;
constexpr DWORD kLineSpeedBlockSize = 65536;
// ... and the least time between two progress updates at that speed: ten a second.
constexpr DWORD kLineSpeedDisplayIntervalMs = 100;

// What a download asks for beyond fetching the file.
struct TransferOptions {
    DWORD silenceLimitMs = kDefaultSilenceLimitMs;
    // Tries after the first when the connection breaks once the server has answered with
    // the file: a cut, a body short of its length, silence. Each continues the part on disk
    // when the server can send the rest of the same version of the file.
    int retries = 0;
    // The SHA-256 the file must have, as 64 lower-case hexadecimal digits; empty for none.
    // A file with another one is deleted.
    std::string sha256;

    // What the extended calls ask for; the plain exports keep each default.
    // Write beside the destination, which the complete, checked file replaces in one step;
    // every other end leaves the destination as it was (download_file.h).
    bool besideDestination = false;
    DWORD blockSize = kPlainBlockSize;
    // The least time between two progress updates of the display; 0: after every block.
    DWORD displayIntervalMs = 0;
    // A failure on an HTTP status names the status and the server's reason phrase.
    bool namesServerAnswer = false;
    // Tried in their order when the URL fails (connection, status, framing, silence, hash),
    // each with the same retries and the file started anew.
    std::vector<std::string> mirrors;
    // https that the system's usual client cannot negotiate goes on through the second
    // client, with TLS 1.2 asked for (the extended calls); else such a download fails.
    bool secondTransport = false;
    // The author's request header lines (request_header.h), each ended by CR LF: on every
    // request to the origin of the URL or mirror in hand, retries and challenges included.
    std::string headerLines;
};

// How the start of a download ended (Launch).
enum class LaunchEnd {
    Started,        // the worker runs; its end report follows (RunHere: has come)
    BadUrl,         // the URL does not split, with "http://" in front or without
    FileNotCreated, // the output file could not be created
    NotStarted      // the thread could not be created; the empty output file stays
};

class CTransferWorker : private CTransportEvents {
public:
    // display: what the worker shows, or null for a download without a window; texts: the
    // string table; agent: the name the session goes by (the application title).
    CTransferWorker(CTransferFrontEnd& frontEnd, CTransferDisplay* display, const CTextSource& texts,
                    std::string agent, TransferOptions options = TransferOptions());
    // Waits for the thread and closes the handles if the owner has not; an output file that
    // the worker left open is closed here and stays on disk.
    ~CTransferWorker();

    CTransferWorker(const CTransferWorker&) = delete;
    CTransferWorker& operator=(const CTransferWorker&) = delete;

    // The start both front ends share: splits the URL (a text without a scheme is taken as
    // an http URL) and the mirrors, creates the output file (truncating an existing one, or
    // beside it), runs beforeStart
    // (may be empty) and starts the thread. Anything but Started leaves outcomeText saying
    // why, as the dialog's box would; on Started it is left as it was.
    LaunchEnd Launch(std::string url, const std::wstring& destPath, std::string& outcomeText,
                     const std::function<void()>& beforeStart = nullptr);
    // The same start for a front end without a window, and then the whole transfer on the
    // calling thread: on Started, the end report has come when this returns.
    LaunchEnd RunHere(std::string url, const std::wstring& destPath, std::string& outcomeText);

    bool Started() const { return m_thread != nullptr; }
    // Asks the worker to stop: a pending call is abandoned at once. Any thread, any time.
    void Abort();
    bool AbortRequested() const { return m_abort.load(); }
    // Waits until the thread has ended (after its end report, that is at once).
    void WaitForEnd();
    // Closes request, connection and session, in that order, and detaches the callbacks;
    // after WaitForEnd only.
    void CloseHandles();
    // Closes the output file and deletes it, whatever it holds; after WaitForEnd only.
    void DiscardOutput() { m_file.End(FileEnd::Discard); }

private:
    // Launch up to the start: the URL, the mirrors and the output file; Started when the
    // transfer can begin.
    LaunchEnd Prepare(std::string url, const std::wstring& destPath, std::string& outcomeText);
    // Creates the thread suspended, then lets it run. False when it cannot be created.
    bool Start();
    // The thread's entry, which RunHere calls directly: the transfer, and its end report
    // even when it could not finish.
    static unsigned __stdcall TransferThreadProc(void* worker);
    void RunTransfer();
    // Every try of the URL in hand; true when the next URL is to be tried and has been set up.
    bool RunUrl();
    bool StartNextUrl();
    // One try: the request (with its challenges and redirects) and the body.
    void RunTry();

    // The steps of a run, in their order (transfer_steps.cpp, then transfer_body.cpp). Each
    // answers false when the run has ended (end report made) or the try has failed in a way
    // that a retry may mend (m_retryWanted).
    bool OpenSession();
    bool OpenConnection(bool firstConnection);
    bool StartHash();
    bool OpenRequest();
    bool SendRequest();
    // The rest of the call through the second transport, up to the request, sent again.
    bool SwitchTransport();
    UINT SendFailureText(DWORD error) const;
    bool AnswerChallenges(unsigned& status);
    // The status of the answer in hand: the status line's three digits.
    bool ReadAnswerStatus(unsigned& status);
    bool DrainChallenge(unsigned status);
    bool FollowRedirect(int& redirects);
    bool CheckResponse(BodyFraming& framing);
    bool BeginBody(unsigned status, const BodyFraming& framing);
    bool CopyBody();
    bool CopyBlocks();
    bool FinishBody();
    // Whether the body the client has ended is the whole of what the answer framed.
    bool BodyIsWhole();
    // The wait before retry number `retry`, and what the next try asks for.
    bool WaitBeforeRetry(int retry);
    // A body read of at most `size` bytes: true with count (0 at the end of the body), or
    // false with the run ended or a retry wanted.
    bool ReadBody(char* buffer, DWORD size, DWORD& count);
    // How a step takes the outcome of its client call: Completed goes on; an aborted call
    // makes the stopped end here (Stopped); a silent one fails with the time-out (Failed,
    // error set), for the step to end or mend as its failure asks.
    enum class CallEnd { Completed, Stopped, Failed };
    CallEnd TakeOutcome(CallOutcome outcome, DWORD& error);

    // The ends of a run, named by what becomes of the output file. Each makes the end report.
    // A failure (error is the code the message shows); the file goes.
    void EndFailedDiscardingFile(UINT messageId, DWORD error);
    // A failure of this computer (the file, the system) rather than of the URL: no other
    // URL is tried.
    void EndFailedHere(UINT messageId, DWORD error);
    // The server answered with a status that is no file.
    void EndFailedOnStatus(unsigned status);
    // A failure with a message of its own; the file stays open, as it is, until the worker goes.
    void EndFailedKeepingFile(UINT messageId);
    // An abort noticed between steps: the file stays, empty, until the worker goes.
    void EndStoppedKeepingFile();
    // An abort noticed while a call was under way or during the body: the file goes.
    void EndStoppedDiscardingFile();
    // A broken connection: another try when one is left and the file had begun (or the
    // connection closed before any byte of an answer), else the end with that error (the
    // file goes).
    void EndFailedOrRetry(UINT messageId, DWORD error, bool closedUnanswered = false);
    // A failure while another URL is left to try ends only the URL in hand (m_nextUrlWanted).
    void End(FileEnd file, bool failed, const std::string& errorText);
    std::string EveryUrlFailedText() const;

    // After a step: a failure (error nonzero) ends the run with messageId, a raised abort
    // ends it quietly. Both answer true when the run has ended.
    bool EndOnFailureOrAbort(DWORD error, UINT messageId);
    bool EndIfAborted();

    void ShowConnectionStatus(UINT messageId, const std::string& text) override;
    std::string LoadText(UINT id) const { return m_texts.LoadText(id); }
    void ShowStatusMessage(UINT id);
    void ShowStatusMessage(UINT id, const std::string& argument);
    TransportTarget TargetOfRequest() const;

    CTransferFrontEnd& m_frontEnd;
    CTransferDisplay* const m_display;
    const CTextSource& m_texts;
    const std::string m_agent;
    const TransferOptions m_options;
    std::string m_url;
    UrlParts m_target;
    // The URL or mirror in hand as given, before any redirect: where the author's headers go.
    UrlParts m_givenTarget;
    // The URL and its mirrors, each one that splits; the one in hand; what each tried one
    // failed with.
    std::vector<std::string> m_urls;
    std::size_t m_urlIndex = 0;
    std::vector<std::string> m_urlFailures;
    bool m_nextUrlAllowed = false;
    bool m_nextUrlWanted = false;
    std::vector<char> m_block;
    // Whether the download has gone over https at some point: it may not leave it again.
    bool m_secureSoFar = false;
    CDownloadFile m_file;

    // What the download has of the file, over all of its tries.
    bool m_bodyBegun = false;   // the server answered with the file: a broken try may be retried
    bool m_fullSizeKnown = false;
    std::uint64_t m_fullSize = 0;
    std::string m_validator;    // what a range request depends on; empty: none can be made
    bool m_rangesRefused = false;
    BodyFraming::Kind m_answerFraming = BodyFraming::UntilEnd; // how the answer in hand frames its body
    std::uint64_t m_resumeFrom = 0; // the first byte this try asks for; 0: the whole file
    int m_retriesLeft = 0;
    bool m_retryWanted = false;
    std::atomic<bool> m_abort{false};
    CKernelHandle m_abortEvent;
    // The client that carries the steps out (WinINet, then perhaps WinHTTP); after
    // m_abortEvent, which it borrows.
    std::unique_ptr<CTransport> m_transport;
    TransportRoom m_room = TransportRoom::First;
    bool m_reported = false;
    std::unique_ptr<CWinThread> m_thread;
};

#endif
