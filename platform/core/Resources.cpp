/*
 * Turns resource names into shared handles on files of the content folder, and lists the files of
 * some of its folders. Lookups go through find, which consults the map given by picture or clip
 * before the disk and stores there what it finds. The maps hold a reference of their own, so an
 * entry stays until release_unused runs, even when no handle is left.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <system_error>

namespace eng {

const std::string& Picture::name() const {
  static const std::string none;
  return data ? data->name : none;
}

const std::string& AudioClip::name() const {
  static const std::string none;
  return data ? data->name : none;
}

Resources::Resources(std::filesystem::path content_dir) : content_(std::move(content_dir)) {}

std::filesystem::path Resources::scene_file(const std::string& scene) const {
  return content_ / "scenes" / (scene + ".json");
}

bool Resources::is_scene_name(const std::string& scene) {
  if (scene.empty() || scene.size() > 255 || scene.front() == '.') return false;
  // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 name would be negative,
  // compare below 0x20 and be refused.
  for (const char ch : scene)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20) return false;
  return true;
}

std::vector<std::string> Resources::scene_names() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a folder that cannot be opened yields an empty range, so the result is an empty list.
  for (const auto& e : std::filesystem::directory_iterator(content_ / "scenes", ec)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && is_scene_name(stem) && e.is_regular_file(ec)) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const ResourceData> Resources::find(std::map<std::string, std::shared_ptr<const ResourceData>>& cache,
                                                    const std::filesystem::path& path, const std::string& name) {
  // A hit skips the checks and the disk. A failed lookup is not cached, so a file added later is
  // found by the next call.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::error_code ec;
  // Names are relative and may not climb out of the content folder.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' ||
      !std::filesystem::is_regular_file(path, ec))
    return nullptr;
  auto data = std::make_shared<ResourceData>();
  data->name = name;
  data->path = path;
  cache.emplace(name, data);
  return data;
}

Picture Resources::picture(const std::string& name) {
  // "a.svg" is looked up in the pictures folder, "Sprites/01.svg" from the content folder itself.
  // The name as given is the key, so "pictures/a.svg" and "a.svg" become two entries that compare
  // unequal.
  const bool in_folder = name.find('/') != std::string::npos;
  return Picture{find(pictures_, in_folder ? content_ / name : content_ / "pictures" / name, name)};
}

AudioClip Resources::clip(const std::string& name) { return AudioClip{find(clips_, content_ / "sounds" / name, name)}; }

std::vector<Picture> Resources::folder_pictures(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(content_ / folder, ec)) {
    const auto ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".png" || ext == ".svg")) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<Picture> out;
  for (const auto& n : names) out.push_back(picture(folder + "/" + n));
  return out;
}

void Resources::release_unused() {
  // A count of 1 is the map's own reference; erasing the entry then frees the ResourceData and its
  // cache slot.
  std::erase_if(pictures_, [](const auto& e) { return e.second.use_count() == 1; });
  std::erase_if(clips_, [](const auto& e) { return e.second.use_count() == 1; });
}

std::vector<Picture> Resources::loaded_pictures() const {
  std::vector<Picture> out;
  for (const auto& [name, data] : pictures_) out.push_back(Picture{data});
  return out;
}

std::vector<AudioClip> Resources::loaded_clips() const {
  std::vector<AudioClip> out;
  for (const auto& [name, data] : clips_) out.push_back(AudioClip{data});
  return out;
}

}  // namespace eng
