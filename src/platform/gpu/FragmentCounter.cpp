/*
 * Counts the samples drawn with an OpenGL query, and apart from that keeps a running total of
 * cleared pixels that CountClearedPixels adds to.
 */
#include "platform/gpu/FragmentCounter.h"

#include "platform/gpu/GpuGl.h"

namespace Platform
{
  namespace
  {
    uint64_t s_clearedPixels = 0;
  }

  uint64_t ClearedPixels() { return s_clearedPixels; }

  void GpuInternal::CountClearedPixels(uint64_t pixels) { s_clearedPixels += pixels; }

  FragmentCounter::~FragmentCounter()
  {
    if (m_query && GpuInternal::ContextAlive())
    {
      if (m_open)
        glEndQuery(GL_SAMPLES_PASSED);
      glDeleteQueries(1, &m_query);
    }
  }

  void FragmentCounter::Begin()
  {
    if (m_open || !GpuInternal::ContextAlive())
      return;
    // The query is made on first use and serves later rounds until the destructor deletes it.
    if (!m_query)
      glGenQueries(1, &m_query);
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
    m_open = true;
  }

  uint64_t FragmentCounter::End()
  {
    // Ending a query that was never begun is a GL error, so an unmatched End answers 0 first.
    if (!m_open || !GpuInternal::ContextAlive())
      return 0;
    m_open = false;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(m_query, GL_QUERY_RESULT, &samples);
    return samples;
  }
}
