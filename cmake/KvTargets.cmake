# Helpers shared by every folder: one library per source folder, one test
# executable per test folder. Sources are collected by glob so that adding a
# file does not mean editing a list.
#
# Layers: a library sees only its own folder and the folders of the libraries
# it depends on. Each target gets an include root of its own under
# <build>/layers/<target>/ that holds <folder> (a link to the source folder,
# less any sub-folder that is a library of its own: one with a CMakeLists.txt
# of its own); dependencies pass their
# roots on, so "#include "engine/x.h"" works in every library above the engine
# and fails to compile below it. tests/layers proves both: probes that an
# upward include does not compile, and that each library declares exactly the
# libraries its code includes.

set(KV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# kv_layer_root(<target> <folder relative to the project> <out> [HIDE <sub-folders...>])
# -> include root. The root holds <folder> as one link to the source folder;
# with HIDE (sub-folders that are libraries of their own, such as cloud/forms
# below cloud) it holds instead a folder of links to everything else in it,
# so that those sub-folders' headers are reachable only through their own
# targets.
function(kv_layer_root target folder out)
    cmake_parse_arguments(ARG "" "" "HIDE" ${ARGN})
    set(root "${PROJECT_BINARY_DIR}/layers/${target}")
    set(source "${PROJECT_SOURCE_DIR}/${folder}")
    set(view "${root}/${folder}")
    get_filename_component(parent "${view}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    set(${out} "${root}" PARENT_SCOPE)

    if(NOT ARG_HIDE)
        if(IS_DIRECTORY "${view}" AND NOT IS_SYMLINK "${view}")
            kv_clear_links("${view}")
        endif()
        if(NOT EXISTS "${view}")
            file(CREATE_LINK "${source}" "${view}" SYMBOLIC)
        endif()
        return()
    endif()
    if(IS_SYMLINK "${view}")
        file(REMOVE "${view}")
    endif()
    file(MAKE_DIRECTORY "${view}")
    # Globbed again at every build, so that a new file gets its link.
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
    list(REMOVE_ITEM entries ${ARG_HIDE})
    file(GLOB present LIST_DIRECTORIES true RELATIVE "${view}" "${view}/*")
    foreach(entry IN LISTS present)
        if(NOT entry IN_LIST entries AND IS_SYMLINK "${view}/${entry}")
            file(REMOVE "${view}/${entry}")
        endif()
    endforeach()
    foreach(entry IN LISTS entries)
        if(NOT IS_SYMLINK "${view}/${entry}")
            file(CREATE_LINK "${source}/${entry}" "${view}/${entry}" SYMBOLIC)
        endif()
    endforeach()
endfunction()

# Removes a folder of links made by kv_layer_root, never what they point at.
function(kv_clear_links view)
    file(GLOB links LIST_DIRECTORIES true "${view}/*")
    foreach(link IN LISTS links)
        if(IS_SYMLINK "${link}")
            file(REMOVE "${link}")
        endif()
    endforeach()
    file(GLOB left LIST_DIRECTORIES true "${view}/*")
    if(NOT left)
        file(REMOVE_RECURSE "${view}")
    endif()
endfunction()

# kv_library(<target> DEPS <targets...> [SUBDIRS <dirs...>])
# Builds every .cpp of the calling folder (and of the given sub-folders).
function(kv_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
    set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(sub IN LISTS ARG_SUBDIRS)
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp")
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    # A sub-folder with a CMakeLists.txt of its own is a library of its own.
    file(GLOB nested CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    list(TRANSFORM nested REPLACE "/CMakeLists.txt$" "")
    kv_layer_root(${target} "${folder}" root HIDE ${nested})
    # The folders whose files are this library's: tests/layers checks that
    # what they include is what the library declares.
    set(folders "${folder}")
    foreach(sub IN LISTS ARG_SUBDIRS)
        list(APPEND folders "${folder}/${sub}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KV_LIBRARIES ${target})
    set_property(GLOBAL PROPERTY KV_LIBRARY_FOLDERS_${target} "${folders}")
    if(NOT sources)
        # A folder that has only headers so far.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${root}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${root}")
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# kv_program(<target> SOURCES <files...> DEPS <targets...>)
# A program (tool, benchmark, fuzz target) that sees its own folder and its
# dependencies' layers.
function(kv_program target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    kv_layer_root(${target} "${folder}" root)
    add_executable(${target} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE "${root}")
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# kv_test(<target> DEPS <targets...> [FIXTURES <ctest fixtures...>] [LABELS <labels...>])
# Builds every .cpp of the calling test folder into one GoogleTest executable.
# Tests see the layers they depend on and the whole tests/ tree (support code
# and fixtures). FIXTURES names CTest fixtures (such as the cloud stand-in,
# "cloudsim") that must run before the tests.
function(kv_test target)
    cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    # A sub-folder with its own CMakeLists.txt is a test executable of its own.
    file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    foreach(list_file IN LISTS nested)
        get_filename_component(folder "${list_file}" DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${folder}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    kv_layer_root(kv_tests "tests" root)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${root}")
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/gtest_qt.h")
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_FIXTURES)
        list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
        target_compile_definitions(${target} PRIVATE KV_CLOUDSIM_STATE="${KV_CLOUDSIM_STATE}")
    endif()
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
