# tv_add_qt_test(<source> LIBS <libs...>)
# Builds one QtTest file as its own executable, named after the file, and
# registers it with ctest. Tests run on Qt's offscreen platform.
function(tv_add_qt_test source)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    # Named after its folder below tests/, so tests/export/widgets/tst_x.cpp is export_widgets_tst_x.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" prefix ${folder})
    set(target ${prefix}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    tv_apply_build_policy(${target})
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TINTOVERA_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures"
        TIMEOUT 600)
endfunction()
