# The two set-up commands are `make run` and `make test`; both install what is
# missing first, so they work on a fresh Debian 12 machine. `make run` installs
# only what building and running needs (scripts/packages/build.txt, qt.txt);
# `make test` adds what the tests need (test.txt); `make data` needs data.txt.
BUILD      ?= build
ASAN_BUILD ?= build-asan
DEB_BUILD  ?= build-deb
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# A test without its own limit that runs longer than this has hung.
TEST_TIMEOUT ?= 300
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 40
CMAKE_FLAGS ?=
DATA_ARGS  ?=
XVFB       ?=

# The program alone: no test or benchmark library is needed to configure.
RUN_FLAGS  = -DBUILD_TESTING=OFF -DZELKOVA_BENCH=OFF
# Everything, with warnings as errors.
TEST_FLAGS = -DBUILD_TESTING=ON -DZELKOVA_BENCH=ON -DZELKOVA_WERROR=ON
# Every project source clang-format checks.
FORMAT_DIRS = src tools tests bench fuzz

.PHONY: all deps deps-test deps-data build build-test test test-asan fuzz format-check bench \
        run try-call install data deb clean

all: build

deps:
	@bash scripts/install-deps.sh run
deps-test:
	@bash scripts/install-deps.sh test
deps-data:
	@bash scripts/install-deps.sh data

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(RUN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(TEST_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build-test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory format-check
	DEB_BUILD_OPTIONS=nocheck $(MAKE) --no-print-directory deb

# Every project source is formatted as .clang-format says; prints the
# offending lines and fails otherwise.
format-check: deps-test
	@find $(FORMAT_DIRS) -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | \
	  xargs -0 clang-format --dry-run --Werror
	@echo "format-check: every source under $(FORMAT_DIRS) is formatted"

# Everything once more under AddressSanitizer + UndefinedBehaviorSanitizer,
# the Qt libraries and their tests included (offscreen, or on Xvfb); each
# test program runs whole, as one test. Leaks inside system libraries are
# suppressed by tests/lsan.supp, which names only third-party libraries.
test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZELKOVA_SANITIZE=ON -DZELKOVA_BENCH=OFF -DZELKOVA_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) $(ASAN_CTEST_ARGS)

# A short libFuzzer run over each reader: the database loader and lookup, the
# settings file, the skin .cfg files, the caller's number, the call log's rows.
FUZZ_TARGETS = locdb_fuzz settings_file_fuzz cfg_reader_fuzz plain_call_number_fuzz call_log_rows_fuzz
fuzz: deps-test
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKOVA_FUZZ=ON -DZELKOVA_GUI=OFF -DZELKOVA_BENCH=OFF -DBUILD_TESTING=OFF -DZELKOVA_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  bash fuzz/run.sh $(FUZZ_BUILD)/fuzz/$$t $(FUZZ_SECONDS) || exit 1; \
	done

bench: build-test
	bash bench/run.sh $(BUILD)

# Without a display the window cannot be seen: run.sh refuses, unless
# `make run XVFB=1` asks for a virtual X server.
run: build
	ZELKOVA_XVFB=$(XVFB) bash scripts/run.sh $(BUILD)

# An incoming call of NUMBER without a modem: the program against a pretend
# ModemManager on a D-Bus of its own (RING_SECONDS, ANSWER=1, DIAL=1: see
# scripts/try-call.sh). Without a display it leaves try-call.png.
NUMBER ?= 13912345678
try-call: build
	bash scripts/try-call.sh $(BUILD) $(NUMBER)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package: installs dpkg-dev, debhelper, lintian (deb.txt) and the
# package's Build-Depends, builds it with dpkg-buildpackage in $(DEB_BUILD),
# copies the .deb to dist/, runs lintian on it (an error fails) and checks its
# files. `make test` builds it without its tests, which it has run already.
deb:
	bash scripts/deb.sh $(DEB_BUILD)

# Rewrites the data tables from their pinned public sources (needs the
# network); `make data DATA_ARGS=--verify` only compares. `make build` then
# compiles the database from them.
data: deps-data
	/usr/bin/python3 data/regenerate.py $(DATA_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) dist
