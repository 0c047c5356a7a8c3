# Top-level commands: build, test, test-sanitize, demo, fuzz, lint, bench.
BUILD_DIR ?= build
SAN_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test test-sanitize demo fuzz lint bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize:
	cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SAN_DIR) -j $(JOBS)
	cd $(SAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Runs the four programs on the bundled examples, each in its own folder of $(DEMO_DIR), and lists
# what each run wrote there.
DEMO_DIR ?= $(BUILD_DIR)/demo
DEMO_RUNS = "xyzsplit urea.cif" "molsplit urea.cif" "symexpand urea.cif urea_P1.cif" \
            "pdbcryst urea.pdb urea_from_pdb.cif"

demo: build
	@rm -rf $(DEMO_DIR)
	@set -e; bin=$$(cd $(BUILD_DIR)/bin && pwd); \
	for run in $(DEMO_RUNS); do \
	  set -- $$run; prog=$$1; shift; dir=$(DEMO_DIR)/$$prog; \
	  mkdir -p $$dir; cp examples/$$1 $$dir/; \
	  echo; echo "=== $$prog $$* (in $$dir)"; \
	  (cd $$dir && $$bin/$$prog "$$@"); \
	  echo "--- $$prog wrote:"; \
	  (cd $$dir && for f in *; do [ "$$f" = "$$1" ] || echo "  $$f ($$(wc -c < "$$f") bytes)"; done); \
	done

# Every fuzz target for FUZZ_SECONDS each (default 60); a crash, sanitizer report, leak, input
# slower than 10 s or memory beyond 2 GB fails.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# clang-tidy, cppcheck and the portability check (tools/portability_check.sh); any finding fails.
lint:
	tools/static_analysis.sh

# Generates the synthetic crystals into $(BENCH_DIR)/crystals and times floor_read, xyzsplit and
# symexpand on each with a Release build (median of $(BENCH_RUNS) runs, time over floor_read's,
# peak memory, growth exponent). BENCH_SIZES=small leaves out the cells of 256k atoms and more.
BENCH_DIR ?= $(BUILD_DIR)/bench
BENCH_RUNS ?= 5

bench:
	cmake -S . -B $(BENCH_DIR)/release -DCMAKE_BUILD_TYPE=Release -DCV_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR)/release -j $(JOBS) --target xyzsplit symexpand make_crystals run_bench floor_read
	@mkdir -p $(BENCH_DIR)/crystals
	$(BENCH_DIR)/release/bin/make_crystals $(BENCH_DIR)/crystals
	$(BENCH_DIR)/release/bin/run_bench $(BENCH_DIR)/release/bin $(BENCH_DIR)/crystals $(BENCH_RUNS)

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR)
