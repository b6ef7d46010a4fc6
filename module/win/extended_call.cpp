#include "extended_call.h"

#include "call_options.h"
#include "decimal_number.h"
#include "download_call.h"
#include "download_options.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_options.h"

namespace {

#ifndef IH_VERSION
#error "IH_VERSION must give the project's version"
#endif

// The User-Agent of the author's defaults: the project and its version, no vendor's name.
const char kAuthorsAgent[] = "installhelper/" IH_VERSION;

// The options of one call: false, with the error text set, when they stop it. They are read
// in UTF-8, so a title, a name or a path beyond the ANSI code page stays whole; only text
// with an unpaired surrogate, which is no text, stops the call for that.
template <typename Options>
bool ReadOptions(const CWinApp& app, const std::wstring& text, OptionProblem (*read)(const char*, Options&),
                 Options& options, std::wstring& errorText)
{
    bool notText = false;
    const std::string utf8 = TextFromWide(text, CP_UTF8, &notText);
    if (notText) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, L"options");
        return false;
    }
    const OptionProblem problem = read(utf8.c_str(), options);
    if (problem.kind == OptionProblem::None) {
        return true;
    }
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    }
    errorText = ModuleMessageText(app, id, WideFromUtf8(problem.word));
    return false;
}

} // namespace

std::wstring ModuleMessageText(const CWinApp& app, UINT id, const std::wstring& first, const std::wstring& second)
{
    const std::string pattern = LoadResourceString(app.ResourceInstance(), id);
    return WideFromUtf8(FormatMessageText(pattern, Utf8FromWide(first), Utf8FromWide(second)));
}

int RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request, std::wstring& errorText)
{
    errorText.clear();
    DownloadOptions chosen;
    if (!ReadOptions(app, request.options, ReadDownloadOptions, chosen, errorText)) {
        return 1;
    }
    if (request.url == nullptr) {
        errorText = ModuleMessageText(app, IDS_BAD_URL, std::wstring());
        return 1;
    }
    DownloadCall call;
    call.url = *request.url;
    call.destPath = request.destPath;
    call.silent = request.silent || chosen.silent;
    call.owner = request.owner;
    if (chosen.timeoutSeconds != 0) {
        call.transfer.silenceLimitMs = static_cast<DWORD>(chosen.timeoutSeconds) * 1000;
    }
    call.transfer.retries = static_cast<int>(chosen.retries);
    call.transfer.sha256 = chosen.sha256;
    call.transfer.mirrors = chosen.mirrors;
    call.transfer.besideDestination = true;
    call.transfer.blockSize = kLineSpeedBlockSize;
    call.transfer.displayIntervalMs = kLineSpeedDisplayIntervalMs;
    call.transfer.namesServerAnswer = true;
    call.transfer.secondTransport = true;
    call.authorsDefaults = true;
    call.textsPath = WideFromUtf8(chosen.textsPath);
    call.title = chosen.title;
    call.source = chosen.source;
    call.agent = chosen.userAgent.empty() ? kAuthorsAgent : chosen.userAgent;
    std::string outcome;
    const int result = RunDownloadCall(app, call, outcome);
    if (result != 0) {
        errorText = WideFromUtf8(outcome);
    }
    return result;
}

int RunExtendedUnpack(const CWinApp& app, ExtendedUnpack request, std::wstring& errorText)
{
    errorText.clear();
    UnpackOptions chosen;
    if (!ReadOptions(app, request.options, ReadUnpackOptions, chosen, errorText)) {
        return 0;
    }
    UnpackCall& call = request.call;
    call.silent = request.silent || chosen.silent;
    call.createFolders = chosen.createFolders;
    call.extended = true;
    call.textsPath = WideFromUtf8(chosen.textsPath);
    call.title = chosen.title;
    std::string stopText;
    const UnpackReport report = RunUnpackCall(app, call, stopText);

    if (!stopText.empty()) {
        errorText = WideFromUtf8(stopText);
    } else if (!report.opened) {
        errorText = ModuleMessageText(app, IDS_PACK_NOT_READABLE, call.packPath);
    } else if (!report.complete) {
        const std::wstring count = WideFromUtf8(DecimalText(report.failedMembers));
        errorText = report.firstFailed.empty()
                        ? ModuleMessageText(app, IDS_PACK_DAMAGED, call.packPath, count)
                        : ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN, report.firstFailed, count);
    }
    return report.complete ? 1 : 0;
}
