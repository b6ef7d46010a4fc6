// The transfer worker: one GET of one URL into one open output file, on a thread of its own,
// reported to a front end (transfer_front_end.h). Every run ends with exactly one
// TransferFinished, its last call on the front end.
//
// Threads. The owner prepares the worker (target, output file) on its own thread, starts it,
// may ask it to stop from any thread (Abort), and waits for its end before it closes the
// internet handles and destroys it. The worker touches nothing of its owner's but the front
// end.
#ifndef INSTALLHELPER_TRANSFER_WORKER_H
#define INSTALLHELPER_TRANSFER_WORKER_H

#include "file.h"
#include "text_source.h"
#include "transfer_front_end.h"
#include "unique_handle.h"
#include "url_split.h"
#include "win_thread.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CTransferWorker {
public:
    // agent: the name the session goes by (the application title); texts: the string table.
    CTransferWorker(CTransferFrontEnd& frontEnd, const CTextSource& texts, std::string agent);
    // The thread has ended (WaitForEnd) and the handles are closed by now; an output file
    // that the worker left open is closed here and stays on disk.
    ~CTransferWorker();

    CTransferWorker(const CTransferWorker&) = delete;
    CTransferWorker& operator=(const CTransferWorker&) = delete;

    // What to fetch; final before Start.
    void SetTarget(const UrlParts& target) { m_target = target; }
    // Creates the output file, truncating an existing one; false with the reason in
    // GetLastError.
    bool CreateOutputFile(const std::string& destPath);

    // Creates the thread suspended, then lets it run. False when it cannot be created.
    bool Start();
    // Asks the worker to stop; it notices at its next check point. Any thread, any time.
    void Abort() { m_abort.store(true); }
    bool AbortRequested() const { return m_abort.load(); }
    // Waits until the thread has ended (after its end report, that is at once).
    void WaitForEnd();
    // Closes request, connection and session, in that order; after WaitForEnd only.
    void CloseHandles();

private:
    static unsigned __stdcall TransferThreadProc(void* worker);
    void RunTransfer();

    // The steps of a run. Each answers false when the run has ended (end report made).
    bool OpenSession();
    bool OpenConnection();
    bool OpenRequest();
    bool SendRequest();
    bool AnswerChallenges();
    bool CopyBody();

    // A step's outcome: a failure ends the run with messageId and the last error, a raised
    // abort ends it quietly. Answers whether the run goes on.
    bool Continue(bool succeeded, UINT messageId);
    // A raised m_abort ends the run quietly; the output file stays, empty, until the
    // worker goes.
    bool CheckAbort();

    static void CALLBACK TransferStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                                DWORD infoLength);
    void OnTransferStatus(HINTERNET handle, DWORD status, LPVOID info, DWORD infoLength);

    // The end reports.
    void EndWithError(UINT messageId, DWORD errorCode);
    void EndWithMessage(UINT messageId);
    void ReportEnd(bool failed, const std::string& errorText);

    std::string LoadText(UINT id) const { return m_texts.LoadText(id); }
    void ShowStatusMessage(UINT id);
    void ShowStatusMessage(UINT id, const std::string& argument);

    CTransferFrontEnd& m_frontEnd;
    const CTextSource& m_texts;
    const std::string m_agent;
    UrlParts m_target;
    std::string m_destPath;
    CFile m_file;
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
    std::atomic<bool> m_abort{false};
    bool m_reported = false;
    std::unique_ptr<CWinThread> m_thread;
};

#endif
