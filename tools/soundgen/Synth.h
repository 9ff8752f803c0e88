#pragma once

// A tiny synthesiser for the game's sound effects: oscillators, filtered
// noise and envelopes mixed into a float buffer, written out as 16-bit PCM.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace SoundGen
{
  enum class Wave
  {
    Sine,
    Square,
    Saw,
    Triangle,
  };

  struct Buffer
  {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved

    size_t Frames() const { return samples.size() / channels; }
    void Resize(double seconds) { samples.assign(static_cast<size_t>(seconds * rate) * channels, 0.0f); }
  };

  // Deterministic noise, so every build writes the same bytes.
  class Noise
  {
  public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    float Next()
    {
      m_state ^= m_state << 13;
      m_state ^= m_state >> 17;
      m_state ^= m_state << 5;
      return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t m_state;
  };

  float Oscillator(Wave wave, double phase);

  // A tone gliding from one frequency to another (exponentially), with a
  // short attack and an exponential decay, added into the buffer.
  void AddTone(Buffer &out, double start, double length, double fromHz, double toHz, Wave wave, float gain,
               double decay = 4.0, double attack = 0.005);

  // Noise through a one-pole low-pass whose cut-off glides between two values.
  void AddNoise(Buffer &out, double start, double length, double fromCutoff, double toCutoff, float gain,
                uint32_t seed, double decay = 5.0, double attack = 0.005);

  // A decaying bell: a few inharmonic partials.
  void AddBell(Buffer &out, double start, double length, double hz, float gain);

  // Slow loudness swells (a crowd's rise and fall).
  void Tremolo(Buffer &out, double hz, float depth);

  // Fades the first and last milliseconds so one-shots start and end without a click.
  void EdgeFade(Buffer &out, double seconds = 0.004);

  // Scales the loudest sample to the given peak.
  void Normalize(Buffer &out, float peak = 0.8f);

  // The wave file's bytes: RIFF header and 16-bit PCM.
  std::string EncodeWav(const Buffer &buffer);
}
