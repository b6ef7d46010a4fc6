# Fails when the DLL (or another shipped binary, pack.exe) is larger than its budget. Every installer ships the DLL to every
# customer, so a dependency that drags a library in (std::filesystem, iostreams, locales
# cost about 900 KB) must be seen at once, not found later.
# Usage: cmake -DDLL=... -DBUDGET=bytes -P check_dll_size.cmake
file(SIZE "${DLL}" size)
message(STATUS "${DLL}: ${size} bytes, budget ${BUDGET}")
if(size GREATER BUDGET)
    message(FATAL_ERROR "${DLL} is ${size} bytes, over its budget of ${BUDGET} bytes")
endif()
