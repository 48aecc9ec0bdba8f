# cmake -DSOURCE=kvnzoom.py -DVERSION=x.y.z -DFOLDER=dir -DPACKAGE=out.zip -P pack_plugin.cmake
# The stand-in as a package: FOLDER/kvnzoom.exe reporting VERSION, zipped
# alone at the top of PACKAGE.
file(READ ${SOURCE} text)
string(REGEX REPLACE "\nVERSION = [^\n]*" "\nVERSION = \"${VERSION}\"" text "${text}")
file(MAKE_DIRECTORY ${FOLDER})
file(WRITE ${FOLDER}/kvnzoom.exe "${text}")
file(CHMOD ${FOLDER}/kvnzoom.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(REMOVE ${PACKAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${PACKAGE} --format=zip kvnzoom.exe
    WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot pack ${PACKAGE}")
endif()
