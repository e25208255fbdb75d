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

# make run PROGRAM=path/to/prog.bas translates, compiles and runs a BASIC program.
run: build
	@case "$(PROGRAM)" in \
	  *.bas|*.BAS) $(BUILD)/basic run $(PROGRAM) ;; \
	  *) if [ -x $(PROGRAM) ]; then $(PROGRAM); else $(BUILD)/tests/prog_demo; fi ;; \
	esac

test: build
	@tools/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-unit: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# Sanitizer runs: the unit tests, then the X11 tests against sanitized programs with
# one scripted game session (the other game sessions add minutes and nothing new).
# A sanitizer report ends a program with a non-zero code, which fails its test.
SAN_X11 = -L x11 -E 'Game\.'
SAN_GAME = -R '^Game\.ShortestWalkToTheKitchenAndUseCarverWinsInGreen$$'
ASAN_ENV = ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
TSAN_ENV = TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp second_deadlock_stack=1 history_size=7"

# $(call sanitizer_run,build folder,cmake option,environment)
define sanitizer_run
	@cmake -S . -B $(1) $(2) -DRT_BENCH=OFF >/dev/null
	@cmake --build $(1) -j $(JOBS)
	@$(3) ctest --test-dir $(1) --output-on-failure -j $(JOBS) -L unit
	@$(3) tools/with-xvfb.sh ctest --test-dir $(1) --output-on-failure $(SAN_X11)
	@$(3) tools/with-xvfb.sh ctest --test-dir $(1) --output-on-failure $(SAN_GAME)
endef

test-asan: deps
	$(call sanitizer_run,$(ASAN_BUILD),-DRT_SANITIZE=ON,$(ASAN_ENV))

test-tsan: deps
	$(call sanitizer_run,$(TSAN_BUILD),-DRT_TSAN=ON,$(TSAN_ENV))

bench: build
	@for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
