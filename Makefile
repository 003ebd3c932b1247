# Two commands do everything on a fresh Debian machine:
#   make run   - install what is missing, build, start the ZP4 Utility
#   make test  - install what is missing, build with sanitizers, run every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test setup build build-test build-clang bench clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZP4_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	./build/ZP4Utility

build-test: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZP4_SANITIZE=ON -DZP4_TESTS=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The program compiled once more with clang (compile only, warnings on, no
# tests): the code must build with both of Debian's C++ compilers.
build-clang:
	@bash scripts/setup.sh clang
	cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DZP4_TESTS=OFF
	cmake --build build-clang -j $(JOBS)

# A full firmware load into the test radio at 9600 baud: block phase against
# the wire floor, CPU against wall time. Then the editors' and the
# configuration's exchanges, each against its wire floor. Each prints where
# the time over its floor goes (the program's turnaround, the test radio's,
# the pseudo-terminal's); the limits hold for the program's part. Optimised
# build, no sanitizers. Both run; it fails when either does.
bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZP4_TESTS=ON -DZP4_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target fwload_bench exchange_bench
	QT_QPA_PLATFORM=offscreen ./build-bench/fwload_bench; status=$$?; \
	QT_QPA_PLATFORM=offscreen ./build-bench/exchange_bench && exit $$status

clean:
	rm -rf build build-test build-clang build-bench
