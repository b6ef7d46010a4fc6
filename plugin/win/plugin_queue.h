// The plugin's one download queue (installhelper_nsis::Add, Start, Wait, Result, Query),
// held by the application object from the first Add to the installer's end, with what
// its commands need between them: where it stands (QueuePhase), how the last Start asked
// for its results, and the texts its runners and displays use.
//
// NSIS frees a plugin after each command unless it has registered a callback. The first
// Add registers one (KeepLoaded), so the module, the queue and its runner threads live on
// while the user moves through the pages. At NSPIM_UNLOAD, the installer's last word to
// the plugin, the queue is ended as a Cancel would end it: its runners stop within the
// single download's bounded wait and take no file beside a destination with them, and
// then it is freed. A runner that does not stop in time keeps the queue and the module.
#ifndef INSTALLHELPER_PLUGIN_QUEUE_H
#define INSTALLHELPER_PLUGIN_QUEUE_H

#include "download_queue.h"
#include "queue_commands.h"
#include "queue_options.h"
#include "resource_text_source.h"
#include "text_table.h"
#include "win_app.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <memory>
#include <string>

class CPluginQueue {
public:
    explicit CPluginQueue(const CWinApp& app) : m_app(app) {}
    // A queue still here goes with the process (NSIS ends every kept plugin with
    // NSPIM_UNLOAD first): its runners' threads are gone, nothing is waited for.
    ~CPluginQueue();

    CPluginQueue(const CPluginQueue&) = delete;
    CPluginQueue& operator=(const CPluginQueue&) = delete;

    // Keeps the plugin loaded to the installer's end; true when it is (or already was).
    bool KeepLoaded(const extra_parameters* extra);

    QueuePhase Phase() const { return m_phase; }
    void SetPhase(QueuePhase phase) { m_phase = phase; }
    // The queue itself, made on first use.
    CDownloadQueue& Queue();
    bool HasQueue() const { return m_queue != nullptr; }

    // How the last Start ran the queue: its options (its display, /continue, /return=kind),
    // its texts (Texts) and agent, for Wait, Result and the runners.
    const QueueRunOptions& Run() const { return m_run; }
    void SetRun(const QueueRunOptions& run) { m_run = run; }

    // The texts of a run: the author's table at `path` (UTF-16; empty: none) over the
    // string table. False, with errorText (UTF-8) saying why, when the table cannot be
    // read; the texts are then as they were. Not while the queue runs. Texts: after
    // LoadTexts only.
    bool LoadTexts(const std::wstring& path, std::string& errorText);
    const CTextSource& Texts() const;

    // NSPIM_UNLOAD: the queue cancelled, its runners waited for (bounded), the queue freed.
    void End();

private:
    static UINT_PTR OnPluginMessage(enum NSPIM message);

    const CWinApp& m_app;
    bool m_keptLoaded = false;
    QueuePhase m_phase = QueuePhase::Empty;
    QueueRunOptions m_run;
    std::unique_ptr<CResourceTextSource> m_english;
    std::unique_ptr<CTranslatedTextSource> m_table;
    std::unique_ptr<CTranslatedTextSource> m_previousTable;
    // Last, so that it goes first: its runners read the texts above.
    std::unique_ptr<CDownloadQueue> m_queue;
};

#endif
