# Writes the build id, the source commit the game is built from ("-dirty" when the tree has changes), into OUT as
# the definition of app::BuildId(), touching OUT only when the id changed so that an unchanged build relinks nothing.
#   cmake -DSOURCE=<tree> -DOUT=<file.cpp> -P cmake/build_id.cmake
cmake_minimum_required(VERSION 3.25)

set(id "")
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} describe --always --dirty --abbrev=12
                    OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(id STREQUAL "")
    set(id "unknown")
endif()

set(content "// Written by cmake/build_id.cmake at build time.\n#include \"app/session.h\"\n\nstd::string_view app::BuildId() { return \"${id}\"; }\n")
set(old "")
if(EXISTS ${OUT})
    file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
    file(WRITE ${OUT} "${content}")
endif()
