// The plugin's entry point. NSIS loads the plugin for each command and frees it right after,
// so load and unload happen once per call; nothing of a call outlives it (see
// plugin_commands.cpp). Only the download queue keeps it loaded, from the first Add to the
// installer's end (plugin_queue.h).
#include "plugin_app.h"
#include "thread_data.h"

#include <windows.h>

namespace {

CPluginApp thePluginApp;

} // namespace

CPluginApp& ThePluginApp()
{
    return thePluginApp;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return ThePluginApp().AttachProcess(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        ThePluginApp().DetachProcess();
        // Freed after a command, by the installer's thread that goes on: that thread's
        // run-time data goes with the plugin (thread_data.h). At the process's end there
        // is nothing to keep.
        if (reserved == nullptr) {
            ReleaseCallingThreadData(instance);
        }
        return TRUE;
    default:
        return TRUE;
    }
}
