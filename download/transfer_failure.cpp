#include "transfer_failure.h"

#include "string_ids.h"

namespace {

template <std::size_t Count>
bool IsOneOf(const std::uint32_t (&codes)[Count], std::uint32_t error)
{
    for (const std::uint32_t code : codes) {
        if (code == error && code != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

unsigned FailureTextId(TransferFailure failure, bool serverAnswerNamed)
{
    using F = TransferFailure;
    switch (failure) {
    case F::None:
    case F::Usage:
        return 0;
    case F::BadUrl:
        return IDS_BAD_URL;
    case F::NotStarted:
        return IDS_DOWNLOAD_ERROR;
    case F::FileNotCreated:
    case F::FileNotPlaced:
        return IDS_FILE_OPEN_ERROR;
    case F::FileNotWritten:
    case F::Silence:
    case F::ConnectionBroken:
        return IDS_TRANSFER_ERROR;
    case F::ConnectFailed:
    case F::ClosedBeforeAnswer:
    case F::SecureChannel:
    case F::Certificate:
        return IDS_CONNECT_ERROR;
    case F::NoSecureConnection:
        return IDS_SECURE_CONNECTION_IMPOSSIBLE;
    case F::EmptyAnswer:
        return IDS_NO_VALID_HTTP_RESPONSE;
    case F::HttpStatus:
        return serverAnswerNamed ? IDS_SERVER_ANSWERED : IDS_NO_VALID_HTTP_RESPONSE;
    case F::NoValidResponse:
        return IDS_NO_VALID_RESPONSE;
    case F::RedirectFailed:
        return IDS_REDIRECT_FAILED;
    case F::RedirectTooLong:
        return IDS_REDIRECT_TOO_LONG;
    case F::InsecureRedirect:
        return IDS_INSECURE_REDIRECT;
    case F::HashMismatch:
        return IDS_HASH_MISMATCH;
    }
    return 0;
}

TransferFailure SendFailureOf(const ClientFailureCodes& codes, std::uint32_t error)
{
    if (error == codes.timedOut) {
        return TransferFailure::Silence;
    }
    if (error == codes.secureChannel) {
        return TransferFailure::SecureChannel;
    }
    if (IsOneOf(codes.certificate, error)) {
        return TransferFailure::Certificate;
    }
    return IsOneOf(codes.closedBeforeAnswer, error) ? TransferFailure::ClosedBeforeAnswer
                                                     : TransferFailure::ConnectFailed;
}

TransferFailure ReadFailureOf(const ClientFailureCodes& codes, std::uint32_t error)
{
    return error == codes.timedOut ? TransferFailure::Silence : TransferFailure::ConnectionBroken;
}
