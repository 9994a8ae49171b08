# Checks the folder rules of the source tree: the files directly in a folder
# belong to one library; no tv_core source includes a header from a folder
# that feeds tv_ui (a widgets/ folder or a widgets-only subsystem); and every
# folder includes only from itself and from folders of a lower layer.
# Run as a test: cmake -DSOURCE_DIR=... -DCORE_LIST=... -DUI_LIST=... -P this file.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${CORE_LIST} core_sources)
file(STRINGS ${UI_LIST} ui_sources)

function(source_folders out)
    set(folders)
    foreach(source ${ARGN})
        if(IS_ABSOLUTE ${source} AND source MATCHES "^${SOURCE_DIR}/")
            file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
            get_filename_component(folder ${relative} DIRECTORY)
            list(APPEND folders ${folder})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

source_folders(core_folders ${core_sources})
source_folders(ui_folders ${ui_sources})

set(failures)
foreach(folder ${core_folders})
    if(folder IN_LIST ui_folders)
        list(APPEND failures "src/${folder} holds files of both tv_core and tv_ui; move the widget code to src/${folder}/widgets/")
    endif()
endforeach()

foreach(source ${core_sources})
    if(NOT source MATCHES "^${SOURCE_DIR}/" OR NOT EXISTS ${source})
        continue()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header ${line})
        get_filename_component(header_folder ${header} DIRECTORY)
        if(header MATCHES "(^|/)widgets/" OR (header_folder AND header_folder IN_LIST ui_folders))
            file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
            list(APPEND failures "src/${relative} (tv_core) includes the widget header ${header}")
        endif()
    endforeach()
endforeach()

# The layers, top first. A folder includes from its own folder and from the
# layers below its own, never from a folder of its own layer or above it.
set(layers
    "app cli uninstall"
    "docview"
    "catalog export/widgets server/widgets"
    "export server"
    "model/import"
    "model"
    "settings"
    "support/widgets"
    "support"
    "platform")
set(rank 0)
foreach(layer ${layers})
    string(REPLACE " " ";" layer_folders "${layer}")
    foreach(folder ${layer_folders})
        set(layer_of_${folder} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE all_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(relative ${all_sources})
    get_filename_component(folder ${relative} DIRECTORY)
    if(NOT DEFINED layer_of_${folder})
        list(APPEND failures "src/${folder} has no place in the layer table of cmake/CheckLibraryFolders.cmake")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${relative} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header ${line})
        get_filename_component(header_folder ${header} DIRECTORY)
        if(NOT header_folder OR header_folder STREQUAL folder OR NOT EXISTS ${SOURCE_DIR}/${header})
            continue()
        endif()
        if(NOT DEFINED layer_of_${header_folder})
            list(APPEND failures "src/${relative} includes ${header} from a folder without a layer")
        elseif(NOT layer_of_${header_folder} GREATER layer_of_${folder})
            list(APPEND failures "src/${relative} includes ${header}: src/${header_folder} is not below src/${folder}")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Library folder rule broken:\n  ${text}")
endif()
list(LENGTH core_sources core_count)
list(LENGTH all_sources all_count)
message(STATUS "Library folders: ${core_count} tv_core sources and the includes of ${all_count} sources checked")
