// The DLL's entry point: hands load and unload to the application object.
#include "install_helper_app.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return TheInstallHelperApp().AttachProcess(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
        TheInstallHelperApp().DetachProcess();
        return TRUE;
    case DLL_THREAD_DETACH:
        // The thread's error text of the extended calls goes with it.
        TheInstallHelperApp().DetachThread();
        return TRUE;
    default:
        // Threads that start need nothing of the DLL's own.
        return TRUE;
    }
}
