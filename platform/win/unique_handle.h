// The owners of every kind of handle (unique_handle_core.h) and of WinINet's handles.
#ifndef INSTALLHELPER_UNIQUE_HANDLE_H
#define INSTALLHELPER_UNIQUE_HANDLE_H

#include "unique_handle_core.h"

#include <wininet.h>

// WinINet session, connection and request handles.
struct InternetHandleTraits {
    using Handle = HINTERNET;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::InternetCloseHandle(handle); }
};

using CInternetHandle = CUniqueHandle<InternetHandleTraits>;

#endif
