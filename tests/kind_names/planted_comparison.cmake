# Builds a small tree in WORK (a table of three kinds, a ui/ library with
# comparisons the check lets pass, two in ui/ and one in render/ it must
# catch, and a folder it does not read) and expects CHECKER to report exactly
# those three, with file, line and kind name.
foreach(variable CHECKER WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_comparison.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/model/CMakeLists.txt "kvn_add_library(model)\n")
file(WRITE ${WORK}/model/input_kinds.cpp
    "{.name = \"Replay\"}, {.name = \"Image\"},\n{.name = \"Photos\"},\nbool replay = type == \"Replay\";\n")
file(WRITE ${WORK}/ui/CMakeLists.txt "kvn_add_library(ui DEPENDS model)\n")
file(WRITE ${WORK}/ui/passes.cpp
    "bool a = f.type == \"Image\" || field.type != \"Image\" || *type == \"Image\";  // title fields\n"
    "bool b = subtype == \"Replay\" || input.typeName == \"Replay\" || input.type == \"Custom\";\n"
    "// input.type == \"Replay\" in a comment\n")
file(WRITE ${WORK}/ui/main/planted.cpp
    "bool c = input->type == \"Replay\";\n"
    "bool d = \"Photos\" != type;\n")
file(WRITE ${WORK}/render/CMakeLists.txt "kvn_add_library(render DEPENDS model)\n")
file(WRITE ${WORK}/render/views.cpp "bool e = in.type == \"Replay\";\n")
file(WRITE ${WORK}/tests/kinds_test.cpp "bool f = in.type == \"Replay\";\n")

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 1)
    message(FATAL_ERROR "The planted comparisons were not caught (exit code ${result})")
endif()
set(advice "read the fact from the kind's descriptor (model/input_kinds.h)")
set(expected "render/views.cpp:1: compares an input type with \"Replay\"; ${advice}
ui/main/planted.cpp:1: compares an input type with \"Replay\"; ${advice}
ui/main/planted.cpp:2: compares an input type with \"Photos\"; ${advice}
")
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "Expected exactly the three planted comparisons:\n${expected}")
endif()
file(REMOVE_RECURSE ${WORK})
