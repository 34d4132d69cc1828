#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/TextureCache.h"
#include "platform/sdl/UiBatchBuilder.h"

namespace plat {

// Forward OpenGL ES 3.0 renderer: the lit, fogged, curved-horizon 3D pass, then the pixel-space UI pass.
// Needs the window's GL context current for its whole life; destroy it before the window.
class GlRenderer : public eng::Renderer {
 public:
  struct Options {
    std::string assetRoot;            // pictures are read from here; empty: eng::AssetRoot()
    const FontAtlas* font = nullptr;  // null: FontAtlas::Shared()
    LogSink log;                      // null: standard error
  };

  // Null and `error` filled when the shaders do not build (no usable GL context).
  static std::unique_ptr<GlRenderer> Create(const Options& options, std::string* error = nullptr);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Render(const eng::RenderFrame& frame, int width, int height) override;
  int DrawCallsLastFrame() const override { return drawCalls_; }

  // Off by default; the game turns it on (its meshes wind counter-clockwise; a mirroring view is handled).
  void SetBackfaceCulling(bool on) { cullBackFaces_ = on; }
  size_t CachedMeshCount() const { return meshes_.size(); }

  static constexpr uint64_t kMeshEvictFrames = 300;  // a mesh unused this long leaves the GPU

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;  // 0: nothing drawable (empty or broken mesh)
    GLenum indexType = GL_UNSIGNED_SHORT;
    uint64_t lastFrame = 0;
  };
  struct SceneProgram {
    std::unique_ptr<GlProgram> program;
    GLint view = -1, projection = -1, item = -1, toLight = -1, lightColor = -1, ambient = -1, fog = -1,
          fogColor = -1, bend = -1;
  };
  struct Prepared {
    uint64_t key;
    uint32_t index;
    GLuint texture;
  };

  GlRenderer() = default;
  bool Init(const Options& options, std::string* error);
  void Log(const std::string& line);
  const GpuMesh* MeshFor(const eng::Mesh& mesh);
  void Upload(const eng::Mesh& mesh, GpuMesh& gpu);
  void EvictMeshes();
  void RenderScene(const eng::RenderFrame& frame, int width, int height);
  void DrawItems(const eng::RenderFrame& frame, const std::vector<eng::DrawItem>& items, bool transparent,
                 int width, int height);
  void UseSceneProgram(int variant, const eng::RenderFrame& frame, int width, int height);
  void RenderUi(const eng::RenderFrame& frame, int width, int height);

  LogSink log_;
  std::unique_ptr<TextureCache> textures_;
  const FontAtlas* font_ = nullptr;
  GLuint fontTexture_ = 0;
  GLuint uiSampler_ = 0, sceneSampler_ = 0;

  SceneProgram scene_[2];  // 0 untextured, 1 textured
  int currentVariant_ = -1;
  bool variantReady_[2] = {false, false};
  bool cullBackFaces_ = false;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_set<uint64_t> brokenLogged_;
  std::vector<Prepared> prepared_;

  std::unique_ptr<GlProgram> ui_;
  GLint uiScreen_ = -1;
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  size_t uiQuadCapacity_ = 0;  // quads the index buffer covers
  UiBatchBuilder uiBuilder_;
  UiBatchBuilder::TextureLookup pictureLookup_;

  uint64_t frame_ = 0;
  int drawCalls_ = 0;
};

}  // namespace plat
