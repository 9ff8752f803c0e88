#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/toolkit/ToolkitTypes.h"

namespace Platform
{
  // Coloured lines and triangles, gathered between Begin and End and sent in as
  // few draws as the topology allows. The caller binds shaders, input layout and
  // states (a BasicEffect) first.
  class PrimitiveBatch
  {
  public:
    PrimitiveBatch(GpuDevice *device, GpuDeviceContext *context, size_t maxIndices = 6144, size_t maxVertices = 2048);
    ~PrimitiveBatch();
    PrimitiveBatch(const PrimitiveBatch &) = delete;
    PrimitiveBatch &operator=(const PrimitiveBatch &) = delete;

    void Begin();
    void End();
    // List topologies only (LineList, TriangleList); a draw larger than the
    // batch is dropped with a report.
    void Draw(PrimitiveTopology topology, const VertexPositionColor *vertices, size_t vertexCount);
    void DrawIndexed(PrimitiveTopology topology, const uint16_t *indices, size_t indexCount,
                     const VertexPositionColor *vertices, size_t vertexCount);

  private:
    void Flush();

    GpuDeviceContext *m_context;
    size_t m_maxIndices;
    size_t m_maxVertices;
    std::unique_ptr<GpuBuffer> m_vertexBuffer;
    std::unique_ptr<GpuBuffer> m_indexBuffer;
    std::vector<VertexPositionColor> m_vertices;
    std::vector<uint16_t> m_indices;
    PrimitiveTopology m_topology = PrimitiveTopology::Undefined;
    bool m_inBegin = false;
  };
}
