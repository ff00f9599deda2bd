# Reliability campaigns: `make fuzz` runs every libFuzzer target for
# FUZZ_SECONDS each (clang build in build/fuzz); `make soak` runs the long
# store kill campaign (KC_SOAK=1) in the sanitizer build. A target with a
# dictionary (fuzz/dict/<target>.dict: the words and the awkward numbers of its
# input, such as nan, inf and 1e39) is given it.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := scene_file settings_file script recording services_config svg_file wav_file
FUZZ_BUILD := build/fuzz

.PHONY: fuzz fuzz-build soak

fuzz-build: deps
	cmake -B $(FUZZ_BUILD) -S . -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKC_TESTS=OFF -DKC_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) --target $(foreach t,$(FUZZ_TARGETS),kc-fuzz-$(subst _,-,$(t)))

# New inputs go to build/fuzz/corpus/<target>; crashes to build/fuzz/crashes/.
# A crash stops the run: copy its input to fuzz/regressions/<target>/ with the fix.
fuzz: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do \
	  work=$(FUZZ_BUILD)/corpus/$$t; mkdir -p $$work $(FUZZ_BUILD)/crashes; \
	  echo "== fuzz $$t for $(FUZZ_SECONDS) s"; \
	  log=$(FUZZ_BUILD)/$$t.log; \
	  dict=""; [ -f fuzz/dict/$$t.dict ] && dict="-dict=fuzz/dict/$$t.dict"; \
	  seen=""; [ -d fuzz/regressions/$$t ] && seen=fuzz/regressions/$$t; \
	  if ! SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	    $(FUZZ_BUILD)/fuzz/kc-fuzz-$$(echo $$t | tr _ -) $$work fuzz/corpus/$$t $$seen $$dict \
	      -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- >$$log 2>&1; then \
	    tail -n 40 $$log; echo "fuzz $$t: crashed, input in $(FUZZ_BUILD)/crashes/"; exit 1; \
	  fi; \
	  grep -E 'stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' $$log; \
	done

soak: build
	KC_SOAK=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  ./build/$(PRESET)/tests/kc-tests --gtest_filter='StoreKill.*:*FuzzReplay*:BadInput.*'
