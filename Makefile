# Kavren: `make run` and `make test` each work alone on a fresh Debian 12
# machine: they install missing packages first.
#   make run      install the program's packages, build the program and
#                 start Kavren (a new build folder gets no tests)
#   make test     install the tests' packages too, build everything and run
#                 every test with ctest (under Xvfb without a display)
#   make build    configure with the tests and build everything (build/)
#   make deps     install the missing packages the program needs
#                 (scripts/debian-packages.txt); make test-deps also those of
#                 the tests (scripts/debian-test-packages.txt)
#   make bench    build the benchmarks (build-bench/bench/)
#   SANITIZE=1    ASan + UBSan build in build-asan/ (make test SANITIZE=1)
#   BUILD_TYPE=Debug  -O0 debug build in build-debug/ (make test BUILD_TYPE=Debug)
#   make fuzz     build the libFuzzer targets with clang (build-fuzz/) and run
#                 each for FUZZ_SECONDS, FUZZ_JOBS at once (make test builds
#                 them too and runs each over its seeds once)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Two compile jobs more than cores, as ninja itself would run on a larger
# machine: a job reading its headers or linking leaves a core to the next,
# and on cores shared with other work each job gets its share of them.
BUILD_JOBS ?= $(shell echo $$(( $(JOBS) + 2 )))
SANITIZE ?= 0
BUILD_TYPE ?=
CMAKE_ARGS ?=

# Most e2e runs wait on real-time steps (a take of a few seconds, a peer's
# answer): one used a fourth of a core over its run. On two cores beside a
# CPU hog three tests a core ran the suite in 24.5 minutes, two a core in
# 27.4. The timed runs still run alone (RUN_SERIAL).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 )))

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_ARGS += -DKVN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A sanitized program runs a few times slower on as many threads: half as
# many tests at once keeps the real-time ones inside their budgets.
TEST_JOBS = $(shell n=$$(( $(JOBS) / 2 )); [ $$n -ge 1 ] && echo $$n || echo 1)
else ifeq ($(BUILD_TYPE),Debug)
BUILD_DIR ?= build-debug
CMAKE_ARGS += -DCMAKE_BUILD_TYPE=Debug
else
BUILD_DIR ?= build
endif
BENCH_DIR ?= build-bench

# GL and widget tests need an X display; Xvfb provides one in CI. -noreset:
# an X server resets when its last client leaves, and a test connecting
# during that reset is refused.
# `make run` keeps Xvfb out of reach of Ctrl+C, so that Kavren shuts down
# while its display is still there.
ifeq ($(strip $(DISPLAY)),)
XRUN = xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset"
XRUN_PROGRAM = sh scripts/run-headless.sh
else
XRUN =
XRUN_PROGRAM =
endif

.PHONY: all deps test-deps configure build programs test run bench fuzz clean

all: build

deps:
	@sh scripts/install-deps.sh

test-deps:
	@sh scripts/install-deps.sh --tests

# A build folder made by `make run` builds the program alone: its tests
# and benchmarks need packages the program does not. `make build` and
# `make test` turn them on in whichever folder they find.
$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DKVN_TESTS=OFF -DKVN_BENCH=OFF $(CMAKE_ARGS)

configure: test-deps
	@grep -qs '^KVN_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt || \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DKVN_TESTS=ON -DKVN_BENCH=ON $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(BUILD_JOBS)

# kavren and the programs and libraries it starts or loads (CMakeLists.txt).
programs: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(BUILD_JOBS) --target programs

# A test that fails gets one more run, after the others, and the run says
# which needed it; one failing twice fails the suite. No test should need
# it: a rerun named here is a fault to find (docs/testing.md).
CTEST = $(XRUN) ctest --output-on-failure -j $(TEST_JOBS) --timeout 600
test: build
	cd $(BUILD_DIR) && { $(CTEST) || { \
		failed=Testing/Temporary/LastTestsFailed.log; [ -s $$failed ] || exit 1; \
		n=$$(wc -l <$$failed); echo "make test: once more: $$(cut -d: -f2 $$failed | tr '\n' ' ')"; \
		$(CTEST) --rerun-failed && echo "make test: every test passed, $$n on a second run"; }; }

run: programs
	$(XRUN_PROGRAM) $(BUILD_DIR)/app/kavren $(ARGS)

bench: test-deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DKVN_BENCH=ON -DKVN_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BENCH_DIR) -j $(BUILD_JOBS)
	@echo "Benchmarks: $(BENCH_DIR)/bench/bench_*"

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
fuzz: test-deps
	sh tests/fuzz/build-fuzzers.sh $(FUZZ_DIR) $(BUILD_JOBS)
	sh tests/fuzz/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf build build-asan build-debug $(BENCH_DIR) $(FUZZ_DIR)
