# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds and starts Vaultwise
#   make test   installs what is missing, builds and runs every test
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
PREFIX     ?= /usr/local

.PHONY: all deps build run test windows-check sanitize-test bench format install clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVW_WERROR=ON $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/vaultwise

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows sources compiled by the MinGW-w64 cross compiler (syntax only),
# and the archive reader compiled and linked for Windows; `make test` runs
# them too, as the CTest tests windows_check and windows_reader_check.
windows-check: deps
	bash scripts/windows-check.sh
	bash scripts/windows-reader-check.sh

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVW_WERROR=ON -DVW_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The program with its library, translations and help below $(PREFIX)
# (lib/vaultwise, with a link in bin), a menu entry and the icon; the
# installed binaries carry no debugging information.
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)

# clang-format over every tracked .cpp, .h and .c file (the test format_check
# fails while one is not formatted).
format: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target format

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
