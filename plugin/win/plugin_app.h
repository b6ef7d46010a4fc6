// The one application object of the NSIS plugin: the plugin's own module, so that the
// dialog, the strings and the clip come from the plugin's resources, never from the
// installer's executable or from installhelper.dll; and the plugin's download queue, which
// lives from the first Add to the installer's end (plugin_queue.h).
#ifndef INSTALLHELPER_PLUGIN_APP_H
#define INSTALLHELPER_PLUGIN_APP_H

#include "plugin_queue.h"
#include "string_ids.h"
#include "win_app.h"

class CPluginApp : public CWinApp {
public:
    // The title is the string table's: message-box caption and agent name, as in the DLL.
    CPluginApp() : CWinApp(IDS_APP_TITLE), m_queue(*this) {}

    CPluginQueue& Queue() { return m_queue; }

private:
    CPluginQueue m_queue;
};

// The application object, constructed by the run-time start-up before DllMain runs.
CPluginApp& ThePluginApp();

#endif
