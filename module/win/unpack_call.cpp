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

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, the call's owner.
// The answer does not matter; the call goes on with the next member once it is closed. The
// text names the path as the caller spelled it; the extended calls show it with
// backslashes only, the plain ones exactly so. With the author's words (texts, title or
// both), the box says it in the texts' words under that title.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    CSetupBoxNotifier(const UnpackCall& call, const CTextSource* texts) : m_call(call), m_texts(texts) {}

    void NotifyCannotWrite(const PathText& text, const PathText& outputPath) override
    {
        if (m_texts == nullptr) {
            ::MessageBoxW(m_call.owner, Shown(text).c_str(), L"Setup", MB_OK);
            return;
        }
        // The texts are UTF-8, the path UTF-16: they meet in UTF-8 for the formatter.
        const std::wstring worded = WideFromUtf8(
            FormatMessageText(m_texts->LoadText(IDS_CANNOT_WRITE_BOX), Utf8FromWide(Shown(outputPath))));
        const std::string caption = m_call.title.empty() ? m_texts->LoadText(IDS_SETUP_CAPTION) : m_call.title;
        ::MessageBoxW(m_call.owner, worded.c_str(), WideFromUtf8(caption).c_str(), MB_OK);
    }

private:
    std::wstring Shown(std::wstring text) const
    {
        for (wchar_t& unit : text) {
            if (m_call.extended && unit == L'/') {
                unit = L'\\';
            }
        }
        return text;
    }

    const UnpackCall& m_call;
    const CTextSource* m_texts;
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

UnpackReport RunWithTexts(const UnpackCall& call, const CTextSource* texts)
{
    CSystemUnpackFiles files(call.lineCodePage);
    CSetupBoxNotifier notifier(call, texts);
    CStdioLineSink output(stdout);
    CTeeLineSink lines(output, call.moreLines);
    UnpackSettings settings = MakeUnpackSettings(call.firstPrefix, call.multipaths ? &call.otherPrefix : nullptr,
                                                 call.multipaths && !call.silent ? &notifier : nullptr);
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

UnpackReport RunUnpackCall(const UnpackCall& call)
{
    try {
        return RunWithTexts(call, nullptr);
    } catch (...) {
        return UnpackReport();
    }
}

UnpackReport RunUnpackCall(const CWinApp& app, const UnpackCall& call, std::string& stopText)
{
    try {
        const CResourceTextSource english(app.ResourceInstance());
        std::unique_ptr<CTranslatedTextSource> table;
        const CTextSource* texts = call.title.empty() ? nullptr : &english;
        if (!call.textsPath.empty()) {
            table = LoadTextTableFile(call.textsPath, english, stopText);
            if (!table) {
                return UnpackReport();
            }
            texts = table.get();
        }
        return RunWithTexts(call, texts);
    } catch (...) {
        return UnpackReport();
    }
}
