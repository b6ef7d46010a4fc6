#include "result_kind.h"

#include <cstdint>

const char* ResultKindWord(ResultKind kind)
{
    // In the enum's order.
    static const char* const kWords[] = {"ok",   "cancelled", "usage", "http", "network", "tls",     "redirect",
                                         "hash", "signature", "file",  "disk", "pack",    "skipped", "pending"};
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
