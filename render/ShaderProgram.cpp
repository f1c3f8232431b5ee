/*
 * Turns a pair of GLSL sources into one linked program owned by a move-only object. The
 * constructor sends each stage through Compile, which adapts the text with ForContext, then links
 * them and keeps the id. An id of 0 means nothing is owned. A GL context must be current whenever
 * a program is built or deleted.
 */
#include "render/ShaderProgram.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv::render {
namespace {

constexpr const char* kDesktopVersion = "#version 330 core\n";
// ES has no default precision for floats in fragment shaders, nor for shadow samplers anywhere.
constexpr const char* kEsHeader = "#version 300 es\n"
                                  "precision highp float;\n"
                                  "precision highp int;\n"
                                  "precision highp sampler2DShadow;\n";

// The source for this context: the desktop's version line becomes the ES header where the context is ES.
std::string ForContext(const char* source) {
    // The version line must match exactly at the very start; a source with anything before it
    // passes through unchanged.
    if (!kGlslEs || std::strncmp(source, kDesktopVersion, std::strlen(kDesktopVersion)) != 0) return source;
    return std::string(kEsHeader) + (source + std::strlen(kDesktopVersion));
}

GLuint Compile(GLenum type, const char* original, const char* name) {
    std::string text = ForContext(original);
    const char* source = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so log.data() is a valid empty string when the driver has no
        // log.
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
    // Attached shaders are only marked for deletion here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, GLsizei(log.size()), nullptr, log.data());
        // The destructor does not run when a constructor throws, so the program must be freed
        // here.
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("the ") + name + " shader does not link: " + log.data());
    }
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& o) noexcept {
    // Without this test a self-move would delete the program and lose its id.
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
