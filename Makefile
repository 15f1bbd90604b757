# Entry points for people and CI; everything else is CMake.
PRESET ?= release
DEPS := cmake ninja-build g++ make libgtest-dev libgmock-dev libsqlite3-dev \
        libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev \
        python3-ezdxf
BIN := build/$(PRESET)/bin

.PHONY: deps configure build demo test sanitize clean

deps:
	@missing=""; for p in $(DEPS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	@[ -f build/$(PRESET)/build.ninja ] || cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $$(nproc)

demo: build
	$(BIN)/cadhost -l examples/demo.lsp

test: build
	ctest --preset $(PRESET)

sanitize:
	$(MAKE) test PRESET=sanitize

clean:
	rm -rf build
