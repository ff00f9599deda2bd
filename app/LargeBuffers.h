// How the process's allocator treats large buffers (decoded pictures, the
// surfaces textures are made from): set once at the start of the game, and of
// any program that stands for it in a measurement.
#pragma once

// Large buffers are mapped and given back when freed. glibc raises that
// threshold after the first such buffer is freed, so later pictures came from
// the heap (or a picture worker's arena) and their memory stayed: some 10 MB
// of a whole session's peak.
void give_large_buffers_back();
