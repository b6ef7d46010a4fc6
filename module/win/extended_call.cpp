#include "extended_call.h"

#include "call_options.h"
#include "download_call.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_call.h"

#include <cstdio>
#include <vector>

namespace {

// The extended download's options.
const OptionSpec kDownloadOptions[] = {
    {"silent", OptionSpec::Flag, 0, 0},
    {"timeout", OptionSpec::Number, 1, 3600},
    {"retries", OptionSpec::Number, 0, 10},
    {"sha256", OptionSpec::Sha256, 0, 0},
};
enum DownloadOption { kDownloadSilent, kDownloadTimeout, kDownloadRetries, kDownloadSha256 };

// The extended unpack's options.
const OptionSpec kUnpackOptions[] = {
    {"silent", OptionSpec::Flag, 0, 0},
    {"folders", OptionSpec::Flag, 0, 0},
};
enum UnpackOption { kUnpackSilent, kUnpackFolders };

// The first blank-separated word of `text` that the ANSI code page cannot hold.
std::wstring WordBeyondAnsi(const std::wstring& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(L" \t", start);
        const std::wstring word = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        bool lossy = false;
        TextFromWide(word, CP_ACP, &lossy);
        if (lossy) {
            return word;
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return text;
}

// The options of one call: false, with the error text set, when they stop it.
template <std::size_t Count>
bool ReadOptions(const CWinApp& app, const std::wstring& text, const OptionSpec (&specs)[Count],
                 std::vector<OptionValue>& values, std::wstring& errorText)
{
    bool lossy = false;
    const std::string ascii = TextFromWide(text, CP_ACP, &lossy);
    const OptionProblem problem = ParseCallOptions(ascii.c_str(), specs, Count, values);
    if (problem.kind == OptionProblem::None && !lossy) {
        return true;
    }
    // A word with characters beyond the ANSI code page is no option of any call; the text
    // names that word.
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    }
    errorText = ModuleMessageText(app, id, lossy ? WordBeyondAnsi(text) : WideFromText(problem.word, CP_ACP));
    return false;
}

} // namespace

std::wstring ModuleMessageText(const CWinApp& app, UINT id, const std::wstring& first, const std::wstring& second)
{
    const std::string pattern = LoadResourceString(app.ResourceInstance(), id);
    return WideFromText(
        FormatMessageText(pattern, TextFromWide(first, CP_UTF8), TextFromWide(second, CP_UTF8)), CP_UTF8);
}

int RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request, std::wstring& errorText)
{
    errorText.clear();
    std::vector<OptionValue> values;
    if (!ReadOptions(app, request.options, kDownloadOptions, values, errorText)) {
        return 1;
    }
    if (request.url == nullptr) {
        errorText = ModuleMessageText(app, IDS_BAD_URL, std::wstring());
        return 1;
    }
    DownloadCall call;
    call.url = *request.url;
    call.destPath = request.destPath;
    call.silent = request.silent || values[kDownloadSilent].given;
    call.owner = request.owner;
    if (values[kDownloadTimeout].given) {
        call.transfer.silenceLimitMs = static_cast<DWORD>(values[kDownloadTimeout].number) * 1000;
    }
    call.transfer.retries = static_cast<int>(values[kDownloadRetries].number);
    call.transfer.sha256 = values[kDownloadSha256].text;
    std::string outcome;
    const int result = RunDownloadCall(app, call, outcome);
    if (result != 0) {
        errorText = WideFromText(outcome, CP_ACP);
    }
    return result;
}

int RunExtendedUnpack(const CWinApp& app, const ExtendedUnpack& request, std::wstring& errorText)
{
    errorText.clear();
    std::vector<OptionValue> values;
    if (!ReadOptions(app, request.options, kUnpackOptions, values, errorText)) {
        return 0;
    }
    UnpackCall call;
    call.packPath = request.packPath;
    call.firstPrefix = request.firstPrefix;
    call.otherPrefix = request.otherPrefix != nullptr ? *request.otherPrefix : request.firstPrefix;
    call.pathCodePage = request.pathCodePage;
    call.multipaths = request.otherPrefix != nullptr;
    call.silent = request.silent || values[kUnpackSilent].given;
    call.createFolders = values[kUnpackFolders].given;
    call.owner = request.owner;
    const UnpackReport report = RunUnpackCall(call);

    const std::wstring pack = WideFromText(request.packPath, request.pathCodePage);
    if (!report.opened) {
        errorText = ModuleMessageText(app, IDS_PACK_NOT_OPENED, pack);
    } else if (!report.complete) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", report.failedMembers);
        const std::wstring count = WideFromText(digits, CP_ACP);
        errorText = report.firstFailed.empty()
                        ? ModuleMessageText(app, IDS_PACK_DAMAGED, pack, count)
                        : ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN,
                                            WideFromText(report.firstFailed, request.pathCodePage), count);
    }
    return report.complete ? 1 : 0;
}
