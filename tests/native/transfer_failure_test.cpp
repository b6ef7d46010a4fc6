// The transfer's failures: what each client's codes mean for a send and a read, and the text
// each failure shows.
#include "transfer_failure.h"

#include "string_ids.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The clients' own numbers, as their transports hand them in.
const ClientFailureCodes kWinInet = {12002, 12157, {12030, 12031, 12152},
                                     {12037, 12038, 12044, 12045, 12055, 12056, 12057, 12169, 12170}};
const ClientFailureCodes kWinHttp = {12002, 12157, {12030, 12152, 0},
                                     {12037, 12038, 12044, 12045, 12057, 12169, 12170, 12175, 12179}};

TEST(TransferFailure, ASendThatMetAClosedConnectionIsABrokenOne)
{
    struct Case {
        unsigned long error;
        bool closed;
    } const cases[] = {
        {12030, true},  // aborted
        {12031, true},  // reset
        {12152, true},  // no valid answer
        {12002, false}, // silence, timed by the worker
        {12029, false}, // no connection at all
        {12007, false}, // no such name
        {12157, false}, // no secure channel
        {12175, false}, // a refused certificate
        {0, false},
    };
    for (const Case& c : cases) {
        const TransferFailure failure = SendFailureOf(kWinInet, static_cast<std::uint32_t>(c.error));
        EXPECT_EQ(failure == TransferFailure::ClosedBeforeAnswer, c.closed) << c.error;
    }
}

TEST(TransferFailure, EachClientsCodesMeanWhatASendMet)
{
    using F = TransferFailure;
    struct Case {
        const ClientFailureCodes* codes;
        std::uint32_t error;
        TransferFailure failure;
    } const cases[] = {
        {&kWinInet, 12002, F::Silence},       {&kWinHttp, 12002, F::Silence},
        {&kWinInet, 12157, F::SecureChannel}, {&kWinHttp, 12157, F::SecureChannel},
        {&kWinInet, 12045, F::Certificate},   {&kWinHttp, 12045, F::Certificate},
        {&kWinInet, 12037, F::Certificate},   {&kWinInet, 12038, F::Certificate},
        {&kWinInet, 12170, F::Certificate},   {&kWinHttp, 12179, F::Certificate},
        // WinHTTP's catch-all of a refused certificate; the number means nothing so to WinINet.
        {&kWinHttp, 12175, F::Certificate},   {&kWinInet, 12175, F::ConnectFailed},
        {&kWinInet, 12030, F::ClosedBeforeAnswer}, {&kWinHttp, 12030, F::ClosedBeforeAnswer},
        {&kWinHttp, 12152, F::ClosedBeforeAnswer}, {&kWinHttp, 0, F::ConnectFailed},
        {&kWinInet, 12029, F::ConnectFailed}, {&kWinHttp, 12007, F::ConnectFailed},
        {&kWinInet, 0, F::ConnectFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendFailureOf(*c.codes, c.error), c.failure) << c.error;
    }
}

TEST(TransferFailure, AReadFailsBySilenceOrABrokenConnection)
{
    EXPECT_EQ(ReadFailureOf(kWinInet, 12002), TransferFailure::Silence);
    for (const std::uint32_t error : {12030u, 12031u, 12152u, 12157u, 10054u, 0u}) {
        EXPECT_EQ(ReadFailureOf(kWinInet, error), TransferFailure::ConnectionBroken) << error;
        EXPECT_EQ(ReadFailureOf(kWinHttp, error), TransferFailure::ConnectionBroken) << error;
    }
}

TEST(TransferFailure, EachFailureHasItsText)
{
    using F = TransferFailure;
    struct Case {
        TransferFailure failure;
        unsigned textId;
    } const cases[] = {
        {F::None, 0},
        {F::Usage, 0},
        {F::BadUrl, IDS_BAD_URL},
        {F::NotStarted, IDS_DOWNLOAD_ERROR},
        {F::FileNotCreated, IDS_FILE_OPEN_ERROR},
        {F::FileNotWritten, IDS_TRANSFER_ERROR},
        {F::FileNotPlaced, IDS_FILE_OPEN_ERROR},
        {F::ConnectFailed, IDS_CONNECT_ERROR},
        {F::ClosedBeforeAnswer, IDS_CONNECT_ERROR},
        {F::EmptyAnswer, IDS_NO_VALID_HTTP_RESPONSE},
        {F::SecureChannel, IDS_CONNECT_ERROR},
        {F::NoSecureConnection, IDS_SECURE_CONNECTION_IMPOSSIBLE},
        {F::Certificate, IDS_CONNECT_ERROR},
        {F::Silence, IDS_TRANSFER_ERROR},
        {F::ConnectionBroken, IDS_TRANSFER_ERROR},
        {F::HttpStatus, IDS_NO_VALID_HTTP_RESPONSE},
        {F::NoValidResponse, IDS_NO_VALID_RESPONSE},
        {F::RedirectFailed, IDS_REDIRECT_FAILED},
        {F::RedirectTooLong, IDS_REDIRECT_TOO_LONG},
        {F::InsecureRedirect, IDS_INSECURE_REDIRECT},
        {F::HashMismatch, IDS_HASH_MISMATCH},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FailureTextId(c.failure), c.textId) << static_cast<int>(c.failure);
    }
    // The extended calls name the server's answer.
    EXPECT_EQ(FailureTextId(F::HttpStatus, true), static_cast<unsigned>(IDS_SERVER_ANSWERED));
    EXPECT_EQ(FailureTextId(F::NoValidResponse, true), static_cast<unsigned>(IDS_NO_VALID_RESPONSE));
}

} // namespace
