#pragma once

// The master bus of the audio layer. Nothing outside src/platform/audio/
// includes this header.

#include <cstdint>
#include <vector>

namespace Platform::Audio::Internal
{
  // The mixer adds 16-bit channels with saturation, so sounds that meet at
  // full level (two beeps at once, a beep over the music) are flattened into
  // square clipping. The channels therefore meet here instead, in floating
  // point, and a limiter brings their sum under a ceiling below full scale:
  // it cuts the gain at once where the sum would cross the ceiling and lets it
  // recover over a fraction of a second.
  //
  // Everything but Reset runs on the mixer's thread, inside one pass of the
  // mixer: every channel's piece goes through AddChannel, then Finish writes
  // the limited sum over what the mixer left in the stream (the music).
  class MasterBus
  {
  public:
    // The loudest sample the bus writes, as a share of full scale (about -1 dB).
    static constexpr float kCeiling = 0.89f;
    // How fast the gain recovers once the sum has fallen back, in seconds.
    static constexpr float kReleaseSeconds = 0.08f;

    // Where a channel's next piece goes in the current pass. The bus keeps the
    // pass number so that a channel's first piece of a pass starts at 0.
    struct Cursor
    {
      uint64_t pass = 0;
      unsigned int offset = 0;
    };

    void Reset(int frequency, int channels);

    // Adds `count` interleaved samples of one channel, times gain, at the
    // channel's place in the pass, and leaves silence for the mixer to add.
    void AddChannel(Cursor &cursor, int16_t *samples, int count, float gain);

    // Ends the pass: stream holds `count` interleaved samples the mixer wrote
    // itself; the bus adds its sum, limits it and writes it back.
    void Finish(int16_t *stream, int count);

    float Gain() const { return m_gain; }

  private:
    std::vector<float> m_sum;
    uint64_t m_pass = 1;
    int m_channels = 2;
    float m_gain = 1.0f;
    float m_release = 1.0f;
  };
}
