# Set-up, build and test in one command each, on a fresh Debian 12 machine.
BUILD_DIR ?= build
SANITIZE ?= OFF
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Where `make install` puts the program; DESTDIR stages it elsewhere.
PREFIX ?= /usr/local

# COMPILER picks another C++ compiler for a new build folder (CI builds its
# sanitizer tests with clang++, which compiles them in half gcc's time).
COMPILER ?=
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTARQUIL_SANITIZE=$(SANITIZE) \
	$(if $(COMPILER),-DCMAKE_CXX_COMPILER=$(COMPILER))
# Seconds each fuzz target runs in `make fuzz`: eighteen targets, two at a
# time on a two-core machine, keep the stage (with CI's extra minute for the
# formula and document targets) near five minutes.
FUZZ_SECONDS ?= 20

.PHONY: deps configure build test install tsan bench fuzz run format format-check clean guide-pictures

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# bin/tarquil, its data in share/tarquil and the desktop's entry, icons, MIME
# type and metadata under PREFIX (inside DESTDIR when given).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The user guide's pictures (docs/pictures), grabbed from the program on the
# display tests' own X server as they walk their steps.
guide-pictures: build
	mkdir -p docs/pictures
	cd $(BUILD_DIR) && TARQUIL_SHOTS="$(CURDIR)/docs/pictures" QT_QPA_PLATFORM=offscreen bin/test_e2e

# The engine's tests, whose worker thread shares state with the caller, the
# storms beside that worker (label tsan: the result nodes', and both formula
# windows' under typing, undo, scrolling, saving and opening), the formula
# window's suite, whose positions the worker reads, and the update agent's,
# whose worker writes files beside the caller, under ThreadSanitizer in a
# build of their own.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARQUIL_TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target test_engine test_formula_tree test_formula_window \
		test_window_stress test_shell_stress test_update
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/.ci/tsan.supp" \
		QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -L '^(engine|tsan|formula_window|update)$$'

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARQUIL_BUILD_TESTS=OFF -DTARQUIL_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)

# The libFuzzer targets, built with clang and the sanitizers, each run for
# FUZZ_SECONDS from its seeds; any crash, hang or sanitizer report fails.
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DTARQUIL_FUZZ=ON -DTARQUIL_BUILD_TESTS=OFF
	cmake --build build-fuzz --target fuzzers -j $(JOBS)
	./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

run: build
	$(BUILD_DIR)/bin/tarquil

SOURCES = find src tests bench fuzz tools -name '*.h' -o -name '*.cpp'

format:
	$(SOURCES) | xargs clang-format -i

# Fails on any file whose layout clang-format would change.
format-check: deps
	$(SOURCES) | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD_DIR) build-bench build-tsan build-fuzz
