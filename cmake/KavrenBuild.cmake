# Project-wide build settings and the helpers every folder uses:
#   kvn_add_library(<folder> [DEPENDS <folder>...] [QT <component>...] [LIBS <target>...] [EXCLUDE <regex>])
#   kvn_link_libraries(<target> <folder>...)
#   kvn_add_program(<name> SOURCES <files> [DEPENDS <folder>...] [LIBS <target>...])
#   kvn_add_test(<folder> [GUI|WIDGETS] [DEPENDS <folder above>...] [LIBS <target>...] [ENV <VAR=value>...] [EXCLUDE <regex>]
#                [SERIAL <test suite>...] [FIXTURES <fixture>])
#   kvn_add_bench(<name> SOURCES <files> [DEPENDS <folder>...] [LIBS <target>...])
#                (with the tests: the ctest "bench.<name>", its first case run once)

# Where this file and the scripts it hands to ctest live.
set(KVN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

set(kvn_own_launcher OFF)
if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(kvn_own_launcher ON)
    find_program(KVN_CCACHE ccache)
    if(KVN_CCACHE)
        # Precompiled headers need these sloppiness settings to hit the cache;
        # the base folder lets checkouts in other folders share it.
        set(kvn_ccache_env ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            CCACHE_BASEDIR=${CMAKE_SOURCE_DIR})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${kvn_ccache_env} ${KVN_CCACHE})
        set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
    endif()
endif()

# Where the project's compiler is GCC (given from outside), the test and
# benchmark programs' own files, built without optimisation (below), are
# still compiled by clang where it is installed: at -O0 it compiled a unity
# file of the widget tests in half of GCC's time (12 s for 23 s). The
# libraries they drive stay GCC's, as in the program; both follow the same
# C++ ABI and link with the same standard library. Clang 16 is the first to
# take a structured binding in a lambda's capture. Not in a sanitizer build,
# whose run-time libraries are GCC's, nor under a launcher given from
# outside, which would not know of the swap.
set(kvn_test_cxx_default "")
if(NOT KVN_SANITIZE AND kvn_own_launcher AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(KVN_CLANG_16 clang++-16)
    if(KVN_CLANG_16)
        set(kvn_test_cxx_default ${KVN_CLANG_16})
    endif()
endif()
set(KVN_TEST_CXX ${kvn_test_cxx_default} CACHE STRING
    "Compiler of the test and benchmark programs' own files; empty: the project's")

# Hands a target's compiles to KVN_TEST_CXX: through ccache's own compiler
# setting, or a script that drops the project's compiler from the command
# (always for the targets that make the precompiled headers: HEADER).
function(kvn_test_compiler target)
    cmake_parse_arguments(A "HEADER" "" "" ${ARGN})
    if(NOT KVN_TEST_CXX OR KVN_SANITIZE)
        return()
    endif()
    if(KVN_CCACHE AND NOT A_HEADER)
        set(launcher ${kvn_ccache_env} CCACHE_COMPILER=${KVN_TEST_CXX} ${KVN_CCACHE})
    else()
        set(launcher sh ${KVN_CMAKE_DIR}/compile_with.sh ${KVN_TEST_CXX})
    endif()
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    # Clang also asks for the fields a designated initialiser leaves out,
    # which GCC's -Wextra (and this code) take as value-initialised.
    target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KavrenLinker.cmake)

set(CMAKE_UNITY_BUILD ${KVN_UNITY})
# A unity file of 32 sources compiled a quarter faster than the same sources
# in files of 12 (the headers they share are read and instantiated once).
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
# The test programs' own files are compiled without optimisation: a test's
# time goes into the libraries it drives, built at -O2 like the program, and
# -O2 doubled the compile of the test files for nothing they check.
set(KVN_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the test programs' own files (kvn_add_test)")
# The benchmark programs of a test build only run one case once (the ctests
# "bench.<name>"), where their figures are not read: there they are compiled
# without optimisation, which took half off their compile. A build of the
# benchmarks alone (`make bench`, KVN_TESTS=OFF) keeps -O2 for real figures.
if(KVN_TESTS)
    set(kvn_bench_optimize_default -O0)
else()
    set(kvn_bench_optimize_default "")
endif()
set(KVN_BENCH_OPTIMIZE ${kvn_bench_optimize_default} CACHE STRING
    "Optimisation of the benchmark programs' own files (kvn_add_bench); empty: the build type's")
set(CMAKE_AUTOMOC ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Two records have a JSON key named "slots"; Qt's keywords would eat it.
add_compile_definitions(QT_NO_KEYWORDS QT_NO_FOREACH)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Clang also asks for the fields a designated initialiser leaves out, which
# GCC's -Wextra (and this code) take as value-initialised.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
endif()

if(KVN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    set(kvn_sanitizer_sources ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp
        ${CMAKE_CURRENT_LIST_DIR}/leak_filter.cpp ${CMAKE_CURRENT_LIST_DIR}/leak_report.cpp)
    add_library(kvn_sanitizer_defaults OBJECT ${kvn_sanitizer_sources})
    # The same for programs that host Qt WebEngine (the browser folder).
    add_library(kvn_sanitizer_defaults_webengine OBJECT ${kvn_sanitizer_sources})
    target_compile_definitions(kvn_sanitizer_defaults_webengine PRIVATE KVN_HOSTS_WEBENGINE)
endif()

# Every executable of a sanitizer build carries the sanitizers' settings;
# the folders it links (ARGN) choose the variant.
function(kvn_sanitizer_defaults target)
    if(NOT KVN_SANITIZE)
        return()
    endif()
    if("browser" IN_LIST ARGN)
        target_link_libraries(${target} PRIVATE kvn_sanitizer_defaults_webengine)
    else()
        target_link_libraries(${target} PRIVATE kvn_sanitizer_defaults)
    endif()
endfunction()

# Folders are static libraries linked whole, so that registrations made by
# static initialisers (modules, option tables, factories) are never dropped by
# the linker. Every link to a kvn library goes through this generator
# expression; mixing it with a plain link of the same library is an error.
function(kvn_whole out)
    set(libs)
    foreach(folder IN LISTS ARGN)
        list(APPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,kvn_${folder}>")
    endforeach()
    set(${out} ${libs} PARENT_SCOPE)
endfunction()

function(kvn_link_libraries target)
    kvn_whole(libs ${ARGN})
    target_link_libraries(${target} PUBLIC ${libs})
endfunction()

set(KVN_PCH_HEADERS
    <string> <string_view> <vector> <map> <memory> <optional> <functional>
    <algorithm> <atomic> <mutex> <chrono>
    <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QTimer> <QtCore/QDir> <QtCore/QFile>
    <nlohmann/json.hpp>)

# The headers are compiled three times in all: once for the libraries
# (-fPIC), once for the programs (-fPIE) and once for the test programs
# (kvn_add_test, at their own optimisation level), each by an empty holder
# target whose precompiled header every other target reuses. A header of its
# own per target cost each of some thirty targets eight seconds for the same
# work.
function(kvn_pch_holder holder_target)
    set_target_properties(${holder_target} PROPERTIES UNITY_BUILD OFF EXCLUDE_FROM_ALL ON)
    target_link_libraries(${holder_target} PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
    # Every target is built with -pthread (platform's sound libraries ask for
    # it), which defines _REENTRANT: a header compiled without it is refused
    # by every compile.
    target_compile_options(${holder_target} PRIVATE -pthread)
endfunction()

function(kvn_precompile target)
    cmake_parse_arguments(A "TEST;BENCH" "" "" ${ARGN})
    if(NOT KVN_PCH)
        return()
    endif()
    set(holder "${CMAKE_BINARY_DIR}/kvn_pch_holder.cpp")
    file(CONFIGURE OUTPUT "${holder}" CONTENT "int main() { return 0; }\n")
    if(NOT TARGET kvn_pch_library)
        add_library(kvn_pch_library STATIC "${holder}")
        add_executable(kvn_pch_program "${holder}")
        foreach(holder_target kvn_pch_library kvn_pch_program)
            kvn_pch_holder(${holder_target})
            target_precompile_headers(${holder_target} PRIVATE ${KVN_PCH_HEADERS})
        endforeach()
    endif()
    if(A_TEST)
        # Compiled like the tests' files (KVN_TEST_OPTIMIZE: a header made at
        # -O2 defines __OPTIMIZE__ and is refused at -O0), with GoogleTest.
        if(NOT TARGET kvn_pch_test)
            add_executable(kvn_pch_test "${holder}")
            kvn_pch_holder(kvn_pch_test)
            target_compile_options(kvn_pch_test PRIVATE ${KVN_TEST_OPTIMIZE})
            kvn_test_compiler(kvn_pch_test HEADER)
            target_link_libraries(kvn_pch_test PRIVATE GTest::gtest GTest::gmock)
            target_precompile_headers(kvn_pch_test PRIVATE ${KVN_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
        endif()
        target_precompile_headers(${target} REUSE_FROM kvn_pch_test)
        return()
    endif()
    if(A_BENCH AND NOT KVN_BENCH_OPTIMIZE STREQUAL "")
        # The programs' header, at the benchmarks' own optimisation.
        if(NOT TARGET kvn_pch_bench)
            add_executable(kvn_pch_bench "${holder}")
            kvn_pch_holder(kvn_pch_bench)
            target_compile_options(kvn_pch_bench PRIVATE ${KVN_BENCH_OPTIMIZE})
            kvn_test_compiler(kvn_pch_bench HEADER)
            target_precompile_headers(kvn_pch_bench PRIVATE ${KVN_PCH_HEADERS})
        endif()
        target_precompile_headers(${target} REUSE_FROM kvn_pch_bench)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM kvn_pch_program)
    else()
        target_precompile_headers(${target} REUSE_FROM kvn_pch_library)
    endif()
endfunction()

# One static library per top-level folder: kvn_<folder>, built from every
# .cpp and .h directly in the folder and its subfolders, except the files
# whose path matches EXCLUDE (a program's main, for example).
function(kvn_add_library folder)
    cmake_parse_arguments(A "" "EXCLUDE" "DEPENDS;QT;LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(A_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${A_EXCLUDE}")
    endif()
    set(target kvn_${folder})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core nlohmann_json::nlohmann_json)
    foreach(component IN LISTS A_QT)
        target_link_libraries(${target} PUBLIC Qt6::${component})
    endforeach()
    if(A_LIBS)
        target_link_libraries(${target} PUBLIC ${A_LIBS})
    endif()
    if(A_DEPENDS)
        kvn_link_libraries(${target} ${A_DEPENDS})
    endif()
    kvn_precompile(${target})
endfunction()

# A call or meeting service: a library (kvn_add_library's arguments) that
# registers itself, so nothing outside its folder lists it: the program
# links every registered service (kvn_link_services), and tests/ adds the
# folder of the service's name when there is one.
function(kvn_add_service folder)
    kvn_add_library(${folder} ${ARGN})
    set_property(GLOBAL APPEND PROPERTY KVN_SERVICES ${folder})
endfunction()

# Links `program` with every registered service once all folders are read
# (the services' folders come after the program's).
function(kvn_link_services program)
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL kvn_link_registered_services [[${program}]])")
endfunction()

function(kvn_link_registered_services program)
    get_property(services GLOBAL PROPERTY KVN_SERVICES)
    kvn_link_libraries(${program} ${services})
endfunction()

# A library whose files keep helpers of the same name in their unnamed
# namespaces: its files in two unity files, the ones named SECOND in the
# second, those named ALONE compiled on their own (names relative to the
# calling folder).
function(kvn_unity_groups target)
    cmake_parse_arguments(A "" "" "SECOND;ALONE" ${ARGN})
    if(NOT KVN_UNITY)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "[.]cpp$")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    set_source_files_properties(${sources} PROPERTIES UNITY_GROUP first)
    if(A_SECOND)
        set_source_files_properties(${A_SECOND} PROPERTIES UNITY_GROUP second)
    endif()
    if(A_ALONE)
        set_source_files_properties(${A_ALONE} PROPERTIES UNITY_GROUP "" SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# A program of the product (built in the folder's build directory), its
# kvn libraries linked whole so that every registered module is in it.
function(kvn_add_program name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    kvn_sanitizer_defaults(${name} ${A_DEPENDS})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    if(A_DEPENDS)
        kvn_link_libraries(${name} ${A_DEPENDS})
    endif()
endfunction()

# One test program per library folder: tests/<folder>/*.cpp with the shared
# main, discovered by ctest test by test. GUI: the main makes a
# QGuiApplication; WIDGETS: a QApplication. ENV: variables set for this
# program's tests on top of the pinned ones (a variable given here replaces
# the pinned value). Files matching EXCLUDE stay out (helper programs the
# tests start). SERIAL: the test suites that run on real-time threads
# against the wall clock, which ctest runs alone so that other tests do not
# starve them. OWN_DISPLAY: the suites that need the keyboard focus, each run
# on an X server of its own (cmake/own_display.sh), as other programs showing
# windows on a shared display take the focus from them.
function(kvn_add_test folder)
    cmake_parse_arguments(A "GUI;WIDGETS" "EXCLUDE;FIXTURES" "DEPENDS;LIBS;ENV;SERIAL;OWN_DISPLAY" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(A_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${A_EXCLUDE}")
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    kvn_sanitizer_defaults(${target} ${A_DEPENDS} ${folder})
    target_compile_definitions(${target} PRIVATE
        KVN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    set(main kvn_test_main)
    if(A_GUI)
        set(main kvn_test_main_gui)
    endif()
    if(A_WIDGETS)
        set(main kvn_test_main_widgets)
    endif()
    target_link_libraries(${target} PRIVATE ${main} GTest::gtest GTest::gmock ${A_LIBS})
    # DEPENDS names folders above the tested one (tests/engine drives the
    # control API of remote/): they come first, so that the link line holds
    # every library once; a whole archive given twice defines everything twice.
    kvn_link_libraries(${target} ${A_DEPENDS} ${folder})
    target_compile_options(${target} PRIVATE ${KVN_TEST_OPTIMIZE})
    kvn_test_compiler(${target})
    kvn_precompile(${target} TEST)
    set(environment ${KVN_TEST_ENVIRONMENT})
    foreach(pair IN LISTS A_ENV)
        string(REGEX REPLACE "=.*" "" name "${pair}")
        list(FILTER environment EXCLUDE REGEX "^${name}=")
        list(APPEND environment "${pair}")
    endforeach()
    # One ctest test per test suite (cmake/suite_tests.cmake), each command
    # (and the listing) run under `cmake -E env` with the environment above.
    # FIXTURES names a ctest fixture every suite of the program needs.
    set(properties)
    if(A_FIXTURES)
        set(properties FIXTURES_REQUIRED ${A_FIXTURES})
    endif()
    set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    # Lists inside a quoted argument stay one argument, ";" and all.
    set(launcher ${CMAKE_COMMAND} -E env ${environment})
    file(GENERATE OUTPUT "${include_file}" CONTENT
"execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DPROGRAM=$<TARGET_FILE:${target}>\" -DFOLDER=${folder}
    \"-DLAUNCHER=${launcher}\" \"-DSERIAL=${A_SERIAL}\" \"-DOWN_DISPLAY=${A_OWN_DISPLAY}\"
    \"-DDISPLAY_WRAPPER=${KVN_CMAKE_DIR}/own_display.sh\" \"-DPROPERTIES=${properties}\" \"-DOUT=${listed}\"
    -P \"${KVN_CMAKE_DIR}/suite_tests.cmake\")
include(\"${listed}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

function(kvn_add_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS;LIBS" ${ARGN})
    add_executable(bench_${name} ${A_SOURCES})
    kvn_sanitizer_defaults(bench_${name} ${A_DEPENDS})
    target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${A_LIBS})
    if(A_DEPENDS)
        kvn_link_libraries(bench_${name} ${A_DEPENDS})
    endif()
    target_compile_options(bench_${name} PRIVATE ${KVN_BENCH_OPTIMIZE})
    if(NOT KVN_BENCH_OPTIMIZE STREQUAL "")
        kvn_test_compiler(bench_${name})
    endif()
    # The programs' header (at the benchmarks' optimisation): it took a
    # quarter off each of some ninety compiles of the same Qt and JSON headers.
    kvn_precompile(bench_${name} BENCH)
    # In the test build each program runs its first case once as a test.
    # The case is read from the first source here: asking the program for
    # its list would make its rig (an hour of sound, a filled buffer) twice.
    # A first case with arguments has several runs: the program's list then
    # names the first (CASE "").
    if(KVN_TESTS)
        list(GET A_SOURCES 0 first_source)
        get_filename_component(first_source ${first_source} ABSOLUTE)
        file(READ ${first_source} text)
        string(REGEX MATCH "\nBENCHMARK(_CAPTURE)?\\([^;]*;" registration "${text}")
        set(first_case "")
        if(registration MATCHES "->(Arg|Range|Dense|Apply)")
        elseif(registration MATCHES "^\nBENCHMARK\\(([A-Za-z0-9_]+)\\)")
            set(first_case "${CMAKE_MATCH_1}")
        elseif(registration MATCHES "^\nBENCHMARK_CAPTURE\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)")
            set(first_case "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        endif()
        add_test(NAME bench.${name}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:bench_${name}> "-DCASE=${first_case}"
                -DHOME=${CMAKE_CURRENT_BINARY_DIR}/home/${name} -P ${KVN_CMAKE_DIR}/bench_smoke.cmake)
        # The programs that time a take of their own length take one second,
        # those that size their own work the small size (bench/smoke_run.h).
        set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 300
            ENVIRONMENT "KVN_BENCH_SMOKE=1;KVN_BENCH_SECONDS=1;KVN_BENCH_OUTAGE_SECONDS=1;KVN_BENCH_STREAM_SECONDS=1;KVN_BENCH_MEDIA=${CMAKE_BINARY_DIR}/bench-media")
    endif()
endfunction()

# AUTOMOC is on everywhere, and a target with nothing for moc still gets its
# moc scan and an empty mocs_compilation.cpp, which loads the precompiled
# header (a second of CPU each, on some two hundred targets). At the end of
# the configure step, AUTOMOC is turned off for every target whose sources,
# and the headers moc would look at beside them, name no moc macro and
# include no moc output. A target with a generated or missing source keeps
# it, unless that source is kept from moc (the compiled resources).
set(KVN_MOC_PATTERN "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|[.]moc[\">]|moc_[A-Za-z0-9_]+[.]cpp")

function(kvn_file_needs_moc file out)
    string(MAKE_C_IDENTIFIER "kvn_moc_${file}" key)
    get_property(known GLOBAL PROPERTY ${key} SET)
    if(NOT known)
        file(STRINGS "${file}" hits REGEX "${KVN_MOC_PATTERN}" LIMIT_COUNT 1)
        set(needs OFF)
        if(hits)
            set(needs ON)
        endif()
        set_property(GLOBAL PROPERTY ${key} ${needs})
    endif()
    get_property(needs GLOBAL PROPERTY ${key})
    set(${out} ${needs} PARENT_SCOPE)
endfunction()

function(kvn_target_needs_moc target out)
    set(${out} ON PARENT_SCOPE)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT sources)
        set(${out} OFF PARENT_SCOPE)
        return()
    endif()
    foreach(source IN LISTS sources)
        if(source MATCHES "[$]<")
            return()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        get_property(skip_moc SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY SKIP_AUTOMOC)
        get_property(skip_gen SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY SKIP_AUTOGEN)
        if(skip_moc OR skip_gen)
            continue()
        endif()
        if(NOT EXISTS "${path}")
            return()
        endif()
        set(candidates "${path}")
        if(path MATCHES "[.](cpp|cc|cxx)$")
            string(REGEX REPLACE "[.][a-z]+$" "" stem "${path}")
            foreach(header "${stem}.h" "${stem}_p.h" "${stem}.hpp")
                if(EXISTS "${header}")
                    list(APPEND candidates "${header}")
                endif()
            endforeach()
        endif()
        foreach(file IN LISTS candidates)
            kvn_file_needs_moc("${file}" needs)
            if(needs)
                return()
            endif()
        endforeach()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

function(kvn_moc_only_where_needed dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc AND NOT type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
            kvn_target_needs_moc(${target} needs)
            if(NOT needs)
                set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        kvn_moc_only_where_needed(${subdir})
    endforeach()
endfunction()
