# Front door: `make run` and `make test` do all set-up on a fresh Debian machine.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
PROGRAM ?= $(BUILD)/marrowvale

.PHONY: all deps configure build run test test-unit test-asan test-tsan bench clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/marrowvale ]; then $(BUILD)/marrowvale; else $(BUILD)/tests/prog_demo; fi

test: build
	@tools/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-unit: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# Sanitizer runs: the unit tests, then the X11 tests against sanitized programs with
# one scripted game session (the other game sessions add minutes and nothing new).
# A sanitizer report ends a program with a non-zero code, which fails its test.
SAN_X11 = -L x11 -E '^Game'
SAN_GAME = -R '^Game\.ShortestWalkToTheKitchenAndUseCarverWinsInGreen$$'
ASAN_ENV = ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
TSAN_ENV = TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp second_deadlock_stack=1"

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DRT_SANITIZE=ON -DRT_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@$(ASAN_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit
	@$(ASAN_ENV) tools/with-xvfb.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure $(SAN_X11)
	@$(ASAN_ENV) tools/with-xvfb.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure $(SAN_GAME)

test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DRT_TSAN=ON -DRT_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@$(TSAN_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L unit
	@$(TSAN_ENV) tools/with-xvfb.sh ctest --test-dir $(TSAN_BUILD) --output-on-failure $(SAN_X11)
	@$(TSAN_ENV) tools/with-xvfb.sh ctest --test-dir $(TSAN_BUILD) --output-on-failure $(SAN_GAME)

bench: build
	@for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
