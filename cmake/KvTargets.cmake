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

# The cold build's cost is mostly the same system headers parsed again in
# every file: each kind of target (library without a user interface,
# library with one, test program) shares one precompiled header of them
# (only third-party headers: a project header there would leak past the
# layers), and the files of a library compile in batches.
# One CTest test per test program rather than per test case: the sanitizer
# build's programs take longer to start than most of their tests to run.
option(KV_TEST_WHOLE_PROGRAMS "Run each test program once, all its tests in one process" OFF)
option(KV_UNITY_BUILD "Compile the sources of a folder in batches" ON)
set(KV_UNITY_BATCH 8 CACHE STRING "Sources per batch of a batched build")
set(KV_PCH_CORE
    <algorithm> <atomic> <cmath> <cstdint> <cstring> <deque> <functional> <limits> <memory> <mutex>
    <optional> <string> <unordered_map> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QRegularExpression> <QString>
    <QStringList> <nlohmann/json.hpp>)
set(KV_PCH_GUI ${KV_PCH_CORE} <QApplication> <QGuiApplication> <QImage> <QPainter> <QWidget>)
# Test programs compile file by file (their helpers share names), and not
# every one of them links the user interface.
set(KV_PCH_TEST ${KV_PCH_CORE} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>
    "${PROJECT_SOURCE_DIR}/tests/support/gtest_qt.h")
# Test programs are mostly templates (GoogleTest, the standard library,
# JSON) that the optimiser spends its time on, while what they test is
# compiled at full optimisation in the libraries, and their failures name
# file and line by themselves:
# - in the optimised build they compile at -O1 without debug information,
#   which costs about half of -O2 -g and runs as fast;
# - in the sanitizer build (unoptimised throughout: the sanitizers' checks
#   make -O1 cost the build about a third more, and its tests run in a few
#   minutes either way) the libraries carry both sanitizers, and the
#   test sources AddressSanitizer alone: that halves their
#   compile time, and UndefinedBehaviorSanitizer's checks and data in test
#   code made every test program's start (one per test) the longest part of
#   its run.
set(KV_TEST_OPTIMIZE
    $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g0>
    $<$<CONFIG:Debug>:-O0> $<$<CONFIG:Debug>:-fno-sanitize=undefined,float-cast-overflow>
    # A test file's fixture lives in its own anonymous namespace; compiled in
    # a batch, GCC takes the file for a header and warns at every TEST_F.
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    # ccache sees through the header only with this.
    add_compile_options(-fpch-preprocess)
endif()

# The target that builds the precompiled header of a kind (core, gui, test)
# for the others to reuse, made at first use. It is compiled exactly as
# the targets of its kind are, or GCC would not use its header.
function(kv_pch_host kind out)
    set(host kv_pch_${kind})
    set(${out} ${host} PARENT_SCOPE)
    if(TARGET ${host} OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    set(source "${PROJECT_BINARY_DIR}/pch/${kind}.cpp")
    if(kind STREQUAL "test")
        file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
        add_executable(${host} "${source}")
        target_link_libraries(${host} PRIVATE Qt6::Core nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
        target_precompile_headers(${host} PRIVATE ${KV_PCH_TEST})
        target_compile_options(${host} PRIVATE ${KV_TEST_OPTIMIZE})
    else()
        file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled header's own file.\n")
        add_library(${host} STATIC "${source}")
        target_link_libraries(${host} PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
        if(kind STREQUAL "gui")
            target_link_libraries(${host} PRIVATE Qt6::Gui Qt6::Widgets)
            target_precompile_headers(${host} PRIVATE ${KV_PCH_GUI})
        else()
            target_precompile_headers(${host} PRIVATE ${KV_PCH_CORE})
        endif()
    endif()
    target_compile_options(${host} PRIVATE ${KV_WARNINGS})
endfunction()

# kv_use_pch(<target> <kind>)
function(kv_use_pch target kind)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    kv_pch_host(${kind} host)
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# The kind of precompiled header of a library with these dependencies: gui
# when one of them shows something.
function(kv_library_kind deps out)
    get_property(gui GLOBAL PROPERTY KV_GUI_TARGETS)
    set(kind core)
    foreach(dep IN LISTS deps)
        if(dep MATCHES "^Qt6::(Gui|Widgets)$" OR dep IN_LIST gui)
            set(kind gui)
        endif()
    endforeach()
    set(${out} ${kind} PARENT_SCOPE)
endfunction()

# kv_unity_sources(<target> <out> <sources...>) -> the sources to compile:
# batches of KV_UNITY_BATCH files that include them, or the files
# themselves. A batch includes its files by a path relative to itself, so
# that a checkout in another folder writes the same batches and hits the
# compiler cache. A file with the source property SKIP_UNITY_BUILD_INCLUSION
# compiles alone.
function(kv_unity_sources target out)
    set(sources ${ARGN})
    list(LENGTH sources count)
    if(NOT KV_UNITY_BUILD OR count LESS 2)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
    set(result "")
    set(batch "")
    set(index 0)
    set(in_batch 0)
    set(written "")
    list(SORT sources)
    list(APPEND sources "")  # flushes the last batch
    foreach(src IN LISTS sources)
        if(src)
            get_source_file_property(skip "${src}" SKIP_UNITY_BUILD_INCLUSION)
            if(skip)
                list(APPEND result "${src}")
                continue()
            endif()
            file(RELATIVE_PATH rel "${dir}" "${src}")
            string(APPEND batch "#include \"${rel}\"\n")
            math(EXPR in_batch "${in_batch} + 1")
        endif()
        if(batch AND (NOT src OR in_batch EQUAL KV_UNITY_BATCH))
            set(file "${dir}/batch_${index}.cpp")
            file(CONFIGURE OUTPUT "${file}" CONTENT "${batch}")
            list(APPEND result "${file}")
            list(APPEND written "batch_${index}.cpp")
            math(EXPR index "${index} + 1")
            set(batch "")
            set(in_batch 0)
        endif()
    endforeach()
    # Batches left from a larger folder would linger, harmless but stale.
    file(GLOB old RELATIVE "${dir}" "${dir}/batch_*.cpp")
    foreach(name IN LISTS old)
        if(NOT name IN_LIST written)
            file(REMOVE "${dir}/${name}")
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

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

# kv_compile_alone(<files...>): files of the calling folder that compile on
# their own, outside the batches (their file-local names clash with another's).
function(kv_compile_alone)
    foreach(file IN LISTS ARGN)
        set_source_files_properties("${CMAKE_CURRENT_SOURCE_DIR}/${file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

# kv_library(<target> DEPS <targets...> [SUBDIRS <dirs...>] [ALONE <files...>])
# Builds every .cpp of the calling folder (and of the given sub-folders).
# ALONE: see kv_compile_alone.
function(kv_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS;ALONE" ${ARGN})
    kv_compile_alone(${ARG_ALONE})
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
    kv_unity_sources(${target} compiled ${sources})
    add_library(${target} STATIC ${compiled})
    target_include_directories(${target} PUBLIC "${root}")
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    kv_library_kind("${ARG_DEPS}" kind)
    if(kind STREQUAL "gui")
        set_property(GLOBAL APPEND PROPERTY KV_GUI_TARGETS ${target})
    endif()
    kv_use_pch(${target} ${kind})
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

# kv_test(<target> DEPS <targets...> [FIXTURES <ctest fixtures...>] [LABELS <labels...>]
#         [PATHS <NAME=path...>] [ALONE <files...>])
# Builds every .cpp of the calling test folder into one GoogleTest executable.
# Tests see the layers they depend on and the whole tests/ tree (support code
# and fixtures). FIXTURES names CTest fixtures (such as the cloud stand-in,
# "cloudsim") that must run before the tests. ALONE: see kv_compile_alone.
function(kv_test target)
    cmake_parse_arguments(ARG "" "" "DEPS;FIXTURES;LABELS;PATHS;ALONE" ${ARGN})
    kv_compile_alone(${ARG_ALONE})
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
    # Test files compile in batches too: each alone parses the same large
    # headers again, and the tests are most of a cold build's work.
    kv_unity_sources(${target} compiled ${sources})
    add_executable(${target} ${compiled})
    target_include_directories(${target} PRIVATE "${root}")
    target_compile_options(${target} PRIVATE ${KV_WARNINGS} ${KV_TEST_OPTIMIZE})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/tests/support/gtest_qt.h")
    else()
        # The precompiled header holds gtest_qt.h.
        kv_use_pch(${target} test)
    endif()
    # Paths reach the tests through a file beside the program (tests/support/
    # test_paths.h), not their compile commands: a command that held a
    # checkout's own path would miss the compiler cache in every other one.
    set(paths "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_PATHS})
    if(ARG_FIXTURES)
        list(APPEND paths "KV_CLOUDSIM_STATE=${KV_CLOUDSIM_STATE}")
    endif()
    list(JOIN paths "\n" paths)
    file(GENERATE OUTPUT "$<TARGET_FILE:${target}>.paths" CONTENT "${paths}\n")
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_FIXTURES)
        list(APPEND properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    if(KV_TEST_WHOLE_PROGRAMS)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES ${properties})
    else()
        # A parameterised case is named by its suite's name generator
        # (tests/support/case_names.h), not by its parameter's printed value:
        # a struct prints as its raw bytes, pointers and all.
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
    endif()
endfunction()
