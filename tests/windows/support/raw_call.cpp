#include "loaded_dll.h"

namespace {

struct CallFrame {
    FARPROC function;          // 0
    const char* arguments[3];  // 4, 8, 12
    std::uint32_t count;       // 16
    std::uint32_t espBefore;   // 20
    std::uint32_t espAfter;    // 24
    std::uint32_t eax;         // 28
};

} // namespace

RawCall CallRaw(FARPROC function, const char* first, const char* second, const char* third, int argumentCount)
{
    CallFrame frame = {function, {first, second, third}, static_cast<std::uint32_t>(argumentCount), 0, 0, 0};
    // EBX holds the frame: the callee must preserve it. The stack pointer is restored
    // from the saved value, whatever the callee did to it.
    asm volatile(
        "movl %%esp, 20(%%ebx)\n\t"
        "cmpl $3, 16(%%ebx)\n\t"
        "jne 1f\n\t"
        "pushl 12(%%ebx)\n"
        "1:\n\t"
        "pushl 8(%%ebx)\n\t"
        "pushl 4(%%ebx)\n\t"
        "movl $0xFFFFFFFF, %%eax\n\t"
        "call *0(%%ebx)\n\t"
        "movl %%esp, 24(%%ebx)\n\t"
        "movl %%eax, 28(%%ebx)\n\t"
        "movl 20(%%ebx), %%esp\n\t"
        :
        : "b"(&frame)
        : "eax", "ecx", "edx", "memory", "cc");
    RawCall call;
    call.eax = frame.eax;
    call.stackMovedBy = static_cast<std::int32_t>(frame.espBefore - frame.espAfter);
    return call;
}
