// Vertex and index buffers of one mesh on the device, laid out by a vertex declaration,
// drawn a subset (a range of faces) at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/result.h"

namespace platform {

enum class VertexElementType { Float2, Float3 };
// Attribute slots the shaders read: aPosition, aNormal, aTexcoord.
enum class VertexUsage { Position = 0, Normal = 1, Texcoord = 2 };

struct VertexElement {
    uint32_t offset = 0;
    VertexElementType type = VertexElementType::Float3;
    VertexUsage usage = VertexUsage::Position;
};

class VertexDeclaration {
public:
    explicit VertexDeclaration(std::vector<VertexElement> elements);
    const std::vector<VertexElement>& Elements() const { return m_elements; }
    // Bytes per vertex: the end of the last element.
    uint32_t Stride() const { return m_stride; }

private:
    std::vector<VertexElement> m_elements;
    uint32_t m_stride = 0;
};

class MeshBuffers {
public:
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    // vertexBytes holds whole vertices of the declaration's stride; every index must
    // name one of them. 16-bit indices are used when they suffice.
    static Result Create(const VertexDeclaration& declaration, std::span<const uint8_t> vertexBytes,
                         std::span<const uint32_t> indices, std::unique_ptr<MeshBuffers>& buffers);

    // Replaces the vertices from firstVertex on with the whole vertices the bytes hold.
    Result UpdateVertices(uint32_t firstVertex, std::span<const uint8_t> vertexBytes);

    uint32_t VertexCount() const { return m_vertexCount; }
    uint32_t FaceCount() const { return m_indexCount / 3; }
    // Faces [faceStart, faceStart + faceCount) as triangles with the states already applied.
    Result DrawFaces(uint32_t faceStart, uint32_t faceCount) const;

private:
    MeshBuffers() = default;
    unsigned m_vertexArray = 0, m_vertexBuffer = 0, m_indexBuffer = 0;
    uint32_t m_vertexCount = 0, m_indexCount = 0, m_stride = 0;
    bool m_wideIndices = false;
};

}  // namespace platform
