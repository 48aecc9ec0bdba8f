# lld links the programs in a fraction of ld.bfd's time (the test programs
# take whole libraries, the fuzz targets the sanitizers' run-times too);
# ld.bfd where it is not installed. For the program's build and the fuzz
# targets' project alike.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KVN_HAVE_LLD)
if(KVN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
