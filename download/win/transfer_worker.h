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

#include "abort_signal.h"
#include "download_file.h"
#include "download_options.h"
#include "response_framing.h"
#include "signed_file_check.h"
#include "text_source.h"
#include "transfer_front_end.h"
#include "transfer_plan.h"
#include "transport.h"
#include "transport_factory.h"
#include "url_list.h"
#include "url_split.h"
#include "win_thread.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How the worker reads its options (download_options.h): the retries are tries after the
// first when the connection breaks once the server has answered with the file (a cut, a
// body short of its length, silence), each continuing the part on disk when the server can
// send the rest of the same version; a file without the SHA-256 asked for is deleted; the
// mirrors are tried in their order when the URL fails (connection, status, framing,
// silence, hash), each with the same retries and the file started anew; the author's
// header lines go on every request to the origin of the URL or mirror in hand, retries and
// challenges included.
class CTransferWorker : private CTransportEvents {
public:
    // display: what the worker shows, or null for a download without a window; texts: the
    // string table; agent: the name the session goes by (the application title); options:
    // borrowed, they outlive the worker.
    // sessions: the client sessions of a caller that keeps them for many downloads
    // (transport_factory.h), borrowed, or null for the transports' own.
    CTransferWorker(CTransferFrontEnd& frontEnd, CTransferDisplay* display, const CTextSource& texts,
                    std::string agent, const DownloadOptions& options, const SharedSessions* sessions = nullptr);
    // Waits for the thread and closes the handles if the owner has not; an output file that
    // the worker left open is closed here and stays on disk.
    ~CTransferWorker();

    CTransferWorker(const CTransferWorker&) = delete;
    CTransferWorker& operator=(const CTransferWorker&) = delete;

    // The start both front ends share: splits the URL (a text without a scheme is taken as
    // an http URL) and the mirrors, creates the output file (truncating an existing one, or
    // beside it), runs beforeStart (may be empty) and starts the thread. Completed when the
    // worker runs (its end report follows); else Failed with BadUrl (the URL or a mirror
    // does not split, with "http://" in front or without), FileNotCreated, or NotStarted
    // (no thread; the empty output file stays), and outcomeText saying why, as the dialog's
    // box would; on Completed it is left as it was.
    Outcome Launch(std::string url, const std::wstring& destPath, std::string& outcomeText,
                   const std::function<void()>& beforeStart = nullptr);
    // The same start for a front end without a window, and then the whole transfer on the
    // calling thread: on Completed, the end report has come when this returns.
    Outcome RunHere(std::string url, const std::wstring& destPath, std::string& outcomeText);

    bool Started() const { return m_thread != nullptr; }
    // Asks the worker to stop: a pending call is abandoned at once. Any thread, any time.
    void Abort() { m_abort.Raise(); }
    bool AbortRequested() const { return m_abort.Raised(); }
    // Waits until the thread has ended (after its end report, that is at once).
    void WaitForEnd();
    // Closes request, connection and session, in that order, and detaches the callbacks;
    // after WaitForEnd only.
    void CloseHandles();
    // Closes the output file and deletes it, whatever it holds; after WaitForEnd only.
    void DiscardOutput() { m_file.End(FileEnd::Discard); }

private:
    // Where the request in hand goes: the URL in hand as its redirects have left it.
    struct RequestPlace {
        std::string url;
        UrlParts target;
        // The URL or mirror in hand as given, before any redirect: where the author's headers go.
        UrlParts given;
        // Whether the download has gone over https at some point: it may not leave it again.
        bool secureSoFar = false;
    };
    // The tries of the URL in hand.
    struct Tries {
        int retriesLeft = 0;
        std::uint64_t resumeFrom = 0; // the first byte this try asks for; 0: the whole file
    };
    // How the run ended, once a step has ended it: the file's end and the end report.
    struct RunEnd {
        FileEnd file = FileEnd::Discard;
        CallOutcome outcome{FailedOutcome(TransferFailure::NotStarted), {}, {}};
    };

    // Launch up to the start: the URL, the mirrors and the output file; Completed when the
    // transfer can begin.
    Outcome Prepare(std::string url, const std::wstring& destPath, std::string& outcomeText);
    Outcome AddMirrors(std::string& outcomeText);
    // The request goes to a URL as given (it splits: Prepare checked it).
    void PlaceRequestAt(const std::string& url);
    // The thread's entry, which RunHere calls directly: the steps, then the end report, also
    // when they could not finish.
    static unsigned __stdcall TransferThreadProc(void* worker);

    // The steps, in their order (here, then transfer_steps.cpp up to the response, then
    // transfer_body.cpp). Each answers what it leads to (transfer_plan.h).
    void RunSteps();
    // Every try of the URL in hand: NextUrl or Ended.
    Step TryUrl();
    // The file starts anew from the next URL, with tries of its own.
    Step MoveToNextUrl();
    // One try: the signature file when it is still wanted, the request, its challenges and
    // redirects, and the body.
    Step TryOnce();
    // The request, its challenges and its redirects: Continue once the answer is the file's.
    Step RequestFile(unsigned& status);
    // The wait before retry number `retry`, and what the next try asks for.
    Step WaitBeforeRetry(int retry);

    // A session that cannot be opened is a failure of this computer.
    Step OpenSession();
    // startsClip: the connection is the run's first, and the clip may play.
    Step OpenConnection(bool startsClip);
    Step StartHash();
    Step OpenRequest();
    Step SendRequest();
    // The rest of the call through the transport at `place`, up to the request.
    Step SwitchTransport(std::size_t place);
    // The request with its challenges answered: the answer's status is the file's or a redirect.
    Step AnswerChallenges(unsigned& status);
    // The status of the answer in hand: the status line's three digits.
    Step ReadAnswerStatus(unsigned& status);
    Step DrainChallenge(unsigned status);
    Step FollowRedirect(int redirectNumber);
    Step MoveRequestTo(std::string url, const UrlParts& target);
    // Only a real HTTP/1.x response with a length that can be trusted is a download.
    Step CheckResponse(BodyFraming& framing);
    Step PlaceBody(unsigned status, const BodyFraming& framing);
    Step CopyBody(BodyFraming::Kind framing);
    Step CopyBlocks();
    Step KeepWholeFile(BodyFraming::Kind framing);
    // Whether the body the client has ended is the whole of what the answer framed.
    bool BodyIsWhole(BodyFraming::Kind framing);
    bool BodyIsWhole(BodyFraming::Kind framing, std::uint64_t announced, std::uint64_t received);
    // A body read of at most `size` bytes: Continue with count (0 at the end of the body).
    Step ReadBody(char* buffer, DWORD size, DWORD& count);

    // The signed download's steps (transfer_signature.cpp). Launch: the published name and
    // the keys, and the address of one signature file for every URL.
    Outcome PrepareSignature(const std::string& url, std::string& outcomeText);
    // The signature file of the URL in hand, once: its request goes as the file's would,
    // from the file's place, which is restored after it.
    Step FetchSignatureFile();
    Step ReadSignatureFile(std::string& bytes);
    // Once, before anything of the file is fetched: a destination that already passes every
    // check is the download, done.
    Step KeepCheckedDestination();
    // A failed check of the URL in hand, as the check's verdict says: the next URL when one
    // is left (a failure of this computer ends the run).
    Step FailSignature(const Outcome& failed);
    // The signature file at `url` is not there (404).
    Step FailSignatureMissing(const std::string& url);

    // How a step takes the outcome of a call: Completed goes on; Cancelled (an abort noticed
    // while it was pending) ends the run; a failure fails the try (broken) or the URL.
    Step TakeBroken(const Outcome& call);
    Step TakeUrlCall(const Outcome& call);

    // The failures, by how far they reach (transfer_plan.h): each answers what comes next.
    // A broken connection: another try when one is left and the file had begun (or the
    // connection closed before any byte of an answer), else as FailUrl.
    Step FailTry(const Outcome& failed);
    // A failure of the URL in hand: the next URL when one is left, else the end; the file
    // ends as `file` says. The text is the failure's own (FailureTextId) unless given.
    Step FailUrl(const Outcome& failed);
    // boxText: what a box shows of the failure where it differs from the text (empty: the text).
    Step FailUrl(const Outcome& failed, const std::string& text, FileEnd file = FileEnd::Discard,
                 const std::string& boxText = std::string());
    // The server answered with a status that is no file.
    Step FailOnStatus(unsigned status);
    std::string FailureText(const Outcome& failed) const;

    // The ends of the run. Each ends it (Ended), naming what becomes of the output file.
    // A failure of this computer (the file, the system) rather than of the URL: no other
    // URL is tried, and the text is the failure's alone.
    Step EndFailedHere(const Outcome& failed);
    // An abort noticed between steps: the file stays, empty, until the worker goes.
    Step EndStoppedKeepingFile() { return EndStopped(FileEnd::LeaveOpen); }
    // An abort noticed while a call was under way or during the body: the file goes.
    Step EndStoppedDiscardingFile() { return EndStopped(FileEnd::Discard); }
    Step EndComplete();
    Step End(FileEnd file, const Outcome& outcome, std::string text, std::string boxText = std::string());
    // A Cancelled end, with the file kept (LeaveOpen) or discarded.
    Step EndStopped(FileEnd file);
    Step EndIfAborted();

    void ShowConnectionStatus(UINT messageId, const std::string& text) override;
    std::string LoadText(UINT id) const { return m_texts.LoadText(id); }
    void ShowStatusMessage(UINT id);
    void ShowStatusMessage(UINT id, const std::string& argument);
    TransportTarget TargetOfRequest() const;

    // Whom the worker serves, and what it was asked for.
    CTransferFrontEnd& m_frontEnd;
    CTransferDisplay* const m_display;
    const CTextSource& m_texts;
    const std::string m_agent;
    const DownloadOptions& m_options;
    const SharedSessions* const m_sessions;
    // The URL list, and where the request in hand goes.
    CUrlList m_urls;
    RequestPlace m_place;
    // The checks of a signed download, and where they are: before the file, which hands them
    // the bytes it wrote. The signature file's address while its request is under way.
    CSignedFileCheck m_signed;
    bool m_destinationChecked = false;
    std::string m_signatureRequest;
    // The file so far: on disk, and what the URL in hand has told of it.
    CDownloadFile m_file;
    FileSoFar m_soFar;
    // The tries of the URL in hand, and the body's blocks.
    Tries m_tries;
    std::vector<char> m_block;
    CAbortSignal m_abort;
    // The client that carries the steps out, and its place (transport_factory.h); after
    // m_abort, whose event it borrows.
    std::unique_ptr<CTransport> m_transport;
    std::size_t m_transportPlace = 0;
    // Set by the step that ends the run.
    RunEnd m_end;
    std::unique_ptr<CWinThread> m_thread;
};

#endif
