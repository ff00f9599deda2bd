/*
 * Hands a store's whole text to a writer when the store's change count has moved, and reads such a
 * text back over a store. merge() needs no journal object and checks the whole text before its
 * first write.
 */
#include "platform/store/SettingsJournal.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace eng {

// Starts from the store's present count, so values loaded or merged before this are not copied
// until something changes.
SettingsJournal::SettingsJournal(SettingsStore& store, Writer writer, Log& log)
    : store_(store), writer_(std::move(writer)), log_(log), kept_(store.changes()) {}

bool SettingsJournal::keep() {
  const std::uint64_t changes = store_.changes();
  if (changes == kept_) return true;
  // Taken before the text: a change made while it is written is copied next time.
  kept_ = changes;
  if (writer_(store_.text())) {
    if (failing_) log_.info("Settings journal written again.");
    failing_ = false;
    return true;
  }
  if (!failing_)
    log_.error("Settings journal could not be written; values written just before the page closes may be lost.");
  failing_ = true;
  return false;
}

SettingsJournal::Merged SettingsJournal::merge(SettingsStore& store, std::string_view text, Log& log) {
  Merged merged;
  std::string why;
  const auto values = SettingsStore::parse(text, &why);
  if (!values) {
    merged.damaged = true;
    log.error("Settings journal is damaged (" + why + "); the saved settings file is used without it.");
    return merged;
  }
  for (const auto& [key, value] : *values) {
    // has() is asked too because read() also gives 0 for an absent key, and a journalled 0 must
    // still create it.
    if (store.has(key) && store.read(key) == value) continue;
    store.write(key, value);
    ++merged.changed;
  }
  if (merged.changed > 0)
    log.info("Settings journal: " + std::to_string(merged.changed) + (merged.changed == 1 ? " value" : " values") +
             " written after the last completed save taken.");
  return merged;
}

}  // namespace eng
