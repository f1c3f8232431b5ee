#include "render/ShaderProgram.h"

#include <stdexcept>
#include <vector>

namespace cv::render {
namespace {

GLuint Compile(GLenum type, const char* source, const char* name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + name + " shader does not compile: " + log.data());
    }
    return s;
}

} // namespace

ShaderProgram::ShaderProgram(const char* vertexSource, const char* fragmentSource, const char* name) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, GLsizei(log.size()), nullptr, log.data());
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("the ") + name + " shader does not link: " + log.data());
    }
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

} // namespace cv::render
