# The two commands of the README. Each does its own set-up on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: all bootstrap build build-asan demo play test bench clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: bootstrap
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDREAD_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Chapter 1 played through headless on the player's input alone; prints the summary.
demo: build
	$(BUILD)/dread run content/scenarios/walkthrough/chapter1.yaml --quiet

# A window on the game: the main menu, or SCENE=level1. Keyboard and mouse; F1 hides the inspector.
play: build
	$(BUILD)/dread play $(SCENE)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	scripts/same-across-builds $(BUILD) $(ASAN_BUILD)

bench: bootstrap
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target dread_bench dread_view_bench
	build-bench/dread_bench
	build-bench/dread_view_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench
