#include "platform/store/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace eng {
namespace {

constexpr std::string_view app_folder = "kovan-cycling";

bool absolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

// The home folder from the user database, for a process started without HOME.
std::string home_from_passwd() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::filesystem::path data_folder_for(std::string_view xdg_data_home, std::string_view home) {
  if (absolute(xdg_data_home)) return std::filesystem::path(xdg_data_home) / app_folder;
  if (absolute(home)) return std::filesystem::path(home) / ".local" / "share" / app_folder;
  // No usable home: a folder beside the working directory still keeps progress.
  return std::filesystem::path(".") / app_folder;
}

std::filesystem::path default_data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string home_dir = home ? home : "";
  if (!absolute(home_dir)) home_dir = home_from_passwd();
  return data_folder_for(xdg ? xdg : "", home_dir);
}

}  // namespace eng
