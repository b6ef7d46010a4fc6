// The DLL's own verbose terminate handler. libstdc++'s one prints the type of the exception
// that ended the program, through its demangler: some 46 KB of code that every customer
// would download for a message that a DLL inside an installer cannot show anyone. Defining
// the handler here keeps the library's definition, and so the demangler, out of the link.
// Nothing escapes the DLL's exports, dialog procedure or threads, so terminate should never
// run; if it does, it aborts, as the library's handler does after printing.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler()
{
    std::abort();
}
} // namespace __gnu_cxx
