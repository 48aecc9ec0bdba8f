# Copies the library folders of SOURCE_DIR to WORK, checks that the copy
# passes, plants an include of engine/ in a file of render/ and expects
# CHECKER to fail naming that file, its line and the folder.
foreach(variable CHECKER SOURCE_DIR WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "planted_include.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(GLOB lists ${SOURCE_DIR}/*/CMakeLists.txt)
foreach(list IN LISTS lists)
    file(STRINGS ${list} library REGEX "kvn_add_library\\(")
    if(library)
        get_filename_component(folder ${list} DIRECTORY)
        file(COPY ${folder} DESTINATION ${WORK}
            FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "CMakeLists.txt")
    endif()
endforeach()

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The unchanged copy fails the check (${result}):\n${output}")
endif()

set(target ${WORK}/render/compositor.cpp)
if(NOT EXISTS ${target})
    message(FATAL_ERROR "No ${target} to plant an include in")
endif()
file(READ ${target} original)
file(WRITE ${target} "// planted\n\n#include \"engine/engine.h\"\n${original}")

execute_process(COMMAND ${CHECKER} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 1)
    message(FATAL_ERROR "The planted include was not caught (exit code ${result})")
endif()
if(NOT output MATCHES "(^|\n)render/compositor\\.cpp:3: includes engine/, which render's DEPENDS does not name")
    message(FATAL_ERROR "The report does not name the file, the line and the folder")
endif()
file(REMOVE_RECURSE ${WORK})
