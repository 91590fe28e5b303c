# The web build (emscripten): the same third-party targets the native build finds, made from what
# scripts/web_deps.sh left under build/web-deps and from Debian's header-only packages, so that src/ needs no
# CMake of its own for the web.

enable_language(C)
set(GAME_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "What scripts/web_deps.sh built")
if(NOT EXISTS "${GAME_WEB_DEPS}/sdl2/install/lib/libSDL2.a" OR NOT EXISTS "${GAME_WEB_DEPS}/sqlite/sqlite3.c")
    message(FATAL_ERROR "${GAME_WEB_DEPS} lacks SDL2 or SQLite for the web: run scripts/web_deps.sh")
endif()

# Exceptions are off by default in emscripten; the scene reader and the command line report errors through them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Debian's emscripten finds its node modules (for the optimising link steps) only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The header-only libraries come from the same Debian packages as the native build's, through a folder of links:
# adding /usr/include itself would put the host's C library before emscripten's.
set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(dir glm nlohmann fmt CLI stb)
    if(NOT EXISTS "/usr/include/${dir}")
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/web_deps.sh")
    endif()
    file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json fmt::fmt CLI11::CLI11 PkgConfig::STB PkgConfig::EPOXY)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
endforeach()
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
# Like Debian's stb.pc, which puts the stb folder itself on the include path.
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include};${web_include}/stb")

# Debian's stb implementations are native objects; ours compile them for the web.
add_library(web_stb STATIC "${PROJECT_SOURCE_DIR}/web/stb.c")
target_include_directories(web_stb SYSTEM PRIVATE "${web_include}")
target_compile_options(web_stb PRIVATE -w)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES web_stb)

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${GAME_WEB_DEPS}/sdl2/install/lib/libSDL2.a"
                                            INTERFACE_INCLUDE_DIRECTORIES "${GAME_WEB_DEPS}/sdl2/install/include")

# SQLite runs single-threaded in the page. Its init hook is the store's web persistence (store/web_sync_web.cpp),
# which learns of every commit without the store's own code knowing about the browser.
add_library(web_sqlite STATIC "${GAME_WEB_DEPS}/sqlite/sqlite3.c")
target_include_directories(web_sqlite SYSTEM PUBLIC "${GAME_WEB_DEPS}/sqlite")
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                                              SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_EXTRA_INIT=PlatformStoreWebInit)
target_compile_options(web_sqlite PRIVATE -w -O2)
add_library(SQLite::SQLite3 ALIAS web_sqlite)

# The page's files: the game's script, wasm and data package beside the page itself, in one folder to serve.
function(game_web_site target)
    set(site "${CMAKE_BINARY_DIR}/site")
    set(fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
    # SHELL: keeps each flag with its file: CMake drops repeated flags otherwise.
    set(preload "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets")
    foreach(font ${fonts})
        list(APPEND preload "SHELL:--preload-file ${font}@${font}")
    endforeach()
    # SDL's audio calls these page functions; through a file, because no quoting carries a '$' to emcc intact.
    file(WRITE "${CMAKE_BINARY_DIR}/web-library-functions.txt" "[\"$autoResumeAudioContext\", \"$dynCall\"]")
    file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${site}" SUFFIX ".js"
                          LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/pre.js;${assets};${fonts}")
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
        -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
        "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
        "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-functions.txt"
        "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js" ${preload})
    # The loop never returns to main: emscripten leaves main's frame by a JS throw, and a frame compiled to catch
    # C++ exceptions would free its stack on the way out, taking the world that Run keeps there with it. main
    # catches nothing, so it is compiled without catching and the stack below it stays as it is.
    set_source_files_properties("${PROJECT_SOURCE_DIR}/src/app/main.cpp" TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS -fno-exceptions)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/index.html" "${site}/index.html")
endfunction()
