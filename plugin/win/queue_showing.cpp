#include "queue_showing.h"

#include "download_words.h"
#include "installer_cancel.h"
#include "owner_centring.h"
#include "page_display.h"
#include "plugin_app.h"
#include "queue_download_dlg.h"
#include "queue_refresh.h"
#include "system_tick_source.h"

namespace {

// The displays' refresh: about ten times a second, as the single download's dialog.
const DWORD kRefreshIntervalMs = 100;

// Messages for the windows of the command's thread, if it has any, while it waits.
void PumpMessages()
{
    MSG message = {};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Refresh(CQueuePageDisplay& display, CTickSource& ticks, QueueRefresh& refresh, const QueueSnapshot& snapshot)
{
    // The bar first: the status line tells the queue's, so the bar is the queue's by then.
    UpdateQueueDisplay(display, ticks, refresh, snapshot.view);
    if (snapshot.sizing) {
        display.ShowSizing();
    }
}

void ShowInPage(CDownloadQueue& queue, const InstFilesPage& page, const CTextSource& texts)
{
    CQueuePageDisplay display(page, texts);
    const CInstallerCancel cancel(page.installer);
    queue.SetCredentialsOwner(page.installer);
    CSystemTickSource ticks;
    QueueRefresh refresh = StartQueueRefresh(ticks.ReadTickCount(), queue.View().view.figures);
    const HANDLE events[] = {queue.EndedEvent(), cancel.CancelEvent()};
    DWORD watched = cancel.CancelEvent() != nullptr ? 2 : 1;
    for (;;) {
        Refresh(display, ticks, refresh, queue.View());
        const DWORD woken = ::MsgWaitForMultipleObjects(watched, events, FALSE, kRefreshIntervalMs, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            break;
        }
        if (woken == WAIT_OBJECT_0 + 1 && watched == 2) {
            // One Cancel for every file; the page goes on showing until the end.
            queue.Cancel();
            watched = 1;
        }
        PumpMessages();
    }
    queue.Wait();
    Refresh(display, ticks, refresh, queue.View());
}

// The pop-up: the dialog starts the queue once its window exists, which owns the
// credentials prompt (its caption and source line from Start's /title and /source); no box
// after it, as the command's result tells the failure.
bool ShowInPopup(CDownloadQueue& queue, const QueueRunOptions& run, HWND owner, bool running)
{
    DownloadWords words;
    words.texts = run.texts;
    words.agent = run.agent;
    CQueueDownloadDlg dialog(ThePluginApp(), queue, run, words);
    if (running) {
        dialog.ShowRunningQueue();
    }
    {
        const COwnerCentring centring(owner);
        dialog.DoModal(owner);
    }
    queue.Wait();
    return dialog.Started();
}

} // namespace

bool RunQueueShown(CDownloadQueue& queue, const QueueRunOptions& run, const QueueShowing& showing, bool running)
{
    if (showing.mode == DisplayMode::Popup) {
        return ShowInPopup(queue, run, showing.owner, running);
    }
    if (showing.mode == DisplayMode::Silent && !running) {
        // Nothing to show: the command's thread is one of the runners.
        const bool started = queue.RunHere(run);
        queue.Wait();
        return started;
    }
    if (!running && !queue.Start(run)) {
        queue.Wait();
        return false;
    }
    if (showing.mode == DisplayMode::Page) {
        ShowInPage(queue, showing.page, *run.texts);
    }
    queue.Wait();
    return true;
}
