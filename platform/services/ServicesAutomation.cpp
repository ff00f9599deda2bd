/*
 * Forwards script commands and dump requests to the engine's providers; without them a command
 * gets an error text and the dump keeps both keys, set to null.
 */
#include "platform/services/ServicesAutomation.h"

#include "platform/core/Engine.h"
#include "platform/services/Services.h"

namespace eng {

std::string services_command(Engine& engine, const std::vector<std::string>& words) {
  if (!services(engine)) return "no services in this run";
  return services(engine)->command(words);
}

nlohmann::ordered_json services_dump(Engine& engine) {
  if (!services(engine)) return {{"ads", nullptr}, {"services", nullptr}};
  return services(engine)->dump();
}

}  // namespace eng
