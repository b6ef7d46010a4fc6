# Fails unless every DLL that the given DLL imports is one that Windows itself provides.
# Usage: cmake -DOBJDUMP=... -DDLL=... -P check_imports.cmake
cmake_policy(SET CMP0057 NEW)
# wintrust and crypt32: the Authenticode check of /authenticode and its signer's subject.
set(allowed kernel32.dll user32.dll gdi32.dll comctl32.dll wininet.dll ws2_32.dll msvcrt.dll bcrypt.dll
            advapi32.dll shell32.dll ole32.dll winhttp.dll credui.dll wintrust.dll crypt32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
    message(FATAL_ERROR "no imports found in ${DLL}")
endif()
set(bad "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" lower)
    message(STATUS "imports ${name}")
    if(NOT lower IN_LIST allowed)
        list(APPEND bad ${name})
    endif()
endforeach()
if(bad)
    message(FATAL_ERROR "${DLL} imports DLLs that are not part of Windows: ${bad}")
endif()
