# Entry points for people and CI; everything else is CMake.
PRESET ?= release
DEPS := cmake ninja-build g++ make libgtest-dev libgmock-dev libsqlite3-dev libicu-dev python3-ezdxf \
        libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev \
        libocct-data-exchange-dev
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

# A supply network drawn in a new project: the drawing, its DXF and the picture the README shows.
DEMO := build/demo
demo: build
	rm -rf $(DEMO) && mkdir -p $(DEMO)
	$(BIN)/cadhost --new-project $(DEMO)
	$(BIN)/cadhost $(DEMO)/supply.dwg -l examples/demo.lsp --save --dxf $(DEMO)/supply.dxf \
	  --svg examples/supply-network.svg

test: build
	ctest --preset $(PRESET)

sanitize:
	$(MAKE) test PRESET=sanitize

clean:
	rm -rf build
