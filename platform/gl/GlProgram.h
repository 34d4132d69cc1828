#pragma once
#include <GLES3/gl3.h>

#include <memory>
#include <string>

namespace plat {

// A linked GLSL ES 3.00 program; deleted with the object. Needs the GL context current.
class GlProgram {
 public:
  // Null and `error` filled (with the driver's log) when compiling or linking fails.
  static std::unique_ptr<GlProgram> Create(const std::string& vertexSource, const std::string& fragmentSource,
                                           std::string* error);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  // The context that held the program is gone: nothing is deleted when this object goes.
  void Forget() { id_ = 0; }

 private:
  explicit GlProgram(GLuint id) : id_(id) {}
  GLuint id_ = 0;
};

}  // namespace plat
