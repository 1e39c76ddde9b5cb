# The two commands of the README. Each does its own set-up on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: all bootstrap build build-asan demo play test bench fuzz clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: bootstrap
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDREAD_SANITIZE=ON -DDREAD_BENCHMARKS=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Chapter 1 played through headless on the player's input alone: what happens, in
# a player's words with the time of each moment, then pictures and a sound clip
# of the chapter in DEMO_OUT (named at the end). Builds the command alone: the
# tests and benchmarks wait for make test and make bench.
DEMO_OUT ?= demo
demo: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target dread
	@scripts/demo $(BUILD) $(DEMO_OUT)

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

# Each libFuzzer target of fuzz/ for FUZZ_SECONDS (clang). Findings land in build-fuzz/findings;
# the growing corpora in build-fuzz/corpus, seeded from the replayed inputs of ctest.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = fuzz_scene fuzz_content fuzz_scenario fuzz_scenario_run fuzz_trail fuzz_sound fuzz_font fuzz_picture
export SEEDS_fuzz_scene = content/scenes tests/content/scenes tests/fixtures/loaders
export SEEDS_fuzz_content = fuzz/corpus/content
export SEEDS_fuzz_scenario = content/scenarios tests/content/scenarios
export SEEDS_fuzz_scenario_run = content/scenarios tests/content/scenarios
export SEEDS_fuzz_trail = fuzz/corpus/trail
export SEEDS_fuzz_sound = tests/content/sounds tests/fixtures/checker_sounds/sounds
export SEEDS_fuzz_font = fuzz/corpus/font
export SEEDS_fuzz_picture = content/pictures tests/content/pictures
fuzz:
	@scripts/bootstrap fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREAD_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@mkdir -p build-fuzz/findings
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=1 build-fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$t- build-fuzz/corpus/$$t $$(eval echo \$$SEEDS_$$t) $$(ls -d fuzz/regressions/$$t 2>/dev/null) >build-fuzz/$$t.log 2>&1; \
	  rc=$$?; grep -E "^Done|ERROR|SUMMARY|Test unit written|number_of_executed_units|peak_rss" build-fuzz/$$t.log; [ $$rc -eq 0 ] || exit $$rc; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
