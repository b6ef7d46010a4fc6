#include "unpack_call.h"

#include "install_helper_app.h"
#include "message_format.h"
#include "resource_text_source.h"
#include "string_ids.h"
#include "system_unpack_files.h"
#include "text_encoding.h"
#include "text_table_file.h"

#include <cstdio>
#include <memory>

namespace {

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, no owner. The
// answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the caller spelled it, in its own code page. With the author's
// words (texts, title or both), the box says it in the texts' words under that title.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    CSetupBoxNotifier(UINT pathCodePage, const CTextSource* texts, const std::string& title)
        : m_pathCodePage(pathCodePage), m_texts(texts), m_title(title)
    {
    }

    void NotifyCannotWrite(const std::string& text, const std::string& outputPath) override
    {
        if (m_texts == nullptr) {
            Show(text, "Setup");
            return;
        }
        // The texts are ANSI, the path in the caller's code page: both meet in UTF-16.
        const std::string pattern = TextFromWide(WideFromText(m_texts->LoadText(IDS_CANNOT_WRITE_BOX), CP_ACP), CP_UTF8);
        const std::string path = TextFromWide(WideFromText(outputPath, m_pathCodePage), CP_UTF8);
        const std::wstring worded = WideFromText(FormatMessageText(pattern, path), CP_UTF8);
        const std::string caption = m_title.empty() ? m_texts->LoadText(IDS_SETUP_CAPTION) : m_title;
        ::MessageBoxW(nullptr, worded.c_str(), WideFromText(caption, CP_ACP).c_str(), MB_OK);
    }

private:
    void Show(const std::string& text, const char* caption) const
    {
        if (m_pathCodePage == CP_UTF8) {
            ::MessageBoxW(nullptr, WideFromText(text, CP_UTF8).c_str(), WideFromText(caption, CP_ACP).c_str(), MB_OK);
        } else {
            ::MessageBoxA(nullptr, text.c_str(), caption, MB_OK);
        }
    }

    UINT m_pathCodePage;
    const CTextSource* m_texts;
    const std::string& m_title;
};

} // namespace

UnpackReport RunUnpackCall(const UnpackCall& call)
{
    std::string stopText;
    return RunUnpackCall(call, stopText);
}

UnpackReport RunUnpackCall(const UnpackCall& call, std::string& stopText)
{
    try {
        const CResourceTextSource english(TheInstallHelperApp().ResourceInstance());
        std::unique_ptr<CTranslatedTextSource> table;
        const CTextSource* texts = call.title.empty() ? nullptr : &english;
        if (!call.textsPath.empty()) {
            table = LoadTextTableFile(call.textsPath, english, stopText);
            if (!table) {
                return UnpackReport();
            }
            texts = table.get();
        }
        CSystemUnpackFiles files(call.pathCodePage);
        CSetupBoxNotifier notifier(call.pathCodePage, texts, call.title);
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
