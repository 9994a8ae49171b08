# Checks that tv_core neither asks the user nor delivers events: no tv_core
# source names the prompter (the user's questions, messages and progress
# windows belong to the widgets) or anything that delivers waiting events
# (work that needs the window alive runs on a worker instead).
# Run as a test: cmake -DSOURCE_DIR=... -DCORE_LIST=... -P this file.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${CORE_LIST} core_sources)

set(forbidden
    "AppPrompter" "IPrompter" "CPrompterScope"
    "support/Prompter\\.h"
    "processEvents" "sendPostedEvents" "PumpWaitingMessages" "CStepPump"
    "support/MessagePump\\.h" "model/StepPump\\.h")
list(JOIN forbidden "|" pattern)

set(failures)
set(nChecked 0)
foreach(source ${core_sources})
    if(NOT source MATCHES "^${SOURCE_DIR}/" OR NOT EXISTS ${source})
        continue()
    endif()
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
    math(EXPR nChecked "${nChecked} + 1")
    file(STRINGS ${source} hits REGEX "${pattern}")
    # A line with a semicolon comes in pieces: each piece with a name counts.
    foreach(piece ${hits})
        string(REGEX MATCH "${pattern}" name "${piece}")
        if(name)
            list(APPEND failures "src/${relative} (tv_core) uses ${name}")
        endif()
    endforeach()
endforeach()

# A list that names no source would pass anything.
if(nChecked EQUAL 0)
    message(FATAL_ERROR "No tv_core source found in ${CORE_LIST}")
endif()
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "tv_core must not ask the user nor deliver events:\n${text}")
endif()
message(STATUS "${nChecked} tv_core sources ask nothing and deliver no events")
