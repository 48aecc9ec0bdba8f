# The fuzz targets in make test: fuzz.build configures and builds them all
# with clang in fuzz/ (a project of its own, tests/fuzz), and fuzz.<name>
# runs that target over its seeds once, under the memory limits of
# run-fuzzers.sh: a smoke run that finds a target that no longer builds, a
# seed that crashes, leaks or outgrows them. Fuzzing for a while is make fuzz.
set(kvn_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(kvn_fuzz_build ${CMAKE_BINARY_DIR}/fuzz)
add_test(NAME fuzz.build COMMAND sh -c "sh ${kvn_fuzz_dir}/build-fuzzers.sh ${kvn_fuzz_build} $(nproc) smoke")
# Unoptimised, for one run over the seeds; it takes every processor it is
# given: two slots of the run's.
set_tests_properties(fuzz.build PROPERTIES FIXTURES_SETUP fuzz TIMEOUT 3600 PROCESSORS 2 LABELS fuzz)
file(GLOB kvn_fuzz_names LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${kvn_fuzz_dir}/corpus ${kvn_fuzz_dir}/corpus/*)
foreach(name IN LISTS kvn_fuzz_names)
    add_test(NAME fuzz.${name} COMMAND sh ${kvn_fuzz_dir}/run-fuzzers.sh ${kvn_fuzz_build} once 1 ${name})
    set_tests_properties(fuzz.${name} PROPERTIES FIXTURES_REQUIRED fuzz TIMEOUT 300 LABELS fuzz)
endforeach()
# The runner itself, over fake targets: the slots it counts and the
# children it waits for.
add_test(NAME fuzz.runner COMMAND sh ${kvn_fuzz_dir}/runner_test.sh)
set_tests_properties(fuzz.runner PROPERTIES TIMEOUT 120 LABELS fuzz)
