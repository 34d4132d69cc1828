#include "platform/gl/TextureCache.h"

#include <filesystem>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace plat {

TextureCache::TextureCache(std::string assetRoot, LogSink log)
    : root_(std::move(assetRoot)), log_(std::move(log)) {}

TextureCache::~TextureCache() {
  for (auto& [name, tex] : textures_)
    if (tex) glDeleteTextures(1, &tex);
}

GLuint TextureCache::Get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  GLuint tex = Load(name);
  textures_.emplace(name, tex);
  return tex;
}

GLuint TextureCache::Load(const std::string& name) {
  std::error_code ec;
  std::string path = root_ + "/" + name;
  if (!std::filesystem::is_regular_file(path, ec) && std::filesystem::is_regular_file(path + ".png", ec))
    path += ".png";
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    if (log_) log_("Renderer: cannot load picture \"" + name + "\" (" + stbi_failure_reason() + ")");
    return 0;
  }
  const size_t count = size_t(w) * size_t(h);
  for (size_t i = 0; i < count; ++i) {
    stbi_uc* p = data + i * 4;
    const unsigned a = p[3];
    for (int c = 0; c < 3; ++c) p[c] = stbi_uc((p[c] * a + 127) / 255);
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  stbi_image_free(data);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

}  // namespace plat
