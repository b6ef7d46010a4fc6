#include "result_kind.h"

#include <cstdint>

const char* ResultKindWord(ResultKind kind)
{
    // In the enum's order.
    static const char* const kWords[] = {"ok",    "cancelled", "usage", "http",    "network", "tls",    "redirect",
                                         "hash",  "file",      "disk",  "pack",    "skipped", "pending"};
    return kWords[static_cast<int>(kind)];
}

std::string ResultKindText(ResultKind kind, unsigned long code)
{
    // Codes are unsigned: a system error code of 32 bits never reads as a negative number.
    std::string text = ResultKindWord(kind);
    text += ' ';
    text += std::to_string(static_cast<std::uint32_t>(code));
    return text;
}

namespace {

// The system's codes for a full disk: ERROR_DISK_FULL and ERROR_HANDLE_DISK_FULL.
bool IsDiskFull(std::uint32_t code)
{
    return code == 112 || code == 39;
}

} // namespace

ResultKind ResultKindOf(const Outcome& outcome)
{
    using F = TransferFailure;
    if (outcome.ending != Ending::Failed) {
        return outcome.ending == Ending::Completed ? ResultKind::Ok : ResultKind::Cancelled;
    }
    switch (outcome.failure) {
    case F::Usage:
    case F::BadUrl:
        return ResultKind::Usage;
    case F::None:
    case F::NotStarted:
    case F::FileNotCreated:
    case F::FileNotWritten:
    case F::FileNotPlaced:
        return IsDiskFull(outcome.code) && outcome.failure != F::NotStarted ? ResultKind::Disk : ResultKind::File;
    case F::ConnectFailed:
    case F::ClosedBeforeAnswer:
    case F::EmptyAnswer:
    case F::Silence:
    case F::ConnectionBroken:
        return ResultKind::Network;
    case F::SecureChannel:
    case F::NoSecureConnection:
    case F::Certificate:
        return ResultKind::Tls;
    case F::HttpStatus:
    case F::NoValidResponse:
        return ResultKind::Http;
    case F::RedirectFailed:
    case F::RedirectTooLong:
    case F::InsecureRedirect:
        return ResultKind::Redirect;
    case F::HashMismatch:
        return ResultKind::Hash;
    }
    return ResultKind::File;
}

ResultKind UnpackResultKind(bool usage, bool complete)
{
    if (usage) {
        return ResultKind::Usage;
    }
    return complete ? ResultKind::Ok : ResultKind::Pack;
}
