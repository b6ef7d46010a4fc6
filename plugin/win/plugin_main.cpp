// The plugin's entry point. NSIS loads the plugin for each command and frees it right after,
// so load and unload happen once per call; nothing of a call outlives it (see
// plugin_commands.cpp).
#include "plugin_app.h"

#include <windows.h>

namespace {

CPluginApp thePluginApp;

} // namespace

CPluginApp& ThePluginApp()
{
    return thePluginApp;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return ThePluginApp().AttachProcess(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        ThePluginApp().DetachProcess();
        return TRUE;
    default:
        return TRUE;
    }
}
