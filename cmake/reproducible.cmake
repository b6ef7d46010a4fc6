# Reproducible builds: the same commit gives the same bytes, in whatever folder and at
# whatever time it is built.
#
# IH_SOURCE_DATE_EPOCH is the one time that goes into the binaries. It is SOURCE_DATE_EPOCH
# from the environment when that is set, else the date of the commit the source tree is
# checked out at, else (a tree without git, such as an unpacked source archive) the time
# of this project's CMakeLists.txt, which an archive made by git carries as the commit date.
#
# GNU ld for PE writes the time of linking into the PE header and into the export
# directory unless SOURCE_DATE_EPOCH is set, so every link of the Windows tree runs with it
# set. ld computes the PE check sum itself. The source and build folders are mapped away
# from __FILE__ and from debug information, so that no build path ends up in a binary.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(IH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    set(ih_epoch_origin "the environment's SOURCE_DATE_EPOCH")
else()
    set(IH_SOURCE_DATE_EPOCH "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only a repository whose top is this source tree counts: a tree unpacked inside
        # some other repository must not take that repository's date.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE ih_git_top OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE ih_git_status ERROR_QUIET)
        if(ih_git_status EQUAL 0)
            file(REAL_PATH "${ih_git_top}" ih_git_top)
            file(REAL_PATH "${CMAKE_SOURCE_DIR}" ih_source_real)
        endif()
        if(ih_git_status EQUAL 0 AND ih_git_top STREQUAL ih_source_real)
            execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                            OUTPUT_VARIABLE IH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                            ERROR_QUIET)
            set(ih_epoch_origin "the date of the commit checked out")
        endif()
    endif()
    if(IH_SOURCE_DATE_EPOCH STREQUAL "")
        file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt IH_SOURCE_DATE_EPOCH "%s" UTC)
        set(ih_epoch_origin "the time of CMakeLists.txt (no git repository)")
    endif()
endif()
if(NOT IH_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not '${IH_SOURCE_DATE_EPOCH}'")
endif()
message(STATUS "Time stamp of the binaries: ${IH_SOURCE_DATE_EPOCH}, ${ih_epoch_origin}")

if(WIN32 AND NOT MSVC)
    set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${IH_SOURCE_DATE_EPOCH})
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${IH_SOURCE_DATE_EPOCH})
endif()

if(NOT MSVC)
    # A build folder inside the source tree is matched by its own, later map. Debug builds
    # keep their paths in debug information, so that a debugger finds the sources.
    set(ih_c_cxx $<COMPILE_LANGUAGE:C,CXX>)
    set(ih_not_debug $<NOT:$<CONFIG:Debug>>)
    add_compile_options(
        $<${ih_c_cxx}:-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=>
        $<${ih_c_cxx}:-fmacro-prefix-map=${CMAKE_BINARY_DIR}/=build/>
        $<$<AND:${ih_c_cxx},${ih_not_debug}>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>
        $<$<AND:${ih_c_cxx},${ih_not_debug}>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/>)
endif()
