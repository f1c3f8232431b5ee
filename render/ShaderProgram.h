#pragma once
// A linked GLSL program; compile and link errors throw with the driver's log, since a broken shader is a
// programming error that must show at once.
#include <string>

#include "render/Gl.h"

namespace cv::render {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ShaderProgram(const char* vertexSource, const char* fragmentSource, const char* name);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    ShaderProgram& operator=(ShaderProgram&& o) noexcept;
    ~ShaderProgram();

    GLuint Id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

  private:
    GLuint id_ = 0;
};

} // namespace cv::render
