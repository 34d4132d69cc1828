#pragma once
#include <GLES3/gl3.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace plat {

using LogSink = std::function<void(const std::string&)>;

// Pictures under the assets folder as GL textures, loaded on first use and kept by name.
// Stored premultiplied, so filtering at transparent edges does not darken them.
class TextureCache {
 public:
  TextureCache(std::string assetRoot, LogSink log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `name` ("Shop/Thumbnails/x.png"; ".png" is tried when missing), 0 when it cannot be
  // loaded; a missing picture is logged once.
  GLuint Get(const std::string& name);
  size_t Size() const { return textures_.size(); }
  // The context that held the textures is gone: the names are dropped without deleting them.
  void Forget() { textures_.clear(); }
  // Pictures that could not be loaded are looked for again at their next use (files arriving later).
  void ForgetMissing() {
    std::erase_if(textures_, [](const auto& kv) { return kv.second == 0; });
  }

 private:
  GLuint Load(const std::string& name);

  std::string root_;
  LogSink log_;
  std::unordered_map<std::string, GLuint> textures_;  // 0 remembers a failed load
};

}  // namespace plat
