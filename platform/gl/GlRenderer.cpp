/*
 * Draws a frame in layers: clear, the 3D items as instanced batches, then the UI quads on top,
 * with the 3D part optionally rendered smaller and stretched. Meshes are uploaded on first use and
 * dropped after going undrawn for a while, and the render scale may follow measured frame costs.
 * The passes share one GL context and a few cached facts about it, chiefly which scene program is
 * current and which ones have this frame's uniforms; code that switches programs must reset the
 * former. BeginFrame has to run before scene drawing, since it clears those facts and advances the
 * frame number that eviction counts by. The same drawing path, with another shader and blend mode,
 * also measures overdraw.
 */
#include "platform/gl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/io/Assets.h"

namespace plat {

namespace {

// One float attribute of the bound vertex array, read from vertices of type V.
template <class V>
void FloatAttribute(GLuint index, GLint count, size_t offset) {
  // The pointer call records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
  // vertex buffer and the vertex array must both be bound before this is used.
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(offset));
}

// Lighting and fog are per vertex: the art is low-poly flat colour, and llvmpipe pays per fragment.
// Untextured meshes get their fogged colour whole from the vertex stage: a face's lit colour is the
// same at its three corners, so mixing the fog in before interpolating gives the same picture, and the
// fragment stage only writes what it is handed.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;         // per instance, locations 4..7
layout(location = 8) in mat3 aNormalMatrix;  // per instance, locations 8..10
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec4 uMaterial[2];  // colour, (unlit, opaque, -, -)
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uFog;   // start, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec2 uBend;  // x and y offset per unit of depth squared
out vec4 vColor;  // premultiplied; fogged already unless textured
#ifdef TEXTURED
out float vFog;
out vec2 vUv;
flat out float vOpaque;
#endif
void main() {
  vec4 viewPos = uView * (aModel * vec4(aPosition, 1.0));
  float fog = clamp((length(viewPos.xyz) - uFog.x) * uFog.y, 0.0, 1.0);
  float depth = max(-viewPos.z, 0.0);
  viewPos.xy += uBend * (depth * depth);
  gl_Position = uProjection * viewPos;
  vec3 n = normalize(aNormalMatrix * aNormal);
  vec3 light = uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
  light = mix(light, vec3(1.0), uMaterial[1].x);
  vec4 c = aColor * uMaterial[0] * vec4(light, 1.0);
  c.rgb *= c.a;  // premultiplied, like the textures
  c.a = max(c.a, uMaterial[1].y);  // an opaque mesh leaves the picture opaque whatever its vertex alpha
#ifdef TEXTURED
  vColor = c;
  vFog = fog;
  vUv = aUv;
  vOpaque = uMaterial[1].y;
#else
  vColor = vec4(mix(c.rgb, uFogColor * c.a, fog), c.a);
#endif
}
)";

const char* kSceneFragment = R"(
precision mediump float;
in vec4 vColor;
#ifdef TEXTURED
in float vFog;
in vec2 vUv;
flat in float vOpaque;
uniform highp vec3 uFogColor;  // shared with the vertex stage, so at its precision
uniform sampler2D uTexture;
#endif
layout(location = 0) out vec4 oColor;
void main() {
#ifdef TEXTURED
  vec4 c = vColor * texture(uTexture, vUv);
  oColor = vec4(mix(c.rgb, uFogColor * c.a, vFog), max(c.a, vOpaque));
#else
  oColor = vColor;
#endif
}
)";

// Positions are in pixels from the top left corner, with y flipped on the way to clip space. On an
// 800 by 600 screen, (200, 150) becomes 200 / 800 * 2 - 1 = -0.5 and 1 - 150 / 600 * 2 = 0.5.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
#ifndef GLYPH
out vec2 vLocal;
flat out vec4 vShape;
#endif
void main() {
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
#ifndef GLYPH
  vLocal = aLocal;
  vShape = aShape;
#endif
}
)";

// One shader per batch mode (PICTURE, GLYPH or neither for plain fills), so a fragment pays only for
// what its mode needs: a software GL runs every branch of a shader, and the texture fetch is the dear part.
// Images are cut in the fragment stage: a signed-distance rounded box, and for dials the clockwise pie
// from 12 o'clock by angle; both anti-aliased over about a pixel.
const char* kUiFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
#ifdef GLYPH
uniform sampler2D uTexture;
#else
in vec2 vLocal;
flat in vec4 vShape;  // half width, half height, corner radius, radial fill (2: none)
#endif
#ifdef PICTURE
uniform sampler2D uTexture;
#endif
layout(location = 0) out vec4 oColor;
void main() {
#ifdef GLYPH
  float coverage = texture(uTexture, vUv).r;
  oColor = vec4(vColor.rgb, 1.0) * (vColor.a * coverage);
#else
  vec2 q = abs(vLocal) - vShape.xy + vShape.z;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
  float coverage = clamp(0.5 - d, 0.0, 1.0);
  if (vShape.w < 1.5) {
    float r = length(vLocal);
    float a = r > 0.0 ? atan(vLocal.x, -vLocal.y) : 0.0;
    if (a < 0.0) a += 6.2831853;
    float end = vShape.w * 6.2831853;
    coverage *= clamp((end - a) * r + 0.5, 0.0, 1.0) * clamp(a * r + 0.5, 0.0, 1.0);
  }
#ifdef PICTURE
  vec4 texel = texture(uTexture, vUv);
  oColor = vec4(texel.rgb * vColor.rgb, texel.a) * (vColor.a * coverage);
#else
  oColor = vec4(vColor.rgb, 1.0) * (vColor.a * coverage);
#endif
#endif
}
)";

// The smaller 3D pass stretched over the window: one bilinear fetch per pixel from a single-level texture,
// no blending, no depth. On llvmpipe this costs about two thirds of a glBlitFramebuffer doing the same.
const char* kStretchVertex = R"(
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
  vUv = aPosition * 0.5 + 0.5;
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
const char* kStretchFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
layout(location = 0) out vec4 oColor;
void main() { oColor = texture(uTexture, vUv); }
)";

// Overdraw count: every fragment that passes the depth test adds one step of red.
const char* kCountFragment = R"(
precision mediump float;
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(1.0 / 255.0, 0.0, 0.0, 1.0 / 255.0); }
)";

// GLSL ES wants the #version directive before anything else, so the define can only go between it
// and the body. The shader texts above therefore carry no version line of their own.
std::string WithHeader(const char* body, const char* define = nullptr) {
  std::string s = "#version 300 es\n";
  if (define) s = s + "#define " + define + "\n";
  return s + body;
}

// A sampler bound to a texture unit overrides the filter and wrap settings of the texture itself.
// That lets one cached picture repeat on a mesh and clamp in the UI without touching the texture.
GLuint MakeSampler(GLenum wrap) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
  return s;
}

// One shared object, so its address outlives the batches that point at it, and items without a
// material compare equal by pointer.
const eng::Material& DefaultMaterial() {
  static const eng::Material m;
  return m;
}

}  // namespace

// Materials match by address or else by content, so separate objects with the same look still
// share a draw. A batch is drawn with the material of its first item: a material field that
// drawing starts to read must be compared here too, or items would take on another one's look.
// Both material pointers must be non-null.
bool GlRenderer::BatchKey::operator==(const BatchKey& o) const {
  const eng::Material& a = *material;
  const eng::Material& b = *o.material;
  return mesh == o.mesh && (material == o.material ||
                            (a.color == b.color && a.transparent == b.transparent && a.unlit == b.unlit &&
                             a.doubleSided == b.doubleSided && a.texture == b.texture));
}

// Hashes the material's content and not its address, because equal keys must give equal hashes and
// operator== accepts equal content at different addresses. A field may be left out here at the
// price of collisions, but a field that operator== ignores must not be added.
size_t GlRenderer::BatchKeyHash::operator()(const BatchKey& k) const {
  const eng::Material& m = *k.material;
  size_t h = std::hash<const void*>()(k.mesh);
  const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  for (int c = 0; c < 4; ++c) mix(std::hash<float>()(m.color[c]));
  mix(std::hash<std::string>()(m.texture));
  // Each flag gets its own bit: transparent and double-sided but lit gives 1 | 4 = 5.
  mix(size_t(m.transparent) | size_t(m.unlit) << 1 | size_t(m.doubleSided) << 2);
  return h;
}

// If Init fails, the half-built renderer is destroyed on return, and its destructor deletes the GL
// objects made up to that point.
std::unique_ptr<GlRenderer> GlRenderer::Create(const Options& options, std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->Init(options, error)) return nullptr;
  return r;
}

bool GlRenderer::Init(const Options& options, std::string* error) {
  log_ = options.log;
  assetRoot_ = options.assetRoot.empty() ? eng::AssetRoot() : options.assetRoot;
  font_ = options.font ? options.font : &FontAtlas::Shared();
  if (!font_->Ok()) Log("Renderer: no font, texts are not drawn (" + font_->Error() + ")");
  // Reads textures_ at the time of the call, so the lookup goes on working after Rebuild has put a
  // new cache in its place.
  pictureLookup_ = [this](const std::string& name) -> uint32_t { return textures_->Get(name); };
  prepared_.reserve(512);
  return MakeGpuObjects(error);
}

// Only GL objects are replaced. The scale, the governor, the log, the font and the asset root stay
// as they were, so the caller need not set them again.
bool GlRenderer::Rebuild(bool contextLost, std::string* error) {
  ReleaseGpuObjects(!contextLost);
  return MakeGpuObjects(error);
}

// Every GL object the renderer owns is made here, at creation and again by Rebuild; what is drawn on
// demand (meshes, pictures, the smaller scene target) starts empty and is made again on first use.
bool GlRenderer::MakeGpuObjects(std::string* error) {
  // glGetString gives null when no context is current, which makes it a cheap test before the
  // first real GL work.
  if (!glGetString(GL_VERSION)) {
    if (error) *error = "no current GL context";
    return false;
  }
  for (int v = 0; v < kSceneVariants; ++v) {
    std::string err;
    SceneProgram& p = scene_[v];
    const char* fragment = v == kCountVariant ? kCountFragment : kSceneFragment;
    // The variant numbers are a contract with DrawItems, which picks 1 for a batch with a texture,
    // 0 for one without and kCountVariant while counting.
    const char* define = v == 1 ? "TEXTURED" : nullptr;
    p.program = GlProgram::Create(WithHeader(kSceneVertex, define), WithHeader(fragment, define), &err);
    if (!p.program) {
      if (error) *error = "scene shader: " + err;
      return false;
    }
    p.view = p.program->Uniform("uView");
    p.projection = p.program->Uniform("uProjection");
    p.material = p.program->Uniform("uMaterial");
    p.toLight = p.program->Uniform("uToLight");
    p.lightColor = p.program->Uniform("uLightColor");
    p.ambient = p.program->Uniform("uAmbient");
    p.fog = p.program->Uniform("uFog");
    p.fogColor = p.program->Uniform("uFogColor");
    p.bend = p.program->Uniform("uBend");
    glUseProgram(p.program->Id());
    // Only the textured variant has this uniform. For the others the location is -1, which
    // glUniform1i silently ignores; the same holds for the locations above that a variant does not
    // use.
    glUniform1i(p.program->Uniform("uTexture"), 0);
  }
  static constexpr const char* kUiDefines[kUiModes] = {nullptr, "PICTURE", "GLYPH"};  // by batch mode
  for (int m = 0; m < kUiModes; ++m) {
    std::string err;
    UiProgram& p = ui_[m];
    p.program =
        GlProgram::Create(WithHeader(kUiVertex, kUiDefines[m]), WithHeader(kUiFragment, kUiDefines[m]), &err);
    if (!p.program) {
      if (error) *error = "UI shader: " + err;
      return false;
    }
    p.screen = p.program->Uniform("uScreen");
    glUseProgram(p.program->Id());
    // The solid mode is compiled without a define and so has no sampler to set.
    if (m != UiBatchBuilder::kSolid) glUniform1i(p.program->Uniform("uTexture"), 0);
  }

  {
    std::string err;
    stretch_ = GlProgram::Create(WithHeader(kStretchVertex), WithHeader(kStretchFragment), &err);
    if (!stretch_) {
      if (error) *error = "stretch shader: " + err;
      return false;
    }
    glUseProgram(stretch_->Id());
    glUniform1i(stretch_->Uniform("uTexture"), 0);
    // Four clip-space corners in triangle strip order. The vertex shader turns them into texture
    // coordinates: (1, -1) reads the texture at (1, 0).
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &stretchVao_);
    glGenBuffers(1, &stretchVbo_);
    glBindVertexArray(stretchVao_);
    glBindBuffer(GL_ARRAY_BUFFER, stretchVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glGenSamplers(1, &stretchSampler_);
    // The scene target has a single level, so the filter asks for no mipmaps. Clamping keeps the
    // bilinear fetch at the window's edge from blending in the opposite side.
    glSamplerParameteri(stretchSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(stretchSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(stretchSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(stretchSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  glGenBuffers(1, &instanceVbo_);
  uiSampler_ = MakeSampler(GL_CLAMP_TO_EDGE);
  sceneSampler_ = MakeSampler(GL_REPEAT);

  textures_ = std::make_unique<TextureCache>(assetRoot_, [this](const std::string& line) { Log(line); });
  // Without a usable font fontTexture_ stays 0, and RenderUi hands the batch builder a null font
  // instead.
  if (font_->Ok()) {
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // One channel is enough, since the glyph shader reads red as coverage and takes the colour
    // from the vertex.
    UploadMipmapped(GL_R8, GL_RED, font_->Width(), font_->Height(), font_->Pixels().data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // UI quads: one stream buffer, attributes laid out once.
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  // The element buffer binding is stored in the vertex array, so the array must be bound first.
  // RenderUi relies on this when it uploads indices with nothing but uiVao_ bound.
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  using V = UiBatchBuilder::Vertex;
  FloatAttribute<V>(0, 2, offsetof(V, x));
  FloatAttribute<V>(1, 2, offsetof(V, u));
  FloatAttribute<V>(2, 4, offsetof(V, r));
  FloatAttribute<V>(3, 2, offsetof(V, lx));
  FloatAttribute<V>(4, 4, offsetof(V, halfW));
  glBindVertexArray(0);
  return true;
}

// With `deleteNames` false the context that held them is gone (a lost WebGL context): the names are only
// forgotten, since deleting them would touch objects of a context that no longer exists.
void GlRenderer::ReleaseGpuObjects(bool deleteNames) {
  if (deleteNames) {
    // Meshes that failed validation have an entry but no GL objects; their names are 0, which the
    // delete calls ignore.
    for (auto& [id, m] : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (uiSampler_) glDeleteSamplers(1, &uiSampler_);
    if (sceneSampler_) glDeleteSamplers(1, &sceneSampler_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (stretchVao_) glDeleteVertexArrays(1, &stretchVao_);
    if (stretchVbo_) glDeleteBuffers(1, &stretchVbo_);
    if (stretchSampler_) glDeleteSamplers(1, &stretchSampler_);
  } else {
    if (textures_) textures_->Forget();
    // GlProgram deletes its program in its destructor, so each one must let go of its name before
    // the resets below destroy it.
    for (SceneProgram& p : scene_)
      if (p.program) p.program->Forget();
    for (UiProgram& p : ui_)
      if (p.program) p.program->Forget();
    if (stretch_) stretch_->Forget();
  }
  meshes_.clear();
  brokenLogged_.clear();
  textures_.reset();
  // Assigning an empty value destroys the old GlProgram, and with a live context this is what
  // deletes the GL program. It also drops uniform locations and the remembered screen size, which
  // mean nothing for the next program.
  for (SceneProgram& p : scene_) p = SceneProgram{};
  for (UiProgram& p : ui_) p = UiProgram{};
  stretch_.reset();
  uiVao_ = uiVbo_ = uiIbo_ = 0;
  instanceVbo_ = 0;
  // Has to go back to 0 with the buffer: a kept capacity would make RenderUi believe the new,
  // empty index buffer is already filled.
  uiQuadCapacity_ = 0;
  fontTexture_ = uiSampler_ = sceneSampler_ = 0;
  sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
  sceneTargetSize_ = {0, 0};
  stretchVao_ = stretchVbo_ = stretchSampler_ = 0;
  currentVariant_ = -1;
  for (bool& ready : variantReady_) ready = false;
}

GlRenderer::~GlRenderer() {
  // Deletes names, so the context that made them must be current here.
  ReleaseGpuObjects(true);
}

void GlRenderer::Log(const std::string& line) {
  if (log_)
    log_(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Fills `gpu` only for a sound mesh. Otherwise it returns with indexCount still 0, which MeshFor
// takes as the sign not to draw. Leaves no vertex array bound.
void GlRenderer::Upload(const eng::Mesh& mesh, GpuMesh& gpu) {
  const size_t nv = mesh.vertices.size();
  // Whole triangles only, and each index must name an existing vertex: with 4 vertices, an index
  // of 4 rejects the mesh. This keeps the GL from reading past the vertex buffer.
  const bool valid =
      nv > 0 && !mesh.indices.empty() && mesh.indices.size() % 3 == 0 &&
      std::all_of(mesh.indices.begin(), mesh.indices.end(), [nv](uint32_t i) { return i < nv; });
  if (!valid) {
    // insert reports true just the first time, so a broken mesh is logged once and not again until
    // its entry is evicted or the GL objects are rebuilt.
    if (brokenLogged_.insert(mesh.id).second)
      Log("Renderer: mesh \"" + mesh.name + "\" is empty or has indices out of range; not drawn");
    return;
  }
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ibo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nv * sizeof(eng::Vertex)), mesh.vertices.data(), GL_STATIC_DRAW);
  using V = eng::Vertex;
  FloatAttribute<V>(0, 3, offsetof(V, position));
  FloatAttribute<V>(1, 3, offsetof(V, normal));
  FloatAttribute<V>(2, 4, offsetof(V, color));
  FloatAttribute<V>(3, 2, offsetof(V, uv));
  // The placement comes per instance from the frame's instance buffer, pointed at for each draw.
  for (GLuint a = kInstanceAttribute; a < kInstanceAttribute + kInstanceColumns; ++a) {
    glEnableVertexAttribArray(a);
    // Divisor 1 makes these columns advance once per instance and not once per vertex, so a whole
    // copy of the mesh shares one placement.
    glVertexAttribDivisor(a, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  // With 65535 vertices the largest valid index is 65534, which fits in 16 bits and halves the
  // index memory. One vertex more moves the mesh to 32-bit indices. The draw call needs the
  // matching indexType.
  if (nv <= 0xFFFF) {
    std::vector<uint16_t> small(mesh.indices.begin(), mesh.indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(small.size() * 2), small.data(), GL_STATIC_DRAW);
    gpu.indexType = GL_UNSIGNED_SHORT;
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * 4), mesh.indices.data(),
                 GL_STATIC_DRAW);
    gpu.indexType = GL_UNSIGNED_INT;
  }
  // Unbound so that a later bind of some other index buffer cannot replace the one recorded in
  // this mesh's vertex array.
  glBindVertexArray(0);
  gpu.indexCount = GLsizei(mesh.indices.size());
}

// Looks the mesh up by id alone, so changed vertices under an id that is already cached are not
// uploaded again. A broken mesh keeps its entry as well: it is checked once, then answered with
// null from the cache. Asking for a mesh also marks it as used in this frame.
const GlRenderer::GpuMesh* GlRenderer::MeshFor(const eng::Mesh& mesh) {
  auto [it, inserted] = meshes_.try_emplace(mesh.id);
  if (inserted) Upload(mesh, it->second);
  it->second.lastFrame = frame_;
  return it->second.indexCount > 0 ? &it->second : nullptr;
}

// A mesh drawn in this frame has a distance of 0 and stays. One that is evicted and then drawn
// again is simply uploaded anew by MeshFor. Removing the id from brokenLogged_ lets a broken mesh
// be reported again if it comes back.
void GlRenderer::EvictMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    GpuMesh& m = it->second;
    if (frame_ - m.lastFrame > kMeshEvictFrames) {
      if (m.vao) glDeleteVertexArrays(1, &m.vao);
      if (m.vbo) glDeleteBuffers(1, &m.vbo);
      if (m.ibo) glDeleteBuffers(1, &m.ibo);
      brokenLogged_.erase(it->first);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::RetryMissingPictures() {
  if (textures_) textures_->ForgetMissing();
}

// A fixed scale ends automatic scaling, as the governor would overwrite the value on its next
// update.
void GlRenderer::SetRenderScale(float scale) {
  governor_.reset();
  governorTimesFrames_ = true;
  // std::clamp would pass a NaN through, because its comparisons are all false for one, so
  // non-finite values are caught first and mean full size. A scale of 1.7 ends up as 1.
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

// Switching on starts from the governor's own scale, in a fresh governor with no memory of earlier
// frames. Switching off keeps the last scale that was reached; SetRenderScale is the way to get
// another.
void GlRenderer::SetAutoRenderScale(bool on, float budgetMs) {
  governorTimesFrames_ = true;
  governor_ = on ? std::make_unique<RenderScaleGovernor>(budgetMs, kMinRenderScale) : nullptr;
  if (on) renderScale_ = governor_->Scale();
}

void GlRenderer::SetAutoRenderScaleByFrameCost(float budgetMs) {
  SetAutoRenderScale(true, budgetMs);
  // Must follow the call above, which sets the flag to true. From here on Render neither waits for
  // the GL nor times itself for the governor, and ReportFrameCost supplies the costs.
  governorTimesFrames_ = false;
}

void GlRenderer::ReportFrameCost(float frameMs) {
  // Ignored when Render does its own timing, so a frame is never counted by both routes.
  if (governor_ && !governorTimesFrames_) renderScale_ = governor_->Update(frameMs);
}

// Uniforms follow the frame's camera and light, so each scene program has to receive them again.
// The current program is treated as unknown because other code may have changed it since the last
// frame.
void GlRenderer::BeginFrame() {
  ++frame_;
  drawCalls_ = 0;
  for (bool& ready : variantReady_) ready = false;
  currentVariant_ = -1;
}

// Rounds each side on its own: 801 by 600 at 0.75 gives 600.75 and 450, so 601 by 450. A side that
// rounds down to 0 is raised to 1, since a framebuffer needs at least one pixel each way.
glm::ivec2 GlRenderer::SceneSize(int width, int height) const {
  if (renderScale_ >= 1.0f) return {width, height};
  return {std::max(1, int(std::lround(float(width) * renderScale_))),
          std::max(1, int(std::lround(float(height) * renderScale_)))};
}

// Keeps the same three GL names and only gives them new storage when the size changes. It leaves
// the default framebuffer bound on that path, so the caller must bind sceneFbo_ afterwards.
void GlRenderer::EnsureSceneTarget(glm::ivec2 size) {
  if (sceneFbo_ && sceneTargetSize_ == size) return;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenTextures(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Declares level 0 to be the last one, so the texture counts as complete without a mipmap chain.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  sceneTargetSize_ = size;
}

// The quad covers the whole window with blending off, which is why the scaled path of Render
// clears only the small target and not the window itself.
void GlRenderer::StretchScene(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(stretch_->Id());
  // The scene program is no longer current, so the next UseSceneProgram must bind again even for
  // the same variant.
  currentVariant_ = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, stretchSampler_);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glBindVertexArray(stretchVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  ++drawCalls_;
}

// glClear obeys the scissor box and the colour and depth masks, so all of them are opened first. A
// mask left closed by earlier drawing would keep old pixels or old depth.
void GlRenderer::Clear(const eng::RenderFrame& frame, int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& clear = frame.camera.clearColor;
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Render(const eng::RenderFrame& frame, int width, int height) {
  // Runs before the size check, so a frame with no area still advances the frame number and resets
  // the draw call count.
  BeginFrame();
  if (width <= 0 || height <= 0) return;
  const auto start = std::chrono::steady_clock::now();
  auto mark = start;
  // Times one pass, from the previous mark to now. glFinish makes the GL complete the queued work
  // first; otherwise the time would cover only the issuing of commands. It costs speed, so it
  // happens only when pass timing is on.
  const auto lap = [&](double& into) {
    if (!passTiming_) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    into = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  passTimes_ = {};

  // Below scale 1 the 3D pass goes to a smaller target that is stretched over the window; the UI is
  // always drawn at the window's own resolution, so text stays sharp.
  const glm::ivec2 scene = SceneSize(width, height);
  // Compares the rounded sizes and not the scale: a 4 by 4 window at 0.9 gives 3.6, rounded to 4,
  // and is then drawn straight to the window.
  const bool scaled = frame.has3d && (scene.x != width || scene.y != height);
  if (scaled) {
    EnsureSceneTarget(scene);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    Clear(frame, scene.x, scene.y);
    lap(passTimes_.clear);
    RenderScene(frame, scene.x, scene.y, Count::None);
    lap(passTimes_.scene);
    StretchScene(width, height);
    lap(passTimes_.upscale);
  } else {
    Clear(frame, width, height);
    lap(passTimes_.clear);
    if (frame.has3d) RenderScene(frame, width, height, Count::None);
    lap(passTimes_.scene);
  }
  if (!frame.ui.empty()) RenderUi(frame, width, height);
  lap(passTimes_.ui);

  glBindVertexArray(0);
  // Checked now and then, after the frame's draws, so a mesh may outstay its limit by up to 59
  // frames.
  if (frame_ % 60 == 0) EvictMeshes();
  if (governor_ && governorTimesFrames_) {
    glFinish();  // the cost of a frame is only known once the GL has drawn it
    const float ms =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The new scale takes effect with the next frame, as this one is already drawn.
    renderScale_ = governor_->Update(ms);
  }
}

// Draws the scene twice, replacing what the bound framebuffer held, so the frame must be rendered
// again before it is shown. Both figures are averages of fragments per pixel, and stay at their
// defaults when there is no area or no 3D content.
GlRenderer::Overdraw GlRenderer::MeasureOverdraw(const eng::RenderFrame& frame, int width, int height) {
  Overdraw o;
  if (width <= 0 || height <= 0 || !frame.has3d) return o;
  o.shaded = CountFragments(frame, width, height, Count::Shaded);
  o.rasterized = CountFragments(frame, width, height, Count::Rasterized);
  return o;
}

// Renders with additive blending and reads the counts back from the red channel, where each
// fragment has added 1 of 255. One pixel can therefore count up to 255 before an 8-bit channel
// saturates. For a 2 by 1 picture with red bytes 3 and 1 the result is 4 / 2 = 2.
double GlRenderer::CountFragments(const eng::RenderFrame& frame, int width, int height, Count count) {
  BeginFrame();
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // The counts are sums on top of what is there, so they have to start from 0 and not from the
  // frame's clear colour.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderScene(frame, width, height, count);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  uint64_t fragments = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) fragments += pixels[i];
  glBindVertexArray(0);
  return double(fragments) / (double(width) * double(height));
}

// Works in two steps: the program is bound only when the variant changes, and its uniforms are set
// only on its first use in a frame. Uniform values stay with their program while another one is
// current, so switching back costs just the bind. Within a frame the callers must keep to one
// camera, light and size, since later values would not be uploaded.
void GlRenderer::UseSceneProgram(int variant, const eng::RenderFrame& frame, int width, int height) {
  if (currentVariant_ == variant) return;
  currentVariant_ = variant;
  const SceneProgram& p = scene_[variant];
  glUseProgram(p.program->Id());
  if (variantReady_[variant]) return;
  variantReady_[variant] = true;

  const eng::CameraData& cam = frame.camera;
  // Keeps the projection finite for odd camera values. A near plane of 0 becomes 0.0001, and the
  // far plane stays beyond the near one: near 0.1 with far 0.05 gives a far plane of 0.1001.
  const float nearClip = std::max(cam.nearClip, 1e-4f);
  const float farClip = std::max(cam.farClip, nearClip * 1.001f);
  const glm::mat4 projection = glm::perspective(glm::radians(std::clamp(cam.fovY, 1.0f, 179.0f)),
                                                float(width) / float(height), nearClip, farClip);
  glUniformMatrix4fv(p.view, 1, GL_FALSE, glm::value_ptr(cam.view));
  glUniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(projection));

  const eng::LightData& light = frame.light;
  glm::vec3 toLight = -light.direction;
  // A zero direction cannot be normalized without dividing by zero, so it is taken as light from
  // straight above.
  toLight = glm::dot(toLight, toLight) > 0.0f ? glm::normalize(toLight) : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 lightColor = light.color * std::max(light.intensity, 0.0f);
  glUniform3fv(p.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(p.lightColor, 1, glm::value_ptr(lightColor));
  glUniform3fv(p.ambient, 1, glm::value_ptr(light.ambient));
  // Fog from 20 to 60 gives 1 / 40 = 0.025, so a point 30 away is fogged by (30 - 20) * 0.025 =
  // 0.25. The lower bound avoids dividing by zero when start and end coincide, which then makes a
  // near-hard edge.
  const float span = std::max(light.fogEnd - light.fogStart, 1e-3f);
  glUniform2f(p.fog, light.fogStart, 1.0f / span);
  glUniform3fv(p.fogColor, 1, glm::value_ptr(light.fogColor));
  if (frame.curve.enabled)
    glUniform2f(p.bend, frame.curve.bendX, frame.curve.bendY);
  else
    glUniform2f(p.bend, 0.0f, 0.0f);
}

// Items that share a mesh and a material are one instanced draw: the gems of a row, the bars of a
// barrier, every piece of one kind. Opaque order is free: by texture, then near to far so hidden fragments
// fail the depth test early (what llvmpipe spends its time on); a batch takes the place of its nearest item.
// Transparent items keep the given back-to-front order among themselves within a batch, and a batch takes
// the place of its farthest item.
void GlRenderer::DrawItems(const eng::RenderFrame& frame, const std::vector<eng::DrawItem>& items,
                           bool transparent, int width, int height) {
  // Works in three stages: each item gets a sort key, items are gathered into batches with their
  // instances side by side, and each batch becomes one draw. The working lists are members that
  // are cleared and not freed, so their memory is reused from call to call.
  prepared_.clear();
  const glm::mat4& view = frame.camera.view;
  // glm matrices are stored by column, so this gathers the third row. Its dot product with a
  // point, plus the translation, gives the view-space z without a full matrix product.
  const glm::vec3 viewRowZ(view[0].z, view[1].z, view[2].z);
  for (uint32_t i = 0; i < uint32_t(items.size()); ++i) {
    const eng::DrawItem& item = items[i];
    if (!item.mesh) continue;
    const eng::Material& mat = item.material ? *item.material : DefaultMaterial();
    const GLuint tex = mat.texture.empty() ? 0 : textures_->Get(mat.texture);
    // For transparent items the key is just the position in the list, and no sort follows, so the
    // given order stands.
    uint64_t key = i;
    if (!transparent) {
      const glm::vec3 origin(item.model[3]);
      const float depth = std::clamp(-(glm::dot(viewRowZ, origin) + frame.camera.view[3].z), 0.0f, 1e6f);
      // The texture fills the upper 32 bits and the depth, in steps of 1/64, the lower ones. A
      // depth of 10.5 becomes 672. The clamp to 1e6 gives at most 64 million, which cannot spill
      // into the texture bits; origins behind the camera count as depth 0.
      key = (uint64_t(tex) << 32) | uint64_t(depth * 64.0f);
    }
    prepared_.push_back({key, i, tex, 0});
  }
  if (!transparent)
    std::sort(prepared_.begin(), prepared_.end(),
              [](const Prepared& a, const Prepared& b) { return a.key < b.key; });

  // Batches in the order of their first item, then each batch's instances laid out together.
  batches_.clear();
  batchIndex_.clear();
  for (Prepared& p : prepared_) {
    const eng::DrawItem& item = items[p.index];
    const eng::Material* mat = item.material ? item.material : &DefaultMaterial();
    // The number offered is the next free batch index; it is stored only if the key is new,
    // otherwise the existing batch's number comes back.
    auto [it, inserted] = batchIndex_.try_emplace(BatchKey{item.mesh, mat}, uint32_t(batches_.size()));
    if (inserted) batches_.push_back({item.mesh, mat, p.texture, 0, 0});
    p.batch = it->second;
    ++batches_[it->second].count;
  }
  // Turns the counts into start positions: counts of 3, 1 and 2 give starts of 0, 3 and 4, with 6
  // instances in all. The counts are then zeroed to serve as write positions in the loop below,
  // which brings them back to their full values.
  uint32_t next = 0;
  for (Batch& b : batches_) {
    b.first = next;
    next += b.count;
    b.count = 0;
  }
  instances_.resize(next);
  for (const Prepared& p : prepared_) {
    Batch& b = batches_[p.batch];
    const glm::mat4& model = items[p.index].model;
    Instance& in = instances_[b.first + b.count++];
    in.model = model;
    // Under uneven scaling the model matrix itself would tilt normals off their surfaces; the
    // inverse transpose keeps them perpendicular. The length may change, so the vertex shader
    // normalizes again.
    in.normal = glm::inverseTranspose(glm::mat3(model));
  }
  if (instances_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // One upload serves all batches of this call. Giving the buffer new storage leaves the draws
  // already issued from the opaque pass with their own data when the transparent pass refills it.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
               GL_STREAM_DRAW);

  // A value that stands for no known binding, so the first textured batch always binds.
  GLuint boundTexture = ~0u;
  bool culling = cullBackFaces_;
  culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
  for (const Batch& b : batches_) {
    const GpuMesh* gpu = MeshFor(*b.mesh);
    if (!gpu) continue;
    const eng::Material& mat = *b.material;
    // The enable state is switched only when it differs from the previous batch's, which saves GL
    // calls in runs of similar materials.
    if (const bool cull = cullBackFaces_ && !mat.doubleSided; cull != culling) {
      cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      culling = cull;
    }
    const int variant = counting_ ? kCountVariant : (b.texture ? 1 : 0);
    UseSceneProgram(variant, frame, width, height);
    if (b.texture && b.texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, b.texture);
      boundTexture = b.texture;
    }
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);  // a mesh uploaded just now bound its own
    // A draw in GLES 3.0 cannot be told to start at a later instance, so the attribute pointers
    // are moved to the batch's first one instead. They are part of the mesh's vertex array, and
    // two batches can share a mesh, so they are set for each draw.
    const size_t base = size_t(b.first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(
          kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(
          kInstanceAttribute + 4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<const void*>(base + offsetof(Instance, normal) + c * sizeof(glm::vec3)));
    // The second vector's y marks an opaque pass, which makes the shader raise the written alpha
    // to 1.
    glm::vec4 material[2] = {mat.color,
                             glm::vec4(mat.unlit ? 1.0f : 0.0f, transparent ? 0.0f : 1.0f, 0.0f, 0.0f)};
    // The shader multiplies the colour by its alpha, so an opaque material with alpha 0.3 would
    // otherwise come out darker and not see-through.
    if (!transparent) material[0].w = 1.0f;  // alpha only means something when blended
    glUniform4fv(scene_[variant].material, 2, glm::value_ptr(material[0]));
    glDrawElementsInstanced(GL_TRIANGLES, gpu->indexCount, gpu->indexType, nullptr, GLsizei(b.count));
    ++drawCalls_;
  }
}

// Draws opaque items first, then transparent ones against the finished depth. With a count mode it
// keeps the same items and order but swaps in the counting shader and additive blending. The
// target must be bound, sized and cleared by the caller.
void GlRenderer::RenderScene(const eng::RenderFrame& frame, int width, int height, Count count) {
  const bool countFragments = count != Count::None;
  counting_ = countFragments;
  glEnable(GL_DEPTH_TEST);
  // GL_ALWAYS lets hidden fragments through as well, so Rasterized counts all that were produced,
  // while GL_LESS leaves only those that would be shaded.
  glDepthFunc(count == Count::Rasterized ? GL_ALWAYS : GL_LESS);
  if (cullBackFaces_) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A mirroring view (negative determinant) turns counter-clockwise faces clockwise on screen.
    glFrontFace(glm::determinant(glm::mat3(frame.camera.view)) < 0.0f ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sceneSampler_);

  // Opaque: depth written, alpha 1 so the image stays opaque. Counting adds every fragment that passes the
  // depth test, in the same order and with the same tests.
  if (countFragments) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  DrawItems(frame, frame.opaque, false, width, height);

  if (!frame.transparent.empty()) {
    glEnable(GL_BLEND);
    // While counting, the additive blend set above stays on, so transparent layers add to the same
    // sum.
    if (!countFragments) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
    // Transparent surfaces are still hidden by opaque ones in front, but write no depth
    // themselves, so one of them cannot cut out another that is drawn later.
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    DrawItems(frame, frame.transparent, true, width, height);
  }
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  // DrawItems chooses its shader by this flag, so it must be back to false before an ordinary
  // frame is drawn.
  counting_ = false;
}

// Has the builder turn the UI list into quads and batches, uploads them all at once, then draws
// the batches in order. There is no depth test, so the order alone decides what lies on top.
void GlRenderer::RenderUi(const eng::RenderFrame& frame, int width, int height) {
  uiBuilder_.Build(frame.ui, width, height, font_->Ok() ? font_ : nullptr, fontTexture_, pictureLookup_);
  const auto& vertices = uiBuilder_.Vertices();
  if (vertices.empty()) return;
  const size_t quads = uiBuilder_.QuadCount();

  glBindVertexArray(uiVao_);
  if (quads > uiQuadCapacity_) {
    // Quad indices never change; grow them in steps so a longer text does not rebuild them every frame.
    size_t capacity = std::max<size_t>(quads, uiQuadCapacity_ * 2);
    capacity = std::max<size_t>(capacity, 256);
    std::vector<uint32_t> indices(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
      const uint32_t b = uint32_t(q * 4);
      // Two triangles sharing the diagonal from the first to the third corner. Quad 1 starts at
      // vertex 4 and gets 4, 5, 6 and 4, 6, 7.
      const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(quad, quad + 6, indices.begin() + ptrdiff_t(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    uiQuadCapacity_ = capacity;
  }
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(UiBatchBuilder::Vertex)), vertices.data(),
               GL_STREAM_DRAW);

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // UI programs are bound below, so the scene's idea of the current program no longer holds.
  currentVariant_ = -1;
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, uiSampler_);

  GLuint boundTexture = ~0u;
  int boundMode = -1;
  // True to the GL state at this point, since the scissor test was switched off when the frame was
  // cleared and the passes in between leave it alone.
  bool scissorOn = false;
  for (const UiBatchBuilder::Batch& b : uiBuilder_.Batches()) {
    if (b.quadCount == 0) continue;
    if (b.clipped) {
      if (!scissorOn) glEnable(GL_SCISSOR_TEST);
      scissorOn = true;
      glScissor(b.scissor.x, b.scissor.y, b.scissor.z, b.scissor.w);
    } else if (scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      scissorOn = false;
    }
    if (b.mode != boundMode) {
      UiProgram& p = ui_[b.mode];
      glUseProgram(p.program->Id());
      // The screen size stays in the program between frames, so it is uploaded again only after a
      // resize. Each mode keeps its own note, because each is a separate program.
      if (p.width != width || p.height != height) {
        glUniform2f(p.screen, float(width), float(height));
        p.width = width, p.height = height;
      }
      boundMode = b.mode;
    }
    // A batch without a texture leaves the earlier binding in place, and the next batch with that
    // same texture needs no new bind.
    if (b.texture && b.texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, b.texture);
      boundTexture = b.texture;
    }
    // The last argument is a byte offset into the index buffer: a batch starting at quad 10 begins
    // at 10 * 6 * 4 = 240.
    glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
    ++drawCalls_;
  }
  if (scissorOn) glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace plat
