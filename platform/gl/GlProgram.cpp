/*
 * Turns two source strings into a linked program: each stage is compiled, both are attached and
 * linked, and the two shader objects are released whatever the link gives. A failed step ends in a
 * null result and, if the caller passed a place for it, a text naming the stage or the link.
 */
#include "platform/gl/GlProgram.h"

#include <vector>

namespace plat {

namespace {

// What the driver said of a shader's or a program's compile or link, read through that kind's two calls.
template <class GetParameter, class GetInfoLog>
std::string InfoLog(GLuint id, GetParameter getParameter, GetInfoLog getInfoLog) {
  GLint len = 0;
  getParameter(id, GL_INFO_LOG_LENGTH, &len);
  // At least one zeroed byte, so a reported length of 0 still yields an empty string.
  std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
  getInfoLog(id, GLsizei(log.size()), nullptr, log.data());
  return log.data();
}

GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error)
      *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Create(const std::string& vertexSource,
                                             const std::string& fragmentSource, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return nullptr;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    // The vertex shader already exists here and belongs to nobody else.
    glDeleteShader(vs);
    return nullptr;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // While attached, a shader is only flagged by this call and goes with the program, so both
  // outcomes below are covered.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "link: " + InfoLog(id, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(id);
    return nullptr;
  }
  return std::unique_ptr<GlProgram>(new GlProgram(id));
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

}  // namespace plat
