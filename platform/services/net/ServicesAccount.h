// ServicesAccount: "services_account.json" of the data folder: this device's
// id and, for each server, the player it signs in as and that player's bearer
// token. The token is a secret: the file is written with mode 0600 and the
// token never reaches a log line. A link to another player keeps the replaced
// account in the file ("replaced"), so no identity is thrown away.
#pragma once

#include <filesystem>
#include <string>

#include "platform/services/net/DurableFile.h"

namespace eng {

class Log;

class ServicesAccount {
 public:
  struct Player {
    std::string id, name, token;
    bool known() const { return !token.empty(); }
  };

  ServicesAccount(const std::filesystem::path& data_dir, std::string server, Log& log);

  // Reads the file (a damaged one is kept aside with a log line); makes the
  // device id on a first start.
  void load();
  const std::string& device() const { return device_; }
  const Player& player() const { return player_; }
  // Sets the player for this server and saves; false (and a log line) when the file could not be written.
  bool set_player(const Player& player);
  bool set_name(const std::string& name);
  const std::filesystem::path& path() const { return file_.path(); }

 private:
  bool save();

  DurableFile file_;
  std::string server_;
  Log& log_;
  std::string device_;
  Player player_;
  std::string text_;  // the file as last read or written
};

}  // namespace eng
