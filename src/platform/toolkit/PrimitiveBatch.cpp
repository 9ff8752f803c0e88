/*
 * Gathers coloured vertices and 16-bit indices on the CPU and sends them as one indexed draw when
 * the topology changes, the batch is full or End is called. Each draw is checked in full before
 * anything is queued, so a rejected one leaves the batch as it was. Flush empties the queue even
 * when it cannot draw.
 */
#include "platform/toolkit/PrimitiveBatch.h"

#include <cstring>

namespace Platform
{
  // A 16-bit index reaches vertex 65535 at most, so a larger vertex limit is cut to 65536.
  PrimitiveBatch::PrimitiveBatch(GpuDevice *device, GpuDeviceContext *context, size_t maxIndices, size_t maxVertices)
    : m_context(context), m_maxIndices(maxIndices), m_maxVertices(maxVertices > 65536 ? 65536 : maxVertices)
  {
    m_vertexBuffer = device->CreateBuffer(
      {static_cast<uint32_t>(m_maxVertices * sizeof(VertexPositionColor)), Usage::Dynamic, BindVertexBuffer, true},
      nullptr);
    m_indexBuffer = device->CreateBuffer(
      {static_cast<uint32_t>(m_maxIndices * sizeof(uint16_t)), Usage::Dynamic, BindIndexBuffer, true}, nullptr);
    m_vertices.reserve(m_maxVertices);
    m_indices.reserve(m_maxIndices);
  }

  PrimitiveBatch::~PrimitiveBatch() = default;

  void PrimitiveBatch::Begin()
  {
    // The second Begin still goes through, and what was queued since the first is dropped by the
    // clears below.
    if (m_inBegin)
      GpuReport("primitive batch: Begin again before End");
    m_inBegin = true;
    m_vertices.clear();
    m_indices.clear();
    m_topology = PrimitiveTopology::Undefined;
  }

  void PrimitiveBatch::End()
  {
    if (!m_inBegin)
    {
      GpuReport("primitive batch: End without Begin");
      return;
    }
    Flush();
    m_inBegin = false;
  }

  void PrimitiveBatch::Draw(PrimitiveTopology topology, const VertexPositionColor *vertices, size_t vertexCount)
  {
    // One index is made per vertex, so the count is held against the index limit before the list
    // is allocated; DrawIndexed then checks the vertex limit.
    if (vertexCount > m_maxIndices)
    {
      GpuReport("primitive batch: %zu vertices do not fit one batch", vertexCount);
      return;
    }
    std::vector<uint16_t> indices(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
      indices[i] = static_cast<uint16_t>(i);
    DrawIndexed(topology, indices.data(), vertexCount, vertices, vertexCount);
  }

  void PrimitiveBatch::DrawIndexed(PrimitiveTopology topology, const uint16_t *indices, size_t indexCount,
                                   const VertexPositionColor *vertices, size_t vertexCount)
  {
    if (!m_inBegin)
    {
      GpuReport("primitive batch: Draw outside Begin and End is dropped");
      return;
    }
    if (topology != PrimitiveTopology::LineList && topology != PrimitiveTopology::TriangleList)
    {
      GpuReport("primitive batch: only line and triangle lists are drawn");
      return;
    }
    if (indexCount > m_maxIndices || vertexCount > m_maxVertices)
    {
      GpuReport("primitive batch: %zu indices and %zu vertices do not fit one batch", indexCount, vertexCount);
      return;
    }
    // An index past this draw's own vertices would reach into those of another draw once the base
    // is added.
    for (size_t i = 0; i < indexCount; ++i)
      if (indices[i] >= vertexCount)
      {
        GpuReport("primitive batch: index %u past the %zu vertices", indices[i], vertexCount);
        return;
      }
    // With the default limit of 2048 vertices, 2000 queued and 100 more coming, the 2000 are drawn
    // first. The first draw after Begin also comes through here, as the topology is still
    // Undefined, and flushes an empty queue.
    if (topology != m_topology || m_indices.size() + indexCount > m_maxIndices ||
        m_vertices.size() + vertexCount > m_maxVertices)
    {
      Flush();
      m_topology = topology;
    }
    // Indices are moved past the vertices already queued: after a draw of 3 vertices, index 2 of
    // the next draw becomes 5. This must be read before the insert below.
    const uint16_t base = static_cast<uint16_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i)
      m_indices.push_back(static_cast<uint16_t>(base + indices[i]));
  }

  void PrimitiveBatch::Flush()
  {
    if (m_indices.empty() || !m_vertexBuffer || !m_indexBuffer)
    {
      m_vertices.clear();
      m_indices.clear();
      return;
    }
    if (void *mapped = m_context->Map(m_vertexBuffer.get(), MapKind::WriteDiscard))
    {
      std::memcpy(mapped, m_vertices.data(), m_vertices.size() * sizeof(VertexPositionColor));
      m_context->Unmap(m_vertexBuffer.get(), m_vertices.size() * sizeof(VertexPositionColor));
    }
    if (void *mapped = m_context->Map(m_indexBuffer.get(), MapKind::WriteDiscard))
    {
      std::memcpy(mapped, m_indices.data(), m_indices.size() * sizeof(uint16_t));
      m_context->Unmap(m_indexBuffer.get(), m_indices.size() * sizeof(uint16_t));
    }
    m_context->IASetVertexBuffers(m_vertexBuffer.get(), sizeof(VertexPositionColor), 0);
    m_context->IASetIndexBuffer(m_indexBuffer.get(), Format::R16_UInt, 0);
    m_context->IASetPrimitiveTopology(m_topology);
    // The indices already carry their base, so the draw starts at index 0 with no vertex offset.
    m_context->DrawIndexed(static_cast<uint32_t>(m_indices.size()), 0, 0);
    m_vertices.clear();
    m_indices.clear();
  }
}
