// The "File Download" dialog: the whole state of one download of GetFileFromURL. The
// dialog runs modally on the caller's thread; a worker thread of its own performs the HTTP
// transfer and reports its end by posting WM_TRANSFER_FINISHED.
//
// Threads. The worker's display calls reach the controls as synchronous window messages,
// which the modal loop serves; the dialog waits for the worker only after the end report
// has arrived, and the worker touches nothing of the dialog after posting it, so neither
// thread can block the other for good. No lock is taken: m_abort is the only member that
// the dialog writes while the worker runs, every other shared member is ordered by the
// worker's start, its end report or its end.
#ifndef INSTALLHELPER_HTTP_DOWNLOAD_DLG_H
#define INSTALLHELPER_HTTP_DOWNLOAD_DLG_H

#include "dialog.h"
#include "file.h"
#include "progress_display.h"
#include "unique_handle.h"
#include "win_app.h"
#include "win_thread.h"
#include "window_controls.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The worker's end report. wParam 0: the body ended, or the worker stopped on m_abort;
// wParam 1: it failed, and m_errorText holds the message. lParam 0.
const UINT WM_TRANSFER_FINISHED = WM_APP + 1;

class CHttpDownloadDlg : public CDialog, private CProgressDisplay {
public:
    explicit CHttpDownloadDlg(const CWinApp& app, HWND parent = nullptr);
    ~CHttpDownloadDlg() override;

    // Set by the caller before the modal run.
    std::string m_url;
    std::string m_destPath;

private:
    // The message map.
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Handlers, on the dialog's thread.
    void BindControls() override;
    BOOL OnDialogStart() override;
    void OnCancelRequest() override;
    // Answers false to hand WM_CLOSE to the system's dialog handling.
    bool OnCloseRequest();
    void OnDialogDestroy();
    LRESULT OnTransferFinished(WPARAM wParam, LPARAM lParam);
    void OnHandlerFailure(UINT message) noexcept override;

    // Called by the worker, on its thread.
    void PlayAnimation();
    void EndWithError(UINT messageId, DWORD errorCode);
    void EndWithMessage(UINT messageId);

    // The worker (transfer_worker.cpp).
    static unsigned __stdcall TransferThreadProc(void* dialog);
    void RunTransfer();
    static void CALLBACK TransferStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                                DWORD infoLength);
    void OnTransferStatus(HINTERNET handle, DWORD status, LPVOID info, DWORD infoLength);
    bool CheckAbort();
    void PostTransferFinished(WPARAM wParam);

    // The progress display (http_download_display.cpp): one text or one number into one
    // control. The worker calls them; the status line is written by the dialog too.
    void ShowStatusText(const std::string& text);
    void ShowStatusMessage(UINT id);
    void ShowStatusMessage(UINT id, const std::string& argument);
    void SetBarRange(std::uint64_t fileSize);
    void SetBarPosition(std::uint16_t position) override;
    void ShowPercentCaption(int percent) override;
    void ShowTransferRate(double rate) override;
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead, std::uint64_t fileSize) override;

    std::string LoadText(UINT id) const;

    CStatic m_statusLabel;
    CStatic m_rateLabel;
    CStatic m_timeLeftLabel;
    CProgressCtrl m_progressBar;
    CStatic m_bannerLabel;
    CAnimateCtrl m_animateCtrl;
    std::string m_errorText;
    std::string m_server;
    std::string m_object;
    INTERNET_PORT m_port = 0;
    DWORD m_serviceType = 0;
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
    std::atomic<bool> m_abort{false};
    bool m_closeAllowed = false;
    CFile m_file;
    std::unique_ptr<CWinThread> m_worker;
};

#endif
