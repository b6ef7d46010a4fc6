#include "unpack_call.h"

#include "text_encoding.h"
#include "win_unpack_files.h"

#include <cstdio>

namespace {

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, the call's owner. The
// answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the caller spelled it, in its own code page.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    CSetupBoxNotifier(UINT pathCodePage, HWND owner) : m_pathCodePage(pathCodePage), m_owner(owner) {}

    void NotifyCannotWrite(const std::string& text) override
    {
        if (m_pathCodePage == CP_UTF8) {
            ::MessageBoxW(m_owner, WideFromText(text, CP_UTF8).c_str(), L"Setup", MB_OK);
        } else {
            ::MessageBoxA(m_owner, text.c_str(), "Setup", MB_OK);
        }
    }

private:
    UINT m_pathCodePage;
    HWND m_owner;
};

} // namespace

UnpackReport RunUnpackCall(const UnpackCall& call)
{
    try {
        CWinUnpackFiles files(call.pathCodePage);
        CSetupBoxNotifier notifier(call.pathCodePage, call.owner);
        UnpackSettings settings;
        settings.firstPrefix = call.firstPrefix.c_str();
        settings.otherPrefix = call.otherPrefix.c_str();
        settings.blankBeforeOutcome = !call.multipaths;
        settings.createFolders = call.createFolders;
        settings.notifier = call.multipaths && !call.silent ? &notifier : nullptr;
        return RunUnpack(call.packPath.c_str(), settings, files, stdout);
    } catch (...) {
        return UnpackReport();
    }
}
