#include "unpack_call.h"

#include "message_format.h"
#include "resource_text_source.h"
#include "string_ids.h"
#include "system_unpack_files.h"
#include "text_encoding.h"
#include "text_table_file.h"

#include <cstdio>
#include <memory>

namespace {

// The lines are made in UTF-8, the encoding of the texts (the string table's and the
// translation table's alike) and a lossless one for the paths; each leaves for the
// standard output in the lines' own code page, and for a screen (the plugin's details list)
// as it is.

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, the call's owner.
// The answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the lines show it (the extended calls with backslashes only, the
// plain ones exactly as built). With the author's words (texts, title or both), the box
// says it in the texts' words under that title.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    CSetupBoxNotifier(const UnpackCall& call, const CTextSource* words) : m_call(call), m_words(words) {}

    void NotifyCannotWrite(const PathText& text, const PathText& outputPath) override
    {
        if (m_words == nullptr) {
            ::MessageBoxW(m_call.owner, text.c_str(), L"Setup", MB_OK);
            return;
        }
        // The texts are UTF-8, the path UTF-16: they meet in UTF-8 for the formatter.
        const std::wstring worded =
            WideFromUtf8(FormatMessageText(m_words->LoadText(IDS_CANNOT_WRITE_BOX), Utf8FromWide(outputPath)));
        const std::string caption = m_call.title.empty() ? m_words->LoadText(IDS_SETUP_CAPTION) : m_call.title;
        ::MessageBoxW(m_call.owner, worded.c_str(), WideFromUtf8(caption).c_str(), MB_OK);
    }

private:
    const UnpackCall& m_call;
    const CTextSource* m_words;
};

// The lines (UTF-8) on the standard output in their code page, each also handed as it is to
// a second sink once written there.
class CStandardOutputLines : public CUnpackLineSink {
public:
    CStandardOutputLines(UINT codePage, CUnpackLineSink* second) : m_output(stdout), m_codePage(codePage), m_second(second)
    {
    }

    void BeginLine(const std::string& text) override
    {
        m_output.BeginLine(TextFromWide(WideFromUtf8(text), m_codePage));
        if (m_second != nullptr) {
            m_second->BeginLine(text);
        }
    }

    void EndLine(const std::string& text) override
    {
        m_output.EndLine(TextFromWide(WideFromUtf8(text), m_codePage));
        if (m_second != nullptr) {
            m_second->EndLine(text);
        }
    }

private:
    CStdioLineSink m_output;
    const UINT m_codePage;
    CUnpackLineSink* m_second;
};

// words: the author's words for the box, or null for the fixed box.
UnpackReport RunWithTexts(const UnpackCall& call, const CTextSource& texts, const CTextSource* words)
{
    CSystemUnpackFiles files(CP_UTF8);
    CSetupBoxNotifier notifier(call, words);
    CStandardOutputLines lines(call.lineCodePage, call.moreLines);
    UnpackSettings settings;
    settings.firstPrefix = call.firstPrefix;
    settings.otherPrefix = call.multipaths ? call.otherPrefix : call.firstPrefix;
    settings.lineTexts = LoadUnpackLineTexts([&texts](unsigned id) { return texts.LoadText(id); });
    settings.lineForm = UnpackLineFormOf(call.multipaths, call.extended);
    settings.notifier = call.multipaths && !call.silent ? &notifier : nullptr;
    settings.createFolders = call.createFolders;
    settings.packAccess = call.extended ? PackAccess::ReadOnly : PackAccess::ReadWrite;
    return RunUnpack(call.packPath, settings, files, lines);
}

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

UnpackReport RunUnpackCall(const CWinApp& app, const UnpackCall& call)
{
    std::string stopText;
    return RunUnpackCall(app, call, stopText);
}

UnpackReport RunUnpackCall(const CWinApp& app, const UnpackCall& call, std::string& stopText)
{
    try {
        const CResourceTextSource english(app.ResourceInstance());
        std::unique_ptr<CTranslatedTextSource> table;
        const CTextSource* words = call.title.empty() ? nullptr : &english;
        if (!call.textsPath.empty()) {
            table = LoadTextTableFile(call.textsPath, english, stopText);
            if (!table) {
                return UnpackReport();
            }
            words = table.get();
        }
        return RunWithTexts(call, words != nullptr ? *words : english, words);
    } catch (...) {
        return UnpackReport();
    }
}
