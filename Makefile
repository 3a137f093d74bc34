# Front door: every target installs what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps build release run test test-portable test-nocharts bench package format format-check clean \
	windows-deps windows-sdk windows windows-installer test-windows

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
	@# The glob also matches each program's _autogen folder: run regular executable files only.
	@for b in build/bench/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

# The Debian package from the release build: build/release/ordivane_<version>_<arch>.deb
package: release
	cmake --build --preset release --target package

# Windows, cross-built here with MinGW-w64 against the libraries scripts/windows-sdk builds once
# (a little over an hour here, then cached). make windows: build/windows/stage holds ordivane.exe,
# ordivane-cli.exe and everything they load; make windows-installer: the setup program
# build/windows/Ordivane-<version>-setup.exe; make test-windows: every suite under Wine.
windows-deps:
	@bash scripts/install-deps --windows

windows-sdk: windows-deps
	bash scripts/windows-sdk

windows: windows-sdk
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target ordivane_programs
	rm -rf build/windows/stage
	cmake --install build/windows --prefix build/windows/stage

windows-installer: windows
	makensis -V2 -DSTAGE=$(CURDIR)/build/windows/stage -DOUTDIR=$(CURDIR)/build/windows \
		-X"!include $(CURDIR)/build/windows/windows/version.nsh" packaging/windows/ordivane.nsi

test-windows: windows-sdk
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	bash scripts/test-windows $(JOBS)

SOURCES_TO_FORMAT = find app analyzer cli tests bench main.cpp -name '*.cpp' -o -name '*.h'

format:
	$(SOURCES_TO_FORMAT) | xargs clang-format -i

# Fails on the first file that does not follow .clang-format.
format-check:
	$(SOURCES_TO_FORMAT) | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
