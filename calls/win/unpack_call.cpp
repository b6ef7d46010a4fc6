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

// The encoding the text sources give their texts in: UTF-8, the string table's and the
// translation table's alike. The lines leave in their own code page (the ANSI one).
const UINT kTextsCodePage = CP_UTF8;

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

// The lines on the standard output, each also handed to a second sink once written there.
class CTeeLineSink : public CUnpackLineSink {
public:
    CTeeLineSink(CUnpackLineSink& first, CUnpackLineSink* second) : m_first(first), m_second(second) {}

    void BeginLine(const std::string& text) override
    {
        m_first.BeginLine(text);
        if (m_second != nullptr) {
            m_second->BeginLine(text);
        }
    }

    void EndLine(const std::string& text) override
    {
        m_first.EndLine(text);
        if (m_second != nullptr) {
            m_second->EndLine(text);
        }
    }

private:
    CUnpackLineSink& m_first;
    CUnpackLineSink* m_second;
};

// The texts of the lines, in the lines' code page.
UnpackLineTexts LineTextsOf(const CTextSource& texts, UINT lineCodePage)
{
    return LoadUnpackLineTexts([&](unsigned id) {
        return TextFromWide(WideFromText(texts.LoadText(id), kTextsCodePage), lineCodePage);
    });
}

// words: the author's words for the box, or null for the fixed box.
UnpackReport RunWithTexts(const UnpackCall& call, const CTextSource& texts, const CTextSource* words)
{
    CSystemUnpackFiles files(call.lineCodePage);
    CSetupBoxNotifier notifier(call, words);
    CStdioLineSink output(stdout);
    CTeeLineSink lines(output, call.moreLines);
    UnpackSettings settings;
    settings.firstPrefix = call.firstPrefix;
    settings.otherPrefix = call.multipaths ? call.otherPrefix : call.firstPrefix;
    settings.lineTexts = LineTextsOf(texts, call.lineCodePage);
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
