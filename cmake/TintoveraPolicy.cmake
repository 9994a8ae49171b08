# Build policy applied to every target of the project: warnings everywhere,
# warnings as errors when the CI variable is set, optional sanitizers.
option(TINTOVERA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
    set(TINTOVERA_WERROR_DEFAULT ON)
else()
    set(TINTOVERA_WERROR_DEFAULT OFF)
endif()
option(TINTOVERA_WERROR "Treat warnings as errors" ${TINTOVERA_WERROR_DEFAULT})
option(TINTOVERA_FUZZ "Instrument for libFuzzer (clang), with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(tv_apply_build_policy target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
    if(TINTOVERA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TINTOVERA_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(TINTOVERA_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
            -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# tv_keep_float_rounding(<target> <sources...>)
# GCC 12 (x86-64, -O2) drops a double -> float -> double round trip when its
# SLP vectorizer takes the x and y of a point together: the point is copied
# as it was, and the float rounding that paths and files depend on is lost.
# The sources that round points to float are built without that vectorizer.
function(tv_keep_float_rounding target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
                                    PROPERTIES COMPILE_OPTIONS -fno-tree-slp-vectorize)
    endif()
endfunction()
