# Checks that clang-format would change no C++ source under src/, tests/ and
# bench/, and lists the files it would change. scripts/format.sh formats them.
# Run as a test: cmake -DTOP_DIR=<top of the repository> -P this file.
cmake_minimum_required(VERSION 3.25)

# Other versions break lines differently, so only this one can judge the tree.
set(wanted_version 14)

find_program(clang_format NAMES clang-format-${wanted_version} clang-format)
if(NOT clang_format)
    message(FATAL_ERROR "clang-format is missing: install the Debian package clang-format "
                        "(scripts/packages.txt lists it; scripts/setup.sh installs it)")
endif()
execute_process(COMMAND ${clang_format} --version OUTPUT_VARIABLE version_text)
if(NOT version_text MATCHES "version ([0-9]+)\\." OR NOT CMAKE_MATCH_1 EQUAL wanted_version)
    string(STRIP "${version_text}" version_text)
    message(FATAL_ERROR "the sources are formatted with clang-format ${wanted_version} (Debian 12); "
                        "${clang_format} is \"${version_text}\"")
endif()

set(sources)
foreach(folder src tests bench)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${TOP_DIR}
         ${TOP_DIR}/${folder}/*.h ${TOP_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
endforeach()
list(SORT sources)
list(LENGTH sources source_count)
if(source_count EQUAL 0)
    message(FATAL_ERROR "no C++ sources found below ${TOP_DIR}")
endif()

# Each place the formatter would change is one "file:line:col: error:" line.
execute_process(COMMAND ${clang_format} --dry-run --Werror --style=file ${sources}
                WORKING_DIRECTORY ${TOP_DIR}
                RESULT_VARIABLE result
                ERROR_VARIABLE report)
if(result EQUAL 0)
    message(STATUS "${source_count} sources are formatted")
    return()
endif()
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" violations "${report}")
set(files)
foreach(violation ${violations})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" file "${violation}")
    list(APPEND files ${file})
endforeach()
list(REMOVE_DUPLICATES files)
if(NOT files)
    message(FATAL_ERROR "clang-format failed:\n${report}")
endif()
list(LENGTH files file_count)
list(JOIN files "\n  " file_list)
message(FATAL_ERROR "clang-format would change ${file_count} of ${source_count} sources "
                    "(run scripts/format.sh, or clang-format -i on these):\n  ${file_list}")
