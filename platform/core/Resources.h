// Resources: pictures and sound clips of the content folder, loaded once per
// file and shared, and the listing of a named resource folder.
//
// A Picture or AudioClip is a cheap shared handle; the renderer and the audio
// device keep their decoded form in the handle's cache slot.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Decoded data kept by a backend beside a resource (a texture, a sound chunk).
struct BackendCache {
  virtual ~BackendCache() = default;
};

struct ResourceData {
  std::string name;            // as written in scene files ("rider_ride_1.svg", "Sprites/01.svg")
  std::filesystem::path path;  // full path
  mutable std::unique_ptr<BackendCache> cache;
};

struct Picture {
  std::shared_ptr<const ResourceData> data;
  explicit operator bool() const { return data != nullptr; }
  const std::string& name() const;
  friend bool operator==(const Picture& a, const Picture& b) { return a.data == b.data; }
};

struct AudioClip {
  std::shared_ptr<const ResourceData> data;
  explicit operator bool() const { return data != nullptr; }
  const std::string& name() const;
};

class Resources {
 public:
  explicit Resources(std::filesystem::path content_dir);

  const std::filesystem::path& content_dir() const { return content_; }
  std::filesystem::path scene_file(const std::string& scene) const;
  // Whether `scene` can name a scene file: a plain file name without a folder
  // ("1", "Homepage"), never a path that leaves content/scenes.
  static bool is_scene_name(const std::string& scene);
  // The content's scenes: the names of the .json files under content/scenes, in order.
  std::vector<std::string> scene_names() const;

  // A picture under content/pictures (or a path relative to content/ that
  // starts with a folder name, such as "Sprites/01.svg"); empty when the file
  // does not exist.
  Picture picture(const std::string& name);
  // A sound under content/sounds; empty when the file does not exist.
  AudioClip clip(const std::string& name);
  // Every picture (.png, .svg) of a resource folder under content/, in name order.
  std::vector<Picture> folder_pictures(const std::string& folder);
  // Forgets pictures and clips that nothing holds any more, with their decoded
  // textures and sounds (called when a scene has replaced another).
  void release_unused();
  // Everything handed out so far (the content checker decodes them all).
  std::vector<Picture> loaded_pictures() const;
  std::vector<AudioClip> loaded_clips() const;

 private:
  std::shared_ptr<const ResourceData> find(std::map<std::string, std::shared_ptr<const ResourceData>>& cache,
                                           const std::filesystem::path& path, const std::string& name);
  std::filesystem::path content_;
  std::map<std::string, std::shared_ptr<const ResourceData>> pictures_;
  std::map<std::string, std::shared_ptr<const ResourceData>> clips_;
};

}  // namespace eng
