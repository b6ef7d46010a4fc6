// What the DLL defines itself of the C++ run-time, so that the run-time's own definitions,
// and what they pull in, stay out of the link. Every installer ships this DLL to every
// customer, and these parts of libstdc++ cost far more than they give a DLL whose every
// boundary catches everything:
// - The verbose terminate handler prints the type of the exception that ended the program
//   through the run-time's demangler (some 46 KB) for a message that a DLL inside an
//   installer cannot show anyone. Here it aborts, as the run-time's does after printing.
// - The standard containers report their errors (a length past max_size, a position past
//   the end) through the __throw_* functions, whose definitions build std::logic_error
//   and friends with the run-time's reference-counted strings and take the whole explicit
//   instantiation of std::string with them (some 85 KB). Here each of them throws
//   std::bad_alloc, which the DLL's boundaries treat exactly as they treat any exception:
//   the call fails cleanly. So does an empty std::function called, whose own error
//   brings its class with it.
// The size test (tests/windows/check_dll_size.cmake) shows at once when a change of the
// toolchain brings the run-time's definitions back.
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler();
void __verbose_terminate_handler()
{
    std::abort();
}
} // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc()
{
    throw bad_alloc();
}
void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
}
void __throw_length_error(const char*)
{
    throw bad_alloc();
}
void __throw_logic_error(const char*)
{
    throw bad_alloc();
}
void __throw_out_of_range_fmt(const char*, ...)
{
    throw bad_alloc();
}
void __throw_bad_function_call()
{
    throw bad_alloc();
}
} // namespace std
