# Builds for WebAssembly with Debian's emscripten (package emscripten), for
# Node: the web preset's core and tests, which run under Node as the
# windows-core preset's run under Wine. Debian's emscripten comes with its
# system libraries built, in a cache of its own that it never writes to
# (/usr/share/emscripten/cache), so a first build builds none of them and
# writes nothing outside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The core reports bad decks and failed conversions with exceptions, which
# emscripten would otherwise turn into aborts.
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
# The programs see the real file system (the decks in the source tree, the
# tests' temporary folders), grow their memory as a large deck needs, load
# their WebAssembly before main() runs (Node's fetch(), which emscripten's
# loader would otherwise use, cannot read a file path), and run their static
# objects' destructors on exit, as a test's folder made once for all its cases
# is removed by one.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1 \
-sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1")
# Linking with optimisations runs emscripten's JavaScript optimiser, which
# loads Debian's acorn (package node-acorn, in /usr/share/nodejs): Debian's
# Node looks there, a Node from elsewhere (NodeSource's, say) does not.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
