#include "extended_call.h"

#include "download_expect.h"
#include "sha256.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

ExCall DownloadEx(const std::string& url, const std::string& dest, const std::string& options)
{
    CLoadedDll dll;
    ExCall call;
    if (!dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded";
        return call;
    }
    const auto start = std::chrono::steady_clock::now();
    call.result = dll.GetFileFromURLExA()(url.c_str(), dest.c_str(), options.c_str());
    call.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[512] = {};
    dll.GetLastErrorTextA()(text, sizeof text);
    call.errorText = text;
    return call;
}

std::string Sha256Of(const std::string& bytes)
{
    CSha256 hash;
    EXPECT_TRUE(hash.Restart());
    EXPECT_TRUE(hash.Add(bytes.data(), static_cast<DWORD>(bytes.size())));
    unsigned char digest[32] = {};
    EXPECT_TRUE(hash.FinishDigest(digest));
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char value : digest) {
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0x0f];
    }
    return hex;
}

DownloadCallOn ReadingErrorText(DownloadCallOn call, std::wstring& errorText)
{
    // The call is moved into the lambda, but errorText is held by reference: the caller's string
    // must outlive the run, and may be read only after the call has returned, because the host
    // thread writes it.
    return [call = std::move(call), &errorText](const CLoadedDll& dll) {
        const int result = call(dll);
        errorText = dll.LastErrorText();
        return result;
    };
}

DownloadCallOn CallOf(const ExtendedDownload& call, std::wstring& errorText)
{
    return ReadingErrorText(
        [call](const CLoadedDll& dll) {
            if (call.wide) {
                return dll.GetFileFromURLExW()(WideFromAscii(call.url).c_str(), call.destPath.c_str(),
                                               call.options.c_str());
            }
            return dll.GetFileFromURLExA()(call.url.c_str(), AnsiFromWide(call.destPath).c_str(),
                                           AnsiFromWide(call.options).c_str());
        },
        errorText);
}
