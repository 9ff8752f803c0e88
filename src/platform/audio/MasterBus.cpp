/*
 * Sums channels in a float buffer, then writes the limited total to the stream. Within a pass,
 * each channel's cursor tracks how far it has filled the buffer. Finish clears the buffer and
 * raises the pass number, which makes old cursors start over.
 */
#include "platform/audio/MasterBus.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio::Internal
{
  namespace
  {
    constexpr float kFullScale = 32768.0f;
  }

  void MasterBus::Reset(int frequency, int channels)
  {
    m_channels = std::max(1, channels);
    m_gain = 1.0f;
    const float rate = static_cast<float>(frequency > 0 ? frequency : 44100);
    // The share of the remaining gap that the gain closes per frame. At 44100 Hz it is 1 -
    // exp(-1/3528), about 0.00028, so some 63% of the gap closes in 0.08 seconds.
    m_release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * rate));
    std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    ++m_pass;
  }

  void MasterBus::AddChannel(Cursor &cursor, int16_t *samples, int count, float gain)
  {
    if (!samples || count <= 0)
      return;
    if (cursor.pass != m_pass)
    {
      cursor.pass = m_pass;
      cursor.offset = 0;
    }
    // Pieces of 512 and then 256 samples land at 0 and 512, ending at 768.
    const size_t end = static_cast<size_t>(cursor.offset) + static_cast<size_t>(count);
    if (m_sum.size() < end)
      m_sum.resize(end, 0.0f);
    // As with the mixer's own volume, a channel is never made louder than its sound.
    const float scale = (gain > 0.0f ? std::min(gain, 1.0f) : 0.0f) / kFullScale;
    // Taken after the resize, which may move the buffer.
    float *sum = m_sum.data() + cursor.offset;
    for (int i = 0; i < count; ++i)
    {
      sum[i] += static_cast<float>(samples[i]) * scale;
      samples[i] = 0;
    }
    cursor.offset = static_cast<unsigned int>(end);
  }

  void MasterBus::Finish(int16_t *stream, int count)
  {
    if (!stream || count <= 0)
      return;
    if (m_sum.size() < static_cast<size_t>(count))
      m_sum.resize(static_cast<size_t>(count), 0.0f);
    const float limit = kCeiling * kFullScale;
    // An incomplete last frame is left alone.
    for (int frame = 0; frame + m_channels <= count; frame += m_channels)
    {
      float peak = 0.0f;
      for (int c = 0; c < m_channels; ++c)
      {
        const int i = frame + c;
        m_sum[i] += static_cast<float>(stream[i]) / kFullScale;
        peak = std::max(peak, std::fabs(m_sum[i]));
      }
      // A peak of 1.78 gives 0.5. One gain for the whole frame keeps the balance between its
      // channels.
      const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
      if (target < m_gain)
        m_gain = target;
      else
        m_gain += (target - m_gain) * m_release;
      for (int c = 0; c < m_channels; ++c)
      {
        const int i = frame + c;
        const float value = std::clamp(m_sum[i] * m_gain * kFullScale, -limit, limit);
        stream[i] = static_cast<int16_t>(std::lround(value));
        m_sum[i] = 0.0f;
      }
    }
    std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    ++m_pass;
  }
}
