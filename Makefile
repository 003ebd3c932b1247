# Two commands do everything on a fresh Debian machine:
#   make run   - install what is missing, build, start the ZP4 Utility
#   make test  - install what is missing, build with sanitizers, run every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test setup build build-test clean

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

clean:
	rm -rf build build-test
