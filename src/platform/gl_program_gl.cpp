/*
 * Compiles a vertex and a pixel shader, links them into one program and deletes the intermediate
 * objects on each way out, so the caller owns just the returned program.
 */
#include "platform/gl_program.h"

namespace platform {
namespace {

GLuint CompileShader(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint LinkGlProgram(const char* vertexSource, const char* pixelSource) {
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint pixel = vertex ? CompileShader(GL_FRAGMENT_SHADER, pixelSource) : 0;
    if (!pixel) {
        if (vertex) glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it along with the program, so the
    // program is the sole handle left to delete.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace platform
