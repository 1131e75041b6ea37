# zestrel: `make run` and `make test` on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# MiB per second the stand-in site of `make run` takes block uploads at
# (0: full speed).
UPLOAD_RATE ?= 8

# The sanitizer build has a folder of its own.
SANITIZE_BUILD ?= build-sanitize
# Leaks of Qt's own plugins and the libraries they load are not ours.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps build run test test-sanitize test-explore test-mutants screens bench-store bench-upload bench-gui bench-requests clean

all: build

deps:
	@bash scripts/install-deps.sh

# A build folder is configured when it has no cache yet, and only once the
# packages are in: deps is an order-only prerequisite, so with -j the
# configure no longer runs beside the install (and fails for want of what it
# installs). A configure that fails leaves a cache but no build system; its
# cache goes, so the next make configures again.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) || { rm -f $@; exit 1; }

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@UPLOAD_RATE=$(UPLOAD_RATE) bash scripts/run.sh $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (optimised lightly, line tables only, to keep the build short).
$(SANITIZE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(SANITIZE_BUILD) -DZESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=None \
		-DCMAKE_CXX_FLAGS="-O1 -g1" $(CMAKE_FLAGS) || { rm -f $@; exit 1; }

test-sanitize: deps $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure -j $(JOBS)

# New seeds of the state-machine test of the main window: SEEDS seeds from
# SEED_START (default: from the time), STEPS steps each, spread over JOBS
# programs; every failure is shortened and printed with its seed and steps,
# then how often each action met each kind of state.
# `make test-explore SEED=n` replays one seed, printing its steps
# (KEEP=3,5,9-12: only those steps, as a shortened failure names them).
SEEDS ?= 200
STEPS ?= 40
test-explore: build
	@bash scripts/explore.sh $(BUILD) "$(SEEDS)" "$(STEPS)" "$(SEED_START)" "$(JOBS)" "$(SEED)" "$(KEEP)"

# Known faults put back one at a time (tests/mutants/): each must make the
# state-machine test fail, with the fixed seeds or MUTANT_SEEDS new seeds
# (from MUTANT_START) of STEPS steps in JOBS programs; prints a table.
# MUTANTS=04,withdraw selects some; MUTANT_FIXED=0 (in the environment) runs
# the new seeds alone. Works in a copy of the tree.
MUTANT_SEEDS ?= 200
MUTANT_START ?= 900000
test-mutants: deps
	@bash scripts/mutants.sh $(BUILD) "$(MUTANTS)" "$(MUTANT_SEEDS)" "$(STEPS)" "$(JOBS)" "$(MUTANT_START)"

screens: build
	@bash scripts/screens.sh $(BUILD)

bench-store: build
	@$(BUILD)/bench_store

bench-upload: build
	@bash bench/upload.sh $(BUILD)

bench-gui: build
	@bash bench/gui.sh $(BUILD)

bench-requests: build
	@bash bench/requests.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
