/*
 * Mixes tones and filtered noise into a float buffer and turns the result into the bytes of a wave
 * file. The generators add to what the buffer already holds, so sounds are layered by calling them
 * in turn, and whatever runs past the end is cut off. Tremolo, fade and normalising then rescale
 * the whole mix in place, so they belong after the layers they should affect. Encoding comes last
 * and clips anything beyond full scale.
 */
#include "Synth.h"

#include <algorithm>

namespace SoundGen
{
  namespace
  {
    constexpr double kTau = 6.283185307179586;

    // Lowest byte first, as RIFF requires: 36 in four bytes becomes 24 00 00 00 in hex.
    void Put(std::string &out, uint32_t value, int bytes)
    {
      for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }

    // Decay is relative to the length, not per second: a decay of 4 ends near 0.018 whatever the
    // duration. An attack of 0 starts at full level and avoids the division.
    double Envelope(double t, double length, double attack, double decay)
    {
      if (t < 0.0 || t > length)
        return 0.0;
      const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
      return rise * std::exp(-decay * t / length);
    }

    void AddFrame(Buffer &out, size_t frame, float value)
    {
      for (int c = 0; c < out.channels; ++c)
        out.samples[frame * out.channels + c] += value;
    }
  }

  float Oscillator(Wave wave, double phase)
  {
    const double p = phase - std::floor(phase);
    switch (wave)
    {
    case Wave::Sine: return static_cast<float>(std::sin(kTau * p));
    // Square and saw are kept below full scale, unlike sine and triangle.
    case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
    case Wave::Saw: return static_cast<float>(2.0 * p - 1.0) * 0.7f;
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    }
    return 0.0f;
  }

  void AddTone(Buffer &out, double start, double length, double fromHz, double toHz, Wave wave, float gain,
               double decay, double attack)
  {
    const size_t first = static_cast<size_t>(start * out.rate);
    const size_t count = static_cast<size_t>(length * out.rate);
    double phase = 0.0;
    for (size_t i = 0; i < count && first + i < out.Frames(); ++i)
    {
      const double t = static_cast<double>(i) / out.rate;
      // Equal times give equal ratios, so 1800 to 300 Hz passes about 735 halfway. Both
      // frequencies must be above 0.
      const double hz = fromHz * std::pow(toHz / fromHz, t / length);
      // Summing the phase step by step keeps the wave continuous while the pitch glides.
      phase += hz / out.rate;
      AddFrame(out, first + i, gain * static_cast<float>(Envelope(t, length, attack, decay)) * Oscillator(wave, phase));
    }
  }

  void AddNoise(Buffer &out, double start, double length, double fromCutoff, double toCutoff, float gain,
                uint32_t seed, double decay, double attack)
  {
    Noise noise(seed);
    const size_t first = static_cast<size_t>(start * out.rate);
    const size_t count = static_cast<size_t>(length * out.rate);
    float low = 0.0f;
    for (size_t i = 0; i < count && first + i < out.Frames(); ++i)
    {
      const double t = static_cast<double>(i) / out.rate;
      const double cutoff = fromCutoff * std::pow(toCutoff / fromCutoff, t / length);
      // The share of the gap to the new noise value closed per frame, about 0.575 for a 6000 Hz
      // cut-off at 44100.
      const float alpha = static_cast<float>(1.0 - std::exp(-kTau * cutoff / out.rate));
      low += alpha * (noise.Next() - low);
      AddFrame(out, first + i, gain * static_cast<float>(Envelope(t, length, attack, decay)) * low);
    }
  }

  void AddBell(Buffer &out, double start, double length, double hz, float gain)
  {
    // Frequency ratio and gain. The ratio also adds to the decay, so higher partials die sooner.
    const double partials[][2] = {{1.0, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.93, 0.12}};
    for (const auto &partial : partials)
      AddTone(out, start, length, hz * partial[0], hz * partial[0], Wave::Sine, gain * static_cast<float>(partial[1]),
              5.0 + partial[0]);
  }

  void Tremolo(Buffer &out, double hz, float depth)
  {
    for (size_t frame = 0; frame < out.Frames(); ++frame)
    {
      const double t = static_cast<double>(frame) / out.rate;
      // Swings between 1 and 1 - depth, starting at 1: a depth of 0.4 dips to 0.6.
      const float scale = 1.0f - depth * 0.5f * static_cast<float>(1.0 - std::cos(kTau * hz * t));
      for (int c = 0; c < out.channels; ++c)
        out.samples[frame * out.channels + c] *= scale;
    }
  }

  void EdgeFade(Buffer &out, double seconds)
  {
    const size_t frames = out.Frames();
    // Capped at half the buffer so the two fades never overlap; 4 ms at 44100 is 176 frames.
    const size_t fade = std::min(frames / 2, static_cast<size_t>(seconds * out.rate));
    for (size_t i = 0; i < fade; ++i)
    {
      const float scale = static_cast<float>(i) / static_cast<float>(fade);
      for (int c = 0; c < out.channels; ++c)
      {
        out.samples[i * out.channels + c] *= scale;
        out.samples[(frames - 1 - i) * out.channels + c] *= scale;
      }
    }
  }

  void Normalize(Buffer &out, float peak)
  {
    float loudest = 0.0f;
    for (float sample : out.samples)
      loudest = std::max(loudest, std::fabs(sample));
    // Silence stays as it is, which avoids dividing by zero.
    if (loudest <= 0.0f)
      return;
    const float scale = peak / loudest;
    for (float &sample : out.samples)
      sample *= scale;
  }

  std::string EncodeWav(const Buffer &buffer)
  {
    const uint32_t dataBytes = static_cast<uint32_t>(buffer.samples.size() * 2);
    std::string out = "RIFF";
    // The size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for the
    // data header, plus the samples.
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(buffer.channels), 2);
    Put(out, static_cast<uint32_t>(buffer.rate), 4);
    Put(out, static_cast<uint32_t>(buffer.rate * buffer.channels * 2), 4);
    Put(out, static_cast<uint32_t>(buffer.channels * 2), 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (float sample : buffer.samples)
    {
      // Keeps the product within 16 bits; a peak of 0.8 is stored as 26214.
      const float clamped = std::clamp(sample, -1.0f, 1.0f);
      Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))), 2);
    }
    return out;
  }
}
