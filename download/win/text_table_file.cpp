#include "text_table_file.h"

#include "decimal_number.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unique_handle_core.h"

#include <windows.h>

#include <cstdint>

namespace {

// A table is a page of short lines; a file this large is no table.
constexpr DWORD kMaxTableBytes = 1024 * 1024;

// The whole file, or false with the error code.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, DWORD& error)
{
    CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = ::GetLastError();
        return false;
    }
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.get(), &size)) {
        error = ::GetLastError();
        return false;
    }
    // Tested before the buffer is allocated, which also keeps both casts below lossless: 1048576
    // bytes pass, 1048577 do not.
    if (size.QuadPart > kMaxTableBytes) {
        error = ERROR_FILE_TOO_LARGE;
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and succeeds with no bytes, so ReadTextTable decides what that
    // means.
    if (!bytes.empty() && !::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        error = ::GetLastError();
        return false;
    }
    // A file that shrank while it was read is read as far as it went.
    bytes.resize(read);
    return true;
}

// None would come out as a bad line here, so the caller rules it out first.
UINT ProblemMessage(TextTableProblem::Kind kind)
{
    switch (kind) {
    case TextTableProblem::NotText:
        return IDS_TEXTS_NOT_TEXT;
    case TextTableProblem::UnknownName:
        return IDS_TEXTS_UNKNOWN_NAME;
    case TextTableProblem::NameTwice:
        return IDS_TEXTS_NAME_TWICE;
    case TextTableProblem::Placeholders:
        return IDS_TEXTS_PLACEHOLDERS;
    default:
        return IDS_TEXTS_BAD_LINE;
    }
}

} // namespace

std::unique_ptr<CTranslatedTextSource> LoadTextTableFile(const std::wstring& path, const CTextSource& english,
                                                         std::string& errorText)
{
    const std::string shownPath = Utf8FromWide(path);
    std::string bytes;
    DWORD error = 0;
    if (!ReadWholeFile(path, bytes, error)) {
        errorText = FormatMessageText(english.LoadText(IDS_TEXTS_NOT_READ), shownPath,
                                      DecimalText(static_cast<std::int32_t>(error)));
        return nullptr;
    }
    TextTableTexts texts;
    const TextTableProblem problem = ReadTextTable(bytes, english, texts);
    if (problem.kind != TextTableProblem::None) {
        errorText = FormatMessageText(english.LoadText(ProblemMessage(problem.kind)), shownPath,
                                      DecimalText(static_cast<std::int32_t>(problem.line)));
        return nullptr;
    }
    return std::unique_ptr<CTranslatedTextSource>(new CTranslatedTextSource(english, std::move(texts)));
}
