// How a command (Start, Wait, a Download with /page) runs a download queue to its end on
// its own thread, shown inside the InstFiles page, in the pop-up, or not at all. Displays
// poll the queue about ten times a second (CDownloadQueue::View) and wait on its end; the
// page's Cancel and the pop-up's cancel the queue, which then ends within the single
// download's second.
#ifndef INSTALLHELPER_QUEUE_SHOWING_H
#define INSTALLHELPER_QUEUE_SHOWING_H

#include "download_options.h"
#include "download_queue.h"
#include "instfiles_page.h"
#include "queue_options.h"
#include "text_source.h"

#include <windows.h>

struct QueueShowing {
    DisplayMode mode = DisplayMode::Silent; // Page, Popup or Silent: DisplayModeFor's choice
    InstFilesPage page;                     // Page: the page the installer shows
    HWND owner = nullptr;                   // Popup: the installer's window; none in .onInit
};

// Starts the queue with `run` (not when `running`: a Wait for a background queue) and
// shows it until it has ended and its runners have stopped. False when it could not be
// started. The pop-up opens centred on its owner.
bool RunQueueShown(CDownloadQueue& queue, const QueueRunOptions& run, const QueueShowing& showing, bool running);

#endif
