// installhelper.dll loaded by name, as a host loads it, with its exports looked up by
// their plain names.
#ifndef INSTALLHELPER_TESTS_LOADED_DLL_H
#define INSTALLHELPER_TESTS_LOADED_DLL_H

#include "unique_handle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using TwoStringExport = int(__cdecl*)(const char*, const char*);
using ThreeStringExport = int(__cdecl*)(const char*, const char*, const char*);
using WideTwoStringExport = int(__cdecl*)(const wchar_t*, const wchar_t*);
using WideThreeStringExport = int(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*);
using WideFourStringExport = int(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
using FourStringExport = int(__cdecl*)(const char*, const char*, const char*, const char*);
using WideErrorTextExport = int(__cdecl*)(wchar_t*, int);
using ErrorTextExport = int(__cdecl*)(char*, int);

class CLoadedDll {
public:
    CLoadedDll() : m_module(::LoadLibraryA("installhelper.dll")) {}

    bool Loaded() const { return m_module.valid(); }
    HMODULE Module() const { return m_module.get(); }
    void Unload() { m_module.reset(); }

    FARPROC Export(const char* name) const { return ::GetProcAddress(m_module.get(), name); }
    TwoStringExport GetFileFromURL() const { return As<TwoStringExport>("GetFileFromURL"); }
    TwoStringExport Unpack() const { return As<TwoStringExport>("Unpack"); }
    ThreeStringExport UnpackMultipaths() const { return As<ThreeStringExport>("UnpackMultipaths"); }
    WideTwoStringExport GetFileFromURLW() const { return As<WideTwoStringExport>("GetFileFromURLW"); }
    WideTwoStringExport UnpackW() const { return As<WideTwoStringExport>("UnpackW"); }
    WideThreeStringExport UnpackMultipathsW() const { return As<WideThreeStringExport>("UnpackMultipathsW"); }
    WideThreeStringExport GetFileFromURLExW() const { return As<WideThreeStringExport>("GetFileFromURLExW"); }
    ThreeStringExport GetFileFromURLExA() const { return As<ThreeStringExport>("GetFileFromURLExA"); }
    WideFourStringExport UnpackExW() const { return As<WideFourStringExport>("UnpackExW"); }
    FourStringExport UnpackExA() const { return As<FourStringExport>("UnpackExA"); }
    WideErrorTextExport GetLastErrorTextW() const { return As<WideErrorTextExport>("GetLastErrorTextW"); }
    ErrorTextExport GetLastErrorTextA() const { return As<ErrorTextExport>("GetLastErrorTextA"); }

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
