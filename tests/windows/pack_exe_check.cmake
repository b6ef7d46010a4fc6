# pack.exe under Wine: a round trip through create, list and extract with a backslash
# subdirectory name, and a read-only pack refused (Wine as root would open it for writing).
# Run by ctest in the Windows tree: cmake -DWINE_RUN=... -DPACK=... -DWORK=... -P this file.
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
file(REMOVE_RECURSE "${WORK}")
