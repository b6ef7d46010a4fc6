// installhelper.dll loaded by name, as a host loads it, with its exports looked up by
// their plain names and called through the public header's types.
#ifndef INSTALLHELPER_TESTS_LOADED_DLL_H
#define INSTALLHELPER_TESTS_LOADED_DLL_H

#include "installhelper.h"
#include "unique_handle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CLoadedDll {
public:
    CLoadedDll() : m_module(::LoadLibraryA("installhelper.dll")) {}

    bool Loaded() const { return m_module.valid(); }
    HMODULE Module() const { return m_module.get(); }
    void Unload() { m_module.reset(); }

    FARPROC Export(const char* name) const { return ::GetProcAddress(m_module.get(), name); }
    PFN_GETFILEFROMURL GetFileFromURL() const { return As<PFN_GETFILEFROMURL>("GetFileFromURL"); }
    PFN_UNPACK Unpack() const { return As<PFN_UNPACK>("Unpack"); }
    PFN_UNPACKMULTIPATHS UnpackMultipaths() const { return As<PFN_UNPACKMULTIPATHS>("UnpackMultipaths"); }
    PFN_GETFILEFROMURLW GetFileFromURLW() const { return As<PFN_GETFILEFROMURLW>("GetFileFromURLW"); }
    PFN_UNPACKW UnpackW() const { return As<PFN_UNPACKW>("UnpackW"); }
    PFN_UNPACKMULTIPATHSW UnpackMultipathsW() const { return As<PFN_UNPACKMULTIPATHSW>("UnpackMultipathsW"); }
    PFN_GETFILEFROMURLEXW GetFileFromURLExW() const { return As<PFN_GETFILEFROMURLEXW>("GetFileFromURLExW"); }
    PFN_GETFILEFROMURLEXA GetFileFromURLExA() const { return As<PFN_GETFILEFROMURLEXA>("GetFileFromURLExA"); }
    PFN_GETFILESFROMURLSEXW GetFilesFromURLsExW() const { return As<PFN_GETFILESFROMURLSEXW>("GetFilesFromURLsExW"); }
    PFN_UNPACKEXW UnpackExW() const { return As<PFN_UNPACKEXW>("UnpackExW"); }
    PFN_UNPACKEXA UnpackExA() const { return As<PFN_UNPACKEXA>("UnpackExA"); }
    PFN_GETLASTERRORTEXTW GetLastErrorTextW() const { return As<PFN_GETLASTERRORTEXTW>("GetLastErrorTextW"); }
    PFN_GETLASTERRORTEXTA GetLastErrorTextA() const { return As<PFN_GETLASTERRORTEXTA>("GetLastErrorTextA"); }

    // The calling thread's error text of the extended calls, whole.
    std::wstring LastErrorText() const;

private:
    template <typename Function>
    Function As(const char* name) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(Export(name)));
    }

    CModuleHandle m_module;
};

// What one call through the raw cdecl sequence left behind: the whole 32-bit result
// register, and how far the stack pointer moved across the call.
struct RawCall {
    std::uint32_t eax = 0;
    std::int32_t stackMovedBy = 0;
};

// Pushes the arguments (at most four, last first), poisons EAX, calls, and measures the
// stack pointer before the pushes and right after the return, before anything is popped.
RawCall CallRaw(FARPROC function, const std::vector<const void*>& arguments);

#endif
