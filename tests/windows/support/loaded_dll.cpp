/*
 * Fetches the error text in two calls, first for its length, then for the characters.
 */
#include "loaded_dll.h"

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
