/*
 * Calls a function through hand-written 32-bit x86 code to observe what it does to EAX and the
 * stack. The arguments and the measurements both travel through one frame in memory, from which
 * the result is worked out afterwards.
 */
#include "loaded_dll.h"

namespace {

// The assembly reaches these fields by the byte offsets noted beside them, so moving or resizing a
// field means changing the assembly too.
struct CallFrame {
    FARPROC function;            // 0
    const void* arguments[4];    // 4, 8, 12, 16
    std::uint32_t count;         // 20
    std::uint32_t espBefore;     // 24
    std::uint32_t espAfter;      // 28
    std::uint32_t eax;           // 32
};

} // namespace

RawCall CallRaw(FARPROC function, const std::vector<const void*>& arguments)
{
    CallFrame frame = {function, {}, static_cast<std::uint32_t>(arguments.size()), 0, 0, 0};
    for (std::size_t i = 0; i < arguments.size() && i < 4; ++i) {
        frame.arguments[i] = arguments[i];
    }
    // EBX holds the frame: the callee must preserve it. The stack pointer is restored
    // from the saved value, whatever the callee did to it.
    asm volatile(
        "movl %%esp, 24(%%ebx)\n\t"
        "cmpl $4, 20(%%ebx)\n\t"
        "jb 1f\n\t"
        "pushl 16(%%ebx)\n"
        "1:\n\t"
        "cmpl $3, 20(%%ebx)\n\t"
        "jb 2f\n\t"
        "pushl 12(%%ebx)\n"
        "2:\n\t"
        "cmpl $2, 20(%%ebx)\n\t"
        "jb 3f\n\t"
        "pushl 8(%%ebx)\n"
        "3:\n\t"
        "cmpl $1, 20(%%ebx)\n\t"
        "jb 4f\n\t"
        "pushl 4(%%ebx)\n"
        "4:\n\t"
        "movl $0xFFFFFFFF, %%eax\n\t"
        "call *0(%%ebx)\n\t"
        "movl %%esp, 28(%%ebx)\n\t"
        "movl %%eax, 32(%%ebx)\n\t"
        "movl 24(%%ebx), %%esp\n\t"
        :
        : "b"(&frame)
        : "eax", "ecx", "edx", "memory", "cc");
    RawCall call;
    call.eax = frame.eax;
    // The stack grows downwards, so arguments still on it count as positive: two arguments give 8
    // if the callee leaves them and 0 if it pops them.
    call.stackMovedBy = static_cast<std::int32_t>(frame.espBefore - frame.espAfter);
    return call;
}
