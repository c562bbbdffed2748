# Entry points for people and CI. Every target first installs what is missing.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -ec
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 8G
export CTEST_OUTPUT_ON_FAILURE := 1

SOURCES = $(shell git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' 2>/dev/null)

.PHONY: all deps build test check format format-check asan tsan demo screenshots bench bench-build soak unwired clean

all: build

deps:
	@bash scripts/install-deps

build/%/build.ninja: CMakeLists.txt CMakePresets.json | deps
	@cmake --preset $* >/dev/null

build: deps build/debug/build.ninja
	@cmake --build build/debug -j $(JOBS)

test: build
	@cd build/debug && ctest -j $(JOBS) --timeout 600 -LE 'fuzz|slow'

asan: deps build/asan/build.ninja
	@cmake --build build/asan -j $(JOBS)
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest -j $(JOBS) --timeout 900 -LE 'slow|soak'

tsan: deps build/tsan/build.ninja
	@cmake --build build/tsan -j $(JOBS)
	@cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
		ctest -j $(JOBS) --timeout 900 -L threaded

format:
	@[ -z "$(strip $(SOURCES))" ] || clang-format -i $(SOURCES)

format-check: deps
	@[ -z "$(strip $(SOURCES))" ] || clang-format --dry-run -Werror $(SOURCES)
	@echo "format: ok"

check: test format-check asan tsan bench-build demo screenshots

# The guided demo needs only the two programs and the simulator; KEEP=1 leaves the PCs running.
demo: deps build/debug/build.ninja
	@cmake --build build/debug -j $(JOBS) --target pontix pontix-bridge pontixctl
	@BUILD_DIR=build/debug KEEP=$(or $(KEEP),0) GUI=$(or $(GUI),0) bash scripts/demo

# The explorer window driven on a virtual display (a copy to the other PC), with its pictures
# in build/screenshots/.
screenshots: deps build/debug/build.ninja
	@cmake --build build/debug -j $(JOBS) --target pontix pontix-bridge pontixctl ui_frame_tests ui_skin_tests
	@BUILD_DIR=build/debug bash scripts/screenshots
	@# The dialogs: the progress and replace dialogs during real copies between two PCs, Setup,
	@# Network Option and the network password dialog (the widget tests save them there).
	@cd build/debug && QT_QPA_PLATFORM=offscreen PONTIX_BUILD_DIR=$(CURDIR)/build/debug \
		./tests/ui/ui_frame_tests --gtest_brief=1 --gtest_filter='DialogsE2e.*'
	@cd build/debug && QT_QPA_PLATFORM=offscreen PONTIX_BUILD_DIR=$(CURDIR)/build/debug \
		./tests/ui/ui_skin_tests --gtest_brief=1 --gtest_filter='*Password*:*Setup*'

bench: deps
	@bash scripts/bench

# The release programs that make bench measures: the optimiser's warnings differ from the
# debug build's, and warnings are errors.
bench-build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target pontix pontix-bridge pontixctl explorer_bench

# The fault soak on its own, for as long as asked (make test runs two minutes of it).
MINUTES ?= 10
soak: build
	@python3 tests/soak/soak.py --build build/debug --minutes $(MINUTES)

# The functions in src/ that no program reaches (the header of scripts/unwired says how).
unwired: deps
	@JOBS=$(JOBS) python3 scripts/unwired

clean:
	rm -rf build
