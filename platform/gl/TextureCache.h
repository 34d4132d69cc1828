#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

using LogSink = std::function<void(const std::string&)>;

// The mip levels below a picture of `channels` bytes a pixel, each half the one above (rounded down, at
// least 1) down to 1x1: each texel the bilinear average at its centre, so an even size averages 2x2 boxes.
// Tightly packed rows. What glGenerateMipmap gives, built on the processor, where a software GL takes
// a tenth of a second for a large picture.
std::vector<std::vector<uint8_t>> BuildMipLevels(const uint8_t* pixels, int width, int height, int channels);

// Uploads `pixels` and every mip level below it to the texture bound to GL_TEXTURE_2D. `format` is GL_RED
// (one byte a pixel) or GL_RGBA (four).
void UploadMipmapped(GLenum internalFormat, GLenum format, int width, int height, const uint8_t* pixels);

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
