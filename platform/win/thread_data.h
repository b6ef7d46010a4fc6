// A DLL that is freed while the thread that loaded it lives on never sees that thread's
// DLL_THREAD_DETACH, so what its run-time keeps per thread for that thread is lost with
// the DLL. With the static threads run-time of the mingw-w64 build (winpthreads) that is a
// duplicate of the thread's handle and an event, on every load of the DLL; a host that
// loads and frees the DLL for every call (NSIS with a plugin) would lose two handles a call.
#ifndef INSTALLHELPER_THREAD_DATA_H
#define INSTALLHELPER_THREAD_DATA_H

#include <windows.h>

// Runs the module's own TLS callbacks (its run-time's per-thread clean-up) for the calling
// thread, as the system does when a thread ends. For DllMain's DLL_PROCESS_DETACH of a
// FreeLibrary, not of the process's end.
void ReleaseCallingThreadData(HINSTANCE module);

#endif
