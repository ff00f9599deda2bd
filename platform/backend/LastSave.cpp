/*
 * Closes the settings from an atexit handler while a LastSave points the process-wide `guarded` at
 * them.
 */
#include "platform/backend/LastSave.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/core/Settings.h"

namespace eng {
namespace {

std::atomic<Settings*> guarded{nullptr};

void save_at_exit() {
  // Taking the pointer out as it is read means one close at most for each LastSave.
  Settings* settings = guarded.exchange(nullptr);
  if (!settings) return;
  if (const std::string err = settings->close(); !err.empty()) std::fprintf(stderr, "kovan-cycling: %s\n", err.c_str());
}

}  // namespace

LastSave::LastSave(Settings& settings) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(save_at_exit); });
  guarded.store(&settings);
}

LastSave::~LastSave() { guarded.store(nullptr); }

}  // namespace eng
