#include "platform/services/ServicesAutomation.h"

#include "platform/core/Engine.h"
#include "platform/services/Services.h"

namespace eng {

std::string services_command(Engine& engine, const std::vector<std::string>& words) {
  if (!engine.services()) return "no services in this run";
  return engine.services()->command(words);
}

nlohmann::ordered_json services_dump(Engine& engine) {
  if (!engine.services()) return {{"ads", nullptr}, {"services", nullptr}};
  return engine.services()->dump();
}

}  // namespace eng
