#include "platform/mesh_buffers.h"

#include "platform/gl_api.h"

#include <algorithm>

#include "platform/device.h"

namespace platform {

namespace {
uint32_t ElementSize(VertexElementType type) { return type == VertexElementType::Float2 ? 8 : 12; }
}  // namespace

VertexDeclaration::VertexDeclaration(std::vector<VertexElement> elements) : m_elements(std::move(elements)) {
    // Takes the furthest end, not a sum, so elements may come in any order: a Float3 at 0, a
    // Float3 at 12 and a Float2 at 24 give 32. No elements leave 0, which Create refuses.
    for (const VertexElement& e : m_elements) m_stride = std::max(m_stride, e.offset + ElementSize(e.type));
}

MeshBuffers::~MeshBuffers() {
    if (!HasContext()) return;
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteBuffers(1, &m_vertexBuffer);
    glDeleteBuffers(1, &m_indexBuffer);
}

Result MeshBuffers::Create(const VertexDeclaration& declaration, std::span<const uint8_t> vertexBytes,
                           std::span<const uint32_t> indices, std::unique_ptr<MeshBuffers>& buffers) {
    const uint32_t stride = declaration.Stride();
    if (stride == 0 || vertexBytes.size() % stride != 0 || indices.size() % 3 != 0) return Result::InvalidCall;
    const uint32_t vertexCount = uint32_t(vertexBytes.size() / stride);
    if (std::any_of(indices.begin(), indices.end(), [&](uint32_t i) { return i >= vertexCount; }))
        return Result::InvalidCall;

    std::unique_ptr<MeshBuffers> made(new MeshBuffers());
    made->m_vertexCount = vertexCount;
    made->m_stride = stride;
    made->m_indexCount = uint32_t(indices.size());
    // With 65535 vertices the largest index is 65534, so narrowing loses nothing and 0xFFFF never
    // occurs as a 16-bit index.
    made->m_wideIndices = vertexCount > 0xFFFF;
    glGenVertexArrays(1, &made->m_vertexArray);
    glGenBuffers(1, &made->m_vertexBuffer);
    glGenBuffers(1, &made->m_indexBuffer);
    glBindVertexArray(made->m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, made->m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes.size()), vertexBytes.data(), GL_STATIC_DRAW);
    for (const VertexElement& e : declaration.Elements()) {
        const GLuint slot = GLuint(e.usage);
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, e.type == VertexElementType::Float2 ? 2 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride),
                              reinterpret_cast<const void*>(uintptr_t(e.offset)));
    }
    // The vertex array records this binding, so it must be made while the array is bound and stay
    // until the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->m_indexBuffer);
    if (made->m_wideIndices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size_bytes()), indices.data(), GL_STATIC_DRAW);
    } else {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * 2), narrow.data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Returning here destroys made, whose destructor deletes the GL objects; the caller's buffers
    // stays untouched.
    if (glGetError() != GL_NO_ERROR) return Result::OutOfMemory;
    buffers = std::move(made);
    return Result::Ok;
}

Result MeshBuffers::UpdateVertices(uint32_t firstVertex, std::span<const uint8_t> vertexBytes) {
    // The sum is taken in 64 bits, since a large firstVertex could wrap in 32 and pass the check.
    if (vertexBytes.size() % m_stride != 0 ||
        uint64_t(firstVertex) + vertexBytes.size() / m_stride > m_vertexCount)
        return Result::InvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(firstVertex) * m_stride, GLsizeiptr(vertexBytes.size()),
                    vertexBytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return glGetError() == GL_NO_ERROR ? Result::Ok : Result::Fail;
}

Result MeshBuffers::DrawFaces(uint32_t faceStart, uint32_t faceCount) const {
    if (uint64_t(faceStart) + faceCount > FaceCount()) return Result::InvalidCall;
    if (faceCount == 0) return Result::Ok;
    const size_t indexSize = m_wideIndices ? 4 : 2;
    glBindVertexArray(m_vertexArray);
    // The last argument is a byte offset into the index buffer: face 10 starts at 60 with 16-bit
    // indices, at 120 with 32-bit ones.
    glDrawElements(GL_TRIANGLES, GLsizei(faceCount * 3), m_wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(faceStart) * 3 * indexSize));
    glBindVertexArray(0);
    return Result::Ok;
}

}  // namespace platform
