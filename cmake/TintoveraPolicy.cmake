# Build policy applied to every target of the project: warnings everywhere,
# warnings as errors when the CI variable is set, optional sanitizers.
option(TINTOVERA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
    set(TINTOVERA_WERROR_DEFAULT ON)
else()
    set(TINTOVERA_WERROR_DEFAULT OFF)
endif()
option(TINTOVERA_WERROR "Treat warnings as errors" ${TINTOVERA_WERROR_DEFAULT})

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
endfunction()
