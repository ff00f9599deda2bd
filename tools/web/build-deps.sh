#!/usr/bin/env bash
# Builds the browser build's libraries from their Debian source packages with
# emscripten, once, into a cache:
#
#   build/web-deps/src/      the unpacked source packages (apt-get source)
#   build/web-deps/build/    one CMake build folder per library
#   build/web-deps/prefix/   headers, static libraries, CMake and pkg-config files
#   build/web-deps/stamps/   one line per library: what it was built from
#   build/web-deps/times.log how long each build took
#
# The page comes in two builds, one on threads and one without (for pages
# that are not cross-origin isolated); each needs its libraries compiled its
# way, so each has a cache of its own: THREADS=1 (the default) for the first,
# THREADS=0 for the second. Both unpack their sources into one folder
# (WEB_DEPS_SRC, the cache's src/ by default).
#
# A library is built again only when its stamp differs: the source version,
# the compiler's version, the flags or the recipe below changed. The versions
# are those of the native -dev packages when they are installed, so the
# browser and the desktop builds run the same library code.
#
# Usage: tools/web/build-deps.sh [CACHE_DIR]   (JOBS=N for the build jobs,
#        THREADS=0|1, WEB_DEPS_SRC=FOLDER)
set -euo pipefail
cd "$(dirname "$0")/../.."
CACHE=${1:-build/web-deps}
mkdir -p "$CACHE"
# The physical path: a cache reached through a link is the same cache (the
# stamps hold paths into it).
CACHE=$(cd "$CACHE" && pwd -P)
SRC=${WEB_DEPS_SRC:-$CACHE/src}
mkdir -p "$SRC"
SRC=$(cd "$SRC" && pwd -P)
BLD=$CACHE/build PREFIX=$CACHE/prefix STAMPS=$CACHE/stamps
mkdir -p "$SRC" "$BLD" "$PREFIX" "$STAMPS"
JOBS=${JOBS:-$(nproc)}
# emcc's JavaScript tools need Debian's node modules.
export NODE_PATH=/usr/share/nodejs
EMCC_VERSION=$(emcc --version | head -n 1)
# Every library is compiled without fused multiply-add contraction, like the
# native build, and for threads (pthreads) unless THREADS=0.
THREADS=${THREADS:-1}
if [ "$THREADS" = 1 ]; then
  FLAGS="-O2 -pthread -ffp-contract=off"
  SDL_THREAD_ARGS="-DSDL_THREADS=ON -DSDL_PTHREADS=ON -DSDL_ATOMIC=ON"
else
  FLAGS="-O2 -ffp-contract=off"
  SDL_THREAD_ARGS="-DSDL_THREADS=ON -DSDL_PTHREADS=OFF -DSDL_ATOMIC=ON"
fi

log() { echo "web-deps: $*"; }

# The source package's version: the native -dev package's when installed,
# else the one apt offers.
source_version() {  # SOURCE_PACKAGE NATIVE_BINARY_PACKAGE
  local v
  v=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
  [ -n "$v" ] || v=$(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | head -n 1)
  echo "$v"
}

# Unpacks SOURCE=VERSION under src/ once; prints the folder.
fetch() {  # SOURCE_PACKAGE VERSION
  local pkg=$1 ver=$2 upstream dir
  upstream=${ver#*:}
  upstream=${upstream%-*}
  dir=$SRC/$pkg-$upstream
  if [ ! -f "$dir/.fetched-$ver" ]; then
    rm -rf "$dir"
    (cd "$SRC" && apt-get source -q "$pkg=$ver" >"$SRC/$pkg.fetch.log" 2>&1) || {
      cat "$SRC/$pkg.fetch.log" >&2
      echo "web-deps: apt-get source $pkg=$ver failed" >&2
      exit 1
    }
    touch "$dir/.fetched-$ver"
  fi
  echo "$dir"
}

# Configures, builds and installs one library with emcmake unless its stamp matches.
build() {  # NAME SOURCE_PACKAGE NATIVE_PACKAGE CMAKE_ARGS...
  local name=$1 pkg=$2 native=$3
  shift 3
  local ver dir stamp want start ms secs
  ver=$(source_version "$pkg" "$native")
  stamp=$STAMPS/$name
  want="$pkg=$ver | $EMCC_VERSION | $FLAGS | $*"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    log "$name $ver: cached"
    return
  fi
  dir=$(fetch "$pkg" "$ver")
  log "$name $ver: building"
  start=$(date +%s%N)
  rm -rf "${BLD:?}/$name"
  emcmake cmake -S "$dir" -B "$BLD/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    "$@" >"$BLD/$name.configure.log" 2>&1 || {
      tail -n 40 "$BLD/$name.configure.log" >&2
      echo "web-deps: configuring $name failed (log: $BLD/$name.configure.log)" >&2
      exit 1
    }
  cmake --build "$BLD/$name" -j "$JOBS" >"$BLD/$name.build.log" 2>&1 &&
    cmake --install "$BLD/$name" >>"$BLD/$name.build.log" 2>&1 || {
      tail -n 40 "$BLD/$name.build.log" >&2
      echo "web-deps: building $name failed (log: $BLD/$name.build.log)" >&2
      exit 1
    }
  ms=$((($(date +%s%N) - start) / 1000000))
  secs=$((ms / 1000)).$(((ms % 1000) / 100))
  echo "$(date -u +%FT%TZ) $name $ver: $secs s with $JOBS jobs" >>"$CACHE/times.log"
  log "$name $ver: built in $secs s"
  echo "$want" >"$stamp"
}

# Everything below links against SDL2 and FreeType from the prefix.
SDL2_DIR=$PREFIX/lib/cmake/SDL2

# shellcheck disable=SC2086
build sdl2 libsdl2 libsdl2-dev \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF $SDL_THREAD_ARGS

build box2d box2d libbox2d-dev \
  -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

build nlohmann-json nlohmann-json3 nlohmann-json3-dev \
  -DJSON_BuildTests=OFF -DJSON_Install=ON -DBUILD_TESTING=OFF

# FreeType for SDL2_ttf (Debian's SDL2_ttf source leaves its copy out):
# TrueType outlines only, no compressed fonts, no PNG glyphs, no HarfBuzz.
build freetype freetype libfreetype-dev \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON

build sdl2-ttf libsdl2-ttf libsdl2-ttf-dev \
  -DSDL2_DIR="$SDL2_DIR" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a"

# PNG and SVG through SDL2_image's own decoders (stb_image, nanosvg).
build sdl2-image libsdl2-image libsdl2-image-dev \
  -DSDL2_DIR="$SDL2_DIR" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# SDL2_image's installed CMake package asks for libpng whenever PNG is on,
# though the stb_image backend it was built with needs none.
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
  "$PREFIX/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"

# WAV, and Ogg Vorbis through the stb_vorbis decoder SDL2_mixer carries (the
# page's sounds are Ogg Vorbis: a tenth of the bytes).
build sdl2-mixer libsdl2-mixer libsdl2-mixer-dev \
  -DSDL2_DIR="$SDL2_DIR" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON

log "libraries ready in $PREFIX"
