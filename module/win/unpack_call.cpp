#include "unpack_call.h"

#include "system_unpack_files.h"
#include "text_encoding.h"

#include <cstdio>

namespace {

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, no owner. The
// answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the caller spelled it, in its own code page.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    explicit CSetupBoxNotifier(UINT pathCodePage) : m_pathCodePage(pathCodePage) {}

    void NotifyCannotWrite(const std::string& text) override
    {
        if (m_pathCodePage == CP_UTF8) {
            ::MessageBoxW(nullptr, WideFromText(text, CP_UTF8).c_str(), L"Setup", MB_OK);
        } else {
            ::MessageBoxA(nullptr, text.c_str(), "Setup", MB_OK);
        }
    }

private:
    UINT m_pathCodePage;
};

} // namespace

UnpackReport RunUnpackCall(const UnpackCall& call)
{
    try {
        CSystemUnpackFiles files(call.pathCodePage);
        CSetupBoxNotifier notifier(call.pathCodePage);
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
