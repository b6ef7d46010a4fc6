# pack.exe under Wine: a round trip through create, list and extract with a backslash
# subdirectory name, and a read-only pack refused (Wine as root would open it for writing);
# then names beyond ASCII in a code page, and the ones refused.
# Run by ctest in the Windows tree: cmake -DWINE_RUN=... -DPACK=... -DWORK=... -P this file.

# Wine takes the Linux locale for the programs' ANSI code page and for the conversion of
# their command lines and file names: this one gives code page 1252 and UTF-8.
set(ENV{LC_ALL} C.UTF-8)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src/sub" "${WORK}/out/sub")
file(WRITE "${WORK}/src/readme.txt" "Hello world\n")
file(WRITE "${WORK}/src/sub/inner.txt" "inner")

function(run_pack expected_rc)
    execute_process(COMMAND "${WINE_RUN}" "${PACK}" ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "pack.exe ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
    endif()
    set(last_out "${out}" PARENT_SCOPE)
    set(last_err "${err}" PARENT_SCOPE)
endfunction()

# The standard output of one run as hexadecimal digits: names in code page 1252 are no UTF-8.
function(run_pack_hex_output expected_rc)
    execute_process(COMMAND "${WINE_RUN}" "${PACK}" ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_FILE "${WORK}/output.bin" ERROR_VARIABLE err)
    if(NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "pack.exe ${ARGN}: exit ${rc}, expected ${expected_rc}\n${err}")
    endif()
    file(READ "${WORK}/output.bin" hex HEX)
    set(last_hex "${hex}" PARENT_SCOPE)
endfunction()

function(expect_in text part what)
    string(FIND "${text}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what}: \"${part}\" not found in:\n${text}")
    endif()
endfunction()

run_pack(0 create "Z:${WORK}/a.pak" -C "Z:${WORK}/src" readme.txt "sub\\inner.txt")
run_pack(0 list "Z:${WORK}/a.pak")
if(NOT last_out MATCHES "sub\\\\inner.txt")
    message(FATAL_ERROR "pack.exe list does not show the member as stored:\n${last_out}")
endif()
run_pack(0 extract "Z:${WORK}/a.pak" "Z:${WORK}/out\\")
foreach(member readme.txt sub/inner.txt)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/src/${member}" "${WORK}/out/${member}"
                    RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "${member} did not come back byte for byte")
    endif()
endforeach()

file(CHMOD "${WORK}/a.pak" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
run_pack(1 extract "Z:${WORK}/a.pak" "Z:${WORK}/out\\")

# Names beyond ASCII reach pack.exe in the ANSI code page (1252 here). "€" is 0x80 there:
# read as Latin-1 it would be no such file. Stored in 1252, listed in it (the output is not
# a console, so its encoding is the ANSI code page), extracted under their own names.
file(MAKE_DIRECTORY "${WORK}/cp/src" "${WORK}/cp/out")
file(WRITE "${WORK}/cp/src/€uro.txt" "euro")
file(WRITE "${WORK}/cp/src/señor.txt" "senor")
file(WRITE "${WORK}/cp/src/l.txt" "not the file named")
run_pack(1 create "Z:${WORK}/cp/refused.pak" -C "Z:${WORK}/cp/src" "señor.txt")
expect_in("${last_err}" "say which with --code-page N" "a name beyond ASCII without --code-page")
run_pack(1 create "Z:${WORK}/cp/refused.pak" -C "Z:${WORK}/cp/src" --code-page 1250 "señor.txt")
expect_in("${last_err}" "code page 1250 cannot hold the name exactly" "ñ in code page 1250")
# "ł" is not in code page 1252: Windows would pass "l.txt" in its place.
run_pack(1 create "Z:${WORK}/cp/refused.pak" -C "Z:${WORK}/cp/src" --code-page 1250 "ł.txt")
expect_in("${last_err}" "the command line holds a character that the ANSI code page cannot hold"
          "a name the ANSI code page cannot hold")
if(EXISTS "${WORK}/cp/refused.pak")
    message(FATAL_ERROR "a refused create wrote a pack")
endif()

run_pack(0 create "Z:${WORK}/cp/b.pak" -C "Z:${WORK}/cp/src" --code-page 1252 "€uro.txt" "señor.txt")
file(READ "${WORK}/cp/b.pak" pack_hex HEX)
expect_in("${pack_hex}" "8075726f2e74787420" "the name €uro.txt stored in code page 1252")
expect_in("${pack_hex}" "7365f16f722e74787420" "the name señor.txt stored in code page 1252")
run_pack_hex_output(0 list --code-page 1252 "Z:${WORK}/cp/b.pak")
expect_in("${last_hex}" "20208075726f2e7478740d0a" "pack list --code-page 1252 of €uro.txt")
expect_in("${last_hex}" "20207365f16f722e7478740d0a" "pack list --code-page 1252 of señor.txt")
# Read in 1250, 0xF1 is "ń", which the output's code page cannot show.
run_pack(0 list --code-page 1250 "Z:${WORK}/cp/b.pak")
expect_in("${last_out}" "  se\\u0144or.txt" "pack list --code-page 1250 of a name stored in 1252")
run_pack(0 list "Z:${WORK}/cp/b.pak")
expect_in("${last_out}" "  \\x80uro.txt" "pack list without a code page")
run_pack(0 extract "Z:${WORK}/cp/b.pak" "Z:${WORK}/cp/out\\")
foreach(member €uro.txt señor.txt)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/cp/src/${member}" "${WORK}/cp/out/${member}"
                    RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "${member} did not come back under its own name")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

