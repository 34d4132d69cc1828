#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/RenderScaleGovernor.h"
#include "platform/gl/TextureCache.h"
#include "platform/gl/UiBatchBuilder.h"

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

  // Makes every GL object again (programs, buffers, samplers, the font atlas; pictures, meshes and the
  // smaller scene target on their next use), so the next frame is drawn as before. After a lost context
  // is restored (the browser's WebGL) `contextLost` is true: the old names died with it and are only
  // forgotten. With a live context the old objects are deleted first. False and `error` filled when the
  // shaders do not build.
  bool Rebuild(bool contextLost, std::string* error = nullptr);
  int DrawCallsLastFrame() const override { return drawCalls_; }

  // Off by default; the game turns it on (its meshes wind counter-clockwise; a mirroring view is handled).
  void SetBackfaceCulling(bool on) { cullBackFaces_ = on; }
  size_t CachedMeshCount() const { return meshes_.size(); }

  // Fraction of the window's width and height the 3D pass is drawn at, clamped to [kMinRenderScale, 1];
  // the UI is always drawn at full resolution.
  void SetRenderScale(float scale);
  // Pictures found missing so far are looked for again when next drawn: the page's later assets arrived.
  void RetryMissingPictures();
  float RenderScale() const { return renderScale_; }
  static constexpr float kMinRenderScale = 0.5f;
  // Automatic scale: each frame waits for the GL to finish, is timed, and the scale follows the cost so a
  // frame stays within `budgetMs` (a step below the refresh interval). Off: the scale stays where it is set.
  void SetAutoRenderScale(bool on, float budgetMs = 14.0f);
  // Automatic scale judged on frame costs the caller measures (ReportFrameCost), for a GL whose drawing
  // happens after Render returns and out of its sight: the browser rasterizes WebGL in its own process,
  // so the renderer's own timing sees a few milliseconds whatever the size. The caller hands the time
  // between its frames; `budgetMs` is then what one refresh may take.
  void SetAutoRenderScaleByFrameCost(float budgetMs);
  void ReportFrameCost(float frameMs);

  // Draws the frame's 3D pass counting fragments instead of shading them: the mean per pixel of those that
  // pass the depth test (shaded) and of all the triangles cover (rasterized). Leaves counts in the framebuffer.
  struct Overdraw {
    double shaded = 0.0;
    double rasterized = 0.0;
  };
  Overdraw MeasureOverdraw(const eng::RenderFrame& frame, int width, int height);

  // Off by default: waits for the GL after each pass so its cost can be read (milliseconds).
  struct PassTimes {
    double clear = 0.0, scene = 0.0, upscale = 0.0, ui = 0.0;
  };
  void SetPassTiming(bool on) { passTiming_ = on; }
  const PassTimes& PassTimesLastFrame() const { return passTimes_; }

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
    GLint view = -1, projection = -1, material = -1, toLight = -1, lightColor = -1, ambient = -1, fog = -1,
          fogColor = -1, bend = -1;
  };
  struct Prepared {
    uint64_t key;
    uint32_t index;
    GLuint texture;
    uint32_t batch;
  };
  // One instanced draw: every item of the pass with this mesh and material.
  struct Batch {
    const eng::Mesh* mesh;
    const eng::Material* material;
    GLuint texture;
    uint32_t first, count;  // in instances_
  };
  // Materials batch by what they draw, not by which object holds it: the parts that were each given
  // their own instance of one colour still draw together.
  struct BatchKey {
    const eng::Mesh* mesh;
    const eng::Material* material;
    bool operator==(const BatchKey& o) const;
  };
  struct BatchKeyHash {
    size_t operator()(const BatchKey& k) const;
  };
  // What the vertex stage reads per instance (attributes kInstanceAttribute..+6).
  struct Instance {
    glm::mat4 model;
    glm::mat3 normal;
  };
  static constexpr GLuint kInstanceAttribute = 4;
  static constexpr GLuint kInstanceColumns = 7;

  GlRenderer() = default;
  bool Init(const Options& options, std::string* error);
  bool MakeGpuObjects(std::string* error);
  void ReleaseGpuObjects(bool deleteNames);
  void Log(const std::string& line);
  const GpuMesh* MeshFor(const eng::Mesh& mesh);
  void Upload(const eng::Mesh& mesh, GpuMesh& gpu);
  void EvictMeshes();
  void BeginFrame();
  void Clear(const eng::RenderFrame& frame, int width, int height);
  glm::ivec2 SceneSize(int width, int height) const;
  void EnsureSceneTarget(glm::ivec2 size);
  void StretchScene(int width, int height);
  enum class Count { None, Shaded, Rasterized };
  void RenderScene(const eng::RenderFrame& frame, int width, int height, Count count);
  double CountFragments(const eng::RenderFrame& frame, int width, int height, Count count);
  void DrawItems(const eng::RenderFrame& frame, const std::vector<eng::DrawItem>& items, bool transparent,
                 int width, int height);
  void UseSceneProgram(int variant, const eng::RenderFrame& frame, int width, int height);
  void RenderUi(const eng::RenderFrame& frame, int width, int height);

  LogSink log_;
  std::string assetRoot_;
  std::unique_ptr<TextureCache> textures_;
  const FontAtlas* font_ = nullptr;
  GLuint fontTexture_ = 0;
  GLuint uiSampler_ = 0, sceneSampler_ = 0;

  static constexpr int kSceneVariants = 3;
  static constexpr int kCountVariant = 2;
  SceneProgram scene_[kSceneVariants];  // 0 untextured, 1 textured, 2 fragment counting
  int currentVariant_ = -1;
  bool variantReady_[kSceneVariants] = {};
  bool counting_ = false;
  float renderScale_ = 1.0f;
  std::unique_ptr<RenderScaleGovernor> governor_;  // set while the scale is automatic
  bool governorTimesFrames_ = true;                // false: the caller reports each frame's cost
  GLuint sceneFbo_ = 0;
  GLuint sceneColor_ = 0;               // texture the smaller 3D pass is drawn into
  GLuint sceneDepth_ = 0;               // renderbuffer
  std::unique_ptr<GlProgram> stretch_;  // draws the scene texture over the window
  GLuint stretchVao_ = 0, stretchVbo_ = 0;
  GLuint stretchSampler_ = 0;
  glm::ivec2 sceneTargetSize_{0, 0};
  bool cullBackFaces_ = false;
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_set<uint64_t> brokenLogged_;
  std::vector<Prepared> prepared_;
  std::vector<Batch> batches_;
  std::unordered_map<BatchKey, uint32_t, BatchKeyHash> batchIndex_;
  std::vector<Instance> instances_;
  GLuint instanceVbo_ = 0;  // the pass' instances, written again for each pass

  struct UiProgram {
    std::unique_ptr<GlProgram> program;
    GLint screen = -1;
    int width = 0, height = 0;  // the screen size last handed to it
  };
  static constexpr int kUiModes = 3;
  UiProgram ui_[kUiModes];  // by UiBatchBuilder::Mode
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  size_t uiQuadCapacity_ = 0;  // quads the index buffer covers
  UiBatchBuilder uiBuilder_;
  UiBatchBuilder::TextureLookup pictureLookup_;

  uint64_t frame_ = 0;
  int drawCalls_ = 0;
  bool passTiming_ = false;
  PassTimes passTimes_;
};

}  // namespace plat
