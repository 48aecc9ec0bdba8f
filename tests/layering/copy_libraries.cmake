# Copies SOURCE_DIR's top-level CMakeLists.txt and every folder it adds
# that holds a library (nested libraries come along inside their outer
# folder; only .cpp, .h and CMakeLists.txt files) to WORK, for the planted
# checks to plant faults into.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${WORK})
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(REGEX MATCHALL "add_subdirectory\\([^)]+\\)" added "${top}")
foreach(call IN LISTS added)
    string(REGEX REPLACE "add_subdirectory\\(([^ )]+).*" "\\1" folder "${call}")
    file(GLOB_RECURSE lists ${SOURCE_DIR}/${folder}/CMakeLists.txt)
    set(library FALSE)
    foreach(list IN LISTS lists)
        file(STRINGS ${list} declares REGEX "kvn_add_library\\(")
        if(declares)
            set(library TRUE)
        endif()
    endforeach()
    if(library)
        get_filename_component(parent ${WORK}/${folder} DIRECTORY)
        file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${parent}
            FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h" PATTERN "CMakeLists.txt")
    endif()
endforeach()

