# Builds the engine with CMake for those who build with make, such as the workers of a
# distributed testing framework:
#
#   make EXE=/path/to/binary CXX=clang++    # the engine, a release build, copied to EXE
#   make bench                               # then `EXE bench`: its last line is N nodes M nps
#   make clean                               # removes the build directories of this file
#
# Each compiler gets a build directory of its own under build-make/, without the tests.
# `make -jN` passes N on to the build.

EXE ?= torvane
CXX ?= g++
BUILD_ROOT := build-make
BUILD_DIR := $(BUILD_ROOT)/$(notdir $(firstword $(CXX)))

ifeq ($(OS),Windows_NT)
  BINARY := $(BUILD_DIR)/torvane.exe
else
  BINARY := $(BUILD_DIR)/torvane
endif

# Ninja when there is one, make's own generator otherwise.
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
# Expanded in the recipe, where MAKEFLAGS holds -jN.
JOBS = $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS)))
PARALLEL = $(if $(JOBS),--parallel $(JOBS),)

.PHONY: all bench clean

all:
	cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CXX_COMPILER="$(CXX)" -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR) --target torvane $(PARALLEL)
	mkdir -p "$(dir $(EXE))"
	cp $(BINARY) "$(EXE)"

bench: all
	"$(abspath $(EXE))" bench

clean:
	rm -rf $(BUILD_ROOT)
