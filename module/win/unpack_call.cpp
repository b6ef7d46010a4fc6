#include "unpack_call.h"

#include "system_unpack_files.h"
#include "text_encoding.h"

#include <cstdio>

namespace {

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, the call's owner. The
// answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the caller spelled it; the extended calls show it with
// backslashes only, the plain ones exactly so.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    CSetupBoxNotifier(bool oneSeparator, HWND owner) : m_oneSeparator(oneSeparator), m_owner(owner) {}

    void NotifyCannotWrite(const PathText& text) override
    {
        std::wstring shown = text;
        for (wchar_t& unit : shown) {
            if (m_oneSeparator && unit == L'/') {
                unit = L'\\';
            }
        }
        ::MessageBoxW(m_owner, shown.c_str(), L"Setup", MB_OK);
    }

private:
    bool m_oneSeparator;
    HWND m_owner;
};

} // namespace

UnpackCall AnsiUnpackCall(const char* packPath, const char* firstPrefix, const char* otherPrefix)
{
    const UINT codePage = FileApiCodePage();
    UnpackCall call;
    call.packPath = WideFromText(packPath, codePage);
    call.firstPrefix = WideFromText(firstPrefix, codePage);
    call.otherPrefix = otherPrefix != nullptr ? WideFromText(otherPrefix, codePage) : call.firstPrefix;
    call.multipaths = otherPrefix != nullptr;
    call.lineCodePage = codePage;
    return call;
}

UnpackReport RunUnpackCall(const UnpackCall& call)
{
    try {
        CSystemUnpackFiles files(call.lineCodePage);
        CSetupBoxNotifier notifier(call.extended, call.owner);
        CStdioLineSink lines(stdout);
        UnpackSettings settings = MakeUnpackSettings(call.firstPrefix, call.multipaths ? &call.otherPrefix : nullptr,
                                                     call.multipaths && !call.silent ? &notifier : nullptr);
        settings.createFolders = call.createFolders;
        settings.packAccess = call.extended ? PackAccess::ReadOnly : PackAccess::ReadWrite;
        return RunUnpack(call.packPath, settings, files, lines);
    } catch (...) {
        return UnpackReport();
    }
}
