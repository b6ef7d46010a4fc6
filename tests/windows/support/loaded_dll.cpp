#include "loaded_dll.h"

#include <type_traits>

// The header's pointer types are the prototypes' own: a host that calls through either
// calls the same function.
static_assert(std::is_same_v<PFN_GETFILEFROMURL, decltype(&::GetFileFromURL)>);
static_assert(std::is_same_v<PFN_UNPACK, decltype(&::Unpack)>);
static_assert(std::is_same_v<PFN_UNPACKMULTIPATHS, decltype(&::UnpackMultipaths)>);
static_assert(std::is_same_v<PFN_GETFILEFROMURLW, decltype(&::GetFileFromURLW)>);
static_assert(std::is_same_v<PFN_UNPACKW, decltype(&::UnpackW)>);
static_assert(std::is_same_v<PFN_UNPACKMULTIPATHSW, decltype(&::UnpackMultipathsW)>);
static_assert(std::is_same_v<PFN_GETFILEFROMURLEXW, decltype(&::GetFileFromURLExW)>);
static_assert(std::is_same_v<PFN_GETFILEFROMURLEXA, decltype(&::GetFileFromURLExA)>);
static_assert(std::is_same_v<PFN_UNPACKEXW, decltype(&::UnpackExW)>);
static_assert(std::is_same_v<PFN_UNPACKEXA, decltype(&::UnpackExA)>);
static_assert(std::is_same_v<PFN_GETLASTERRORTEXTW, decltype(&::GetLastErrorTextW)>);
static_assert(std::is_same_v<PFN_GETLASTERRORTEXTA, decltype(&::GetLastErrorTextA)>);

std::wstring CLoadedDll::LastErrorText() const
{
    if (GetLastErrorTextW() == nullptr) {
        return std::wstring();
    }
    const int length = GetLastErrorTextW()(nullptr, 0);
    // One extra place for the terminating null.
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    GetLastErrorTextW()(&text[0], static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}
