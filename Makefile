# Front door: every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build release run test test-portable test-nocharts bench format clean

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: release
	./build/release/ordivane

test: build
	QT_QPA_PLATFORM=offscreen ctest --preset dev -j $(JOBS)

# The generic form of every platform seam (what Windows, macOS and other systems run), on Linux.
test-portable: deps
	cmake --preset portable
	cmake --build --preset portable -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --preset portable -j $(JOBS)

test-nocharts: deps
	cmake --preset nocharts
	cmake --build --preset nocharts -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --preset nocharts -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && { echo "== $$b"; "$$b" || exit 1; }; done

format:
	find app tests bench main.cpp -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
