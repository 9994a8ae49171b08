# Steps of `cmake --install` (included by the install script, see
# TintoveraInstall.cmake). Under DESTDIR (a package being built) no log is
# written and no database updated: the package manager does both.

# Folders of the prefix and above it that do not exist yet, parents first:
# the folders this installation creates.
function(tv_install_begin dirs)
    set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(created)
    foreach(dir IN LISTS dirs)
        set(path "${prefix}/${dir}")
        set(chain)
        while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
            list(PREPEND chain "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
        list(APPEND created ${chain})
    endforeach()
    list(REMOVE_DUPLICATES created)
    set(TV_CREATED_DIRS "${created}" PARENT_SCOPE)
endfunction()

# One argument of a desktop entry's Exec key: double-quoted, with the
# characters the entry format reserves escaped, then escaped once more as
# the key's string value.
function(tv_exec_argument out text)
    string(REPLACE "\\" "\\\\" quoted "${text}")
    foreach(special "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
    endforeach()
    string(REPLACE "%" "%%" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# Everything below a folder, files and folders, as full paths.
function(tv_tree out dir)
    set(entries)
    if(IS_DIRECTORY "${dir}")
        file(GLOB_RECURSE entries LIST_DIRECTORIES true "${dir}/*")
    endif()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

function(tv_install_finish desktop_in program desktop mime_dir applications_dir log)
    set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

    # The desktop entry names the program by its full path, so it works
    # from any prefix, and marks starts from the menu for the program.
    tv_exec_argument(program_argument "${CMAKE_INSTALL_PREFIX}/${program}")
    set(TV_EXEC "env TINTOVERA_DESKTOP_START=1 ${program_argument}")
    string(REPLACE "\\" "\\\\" TV_TRY_EXEC "${CMAKE_INSTALL_PREFIX}/${program}")
    configure_file("${desktop_in}" "${prefix}/${desktop}" @ONLY)
    message(STATUS "Installing: ${prefix}/${desktop}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/${desktop}")

    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
        return()
    endif()

    # The databases' own files that an update adds belong to this
    # installation as well; those that were there are only refreshed.
    tv_tree(before_mime "${prefix}/${mime_dir}")
    tv_tree(before_applications "${prefix}/${applications_dir}")
    find_program(TV_UPDATE_MIME update-mime-database)
    find_program(TV_UPDATE_DESKTOP update-desktop-database)
    if(TV_UPDATE_MIME)
        execute_process(COMMAND "${TV_UPDATE_MIME}" "${prefix}/${mime_dir}")
    endif()
    if(TV_UPDATE_DESKTOP)
        execute_process(COMMAND "${TV_UPDATE_DESKTOP}" "${prefix}/${applications_dir}")
    endif()
    tv_tree(after_mime "${prefix}/${mime_dir}")
    tv_tree(after_applications "${prefix}/${applications_dir}")
    set(added ${after_mime} ${after_applications})
    list(REMOVE_ITEM added ${before_mime} ${before_applications})
    list(SORT added)

    set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${prefix}/${log}")
    list(REMOVE_ITEM files "${prefix}/${desktop}")
    set(directories ${TV_CREATED_DIRS})
    foreach(path IN LISTS added)
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            list(APPEND directories "${path}")
        else()
            list(APPEND files "${path}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)

    set(text "ProjectName=Tintovera\ninstalldir=${prefix}\n[files]\n")
    foreach(path IN LISTS files)
        string(APPEND text "${path}\n")
    endforeach()
    string(APPEND text "[shortcuts]\n${prefix}/${desktop}\n[directories]\n")
    foreach(path IN LISTS directories)
        string(APPEND text "${path}\n")
    endforeach()
    file(WRITE "${prefix}/${log}" "${text}")
    message(STATUS "Installing: ${prefix}/${log}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/${log}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
