#pragma once

// Small sound files and folders for the audio tests, written into a private
// temporary folder so no test depends on generated content.

#include "platform/audio/Channel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace AudioTest
{
  // A fresh folder under the system's temporary folder, removed with the object.
  class TempFolder
  {
  public:
    TempFolder()
    {
      std::string pattern = (std::filesystem::temp_directory_path() / "quorvik-audio-XXXXXX").string();
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      if (mkdtemp(buffer.data()))
        m_path = buffer.data();
    }
    ~TempFolder()
    {
      std::error_code error;
      if (!m_path.empty())
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
  };

  inline void PutLE(std::string &out, uint32_t value, int bytes)
  {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }

  inline void PutBE(std::string &out, uint32_t value, int bytes)
  {
    for (int i = bytes - 1; i >= 0; --i)
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }

  inline void WriteBytes(const std::string &path, const std::string &bytes)
  {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  inline std::string WavHeader(uint32_t dataBytes, uint32_t rate, uint16_t channels, uint16_t bits)
  {
    std::string out = "RIFF";
    PutLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    PutLE(out, rate * channels * bits / 8, 4);
    PutLE(out, channels * bits / 8, 2);
    PutLE(out, bits, 2);
    out += "data";
    PutLE(out, dataBytes, 4);
    return out;
  }

  // A 16-bit mono tone of the given length.
  inline void WriteTone(const std::string &path, double seconds, double frequency = 440.0, uint32_t rate = 22050)
  {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string out = WavHeader(frames * 2, rate, 1, 16);
    for (uint32_t i = 0; i < frames; ++i)
    {
      const double t = static_cast<double>(i) / rate;
      PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * frequency * t)))), 2);
    }
    WriteBytes(path, out);
  }

  // An 8-bit mono wave file of exactly the given size in bytes (at least 44).
  inline void WriteWavOfSize(const std::string &path, uint32_t totalBytes)
  {
    const uint32_t data = totalBytes - 44;
    std::string out = WavHeader(data, 22050, 1, 8);
    out.append(data, static_cast<char>(0x80));
    WriteBytes(path, out);
  }

  // A 16-bit mono AIFF tone.
  inline void WriteAiff(const std::string &path, double seconds)
  {
    const uint32_t frames = static_cast<uint32_t>(seconds * 22050);
    std::string comm;
    PutBE(comm, 1, 2);
    PutBE(comm, frames, 4);
    PutBE(comm, 16, 2);
    // 22050 as an 80-bit extended float.
    const unsigned char rate[10] = {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    comm.append(reinterpret_cast<const char *>(rate), 10);
    std::string ssnd;
    PutBE(ssnd, 0, 4);
    PutBE(ssnd, 0, 4);
    for (uint32_t i = 0; i < frames; ++i)
      PutBE(ssnd, static_cast<uint16_t>(static_cast<int16_t>(std::lround(6000.0 * std::sin(i * 0.1)))), 2);
    std::string out = "FORM";
    PutBE(out, static_cast<uint32_t>(4 + 8 + comm.size() + 8 + ssnd.size()), 4);
    out += "AIFFCOMM";
    PutBE(out, static_cast<uint32_t>(comm.size()), 4);
    out += comm;
    out += "SSND";
    PutBE(out, static_cast<uint32_t>(ssnd.size()), 4);
    out += ssnd;
    WriteBytes(path, out);
  }

  inline void WriteText(const std::string &path, const std::string &text) { WriteBytes(path, text); }

  // How long a test waits for something the mixer does in real time (a sound
  // ends, a pass comes round): a loaded machine may starve the mixer's thread
  // for a long while, and a pass costs no more than the event itself.
  constexpr double kEventLimit = 120.0;

  // Calls update every few milliseconds until the condition holds or the time is up.
  inline bool PumpUntil(const std::function<void()> &update, const std::function<bool()> &condition,
                        double seconds = kEventLimit)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
      update();
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // For checks that something does not happen while the updates go on; they
  // must hold however slow the machine is.
  inline void PumpFor(const std::function<void()> &update, double seconds)
  {
    PumpUntil(update, [] { return false; }, seconds);
  }

  // Updates until the mixer has played the channel into a later pass of its
  // sound than the first: its position came back round while it kept playing.
  // False when the channel ended first. A single pass that ends reads 0 at
  // its end, never a small position after a larger one.
  inline bool PumpUntilLaterPass(const std::function<void()> &update, Platform::Audio::Channel channel)
  {
    unsigned int furthest = 0;
    bool later = false;
    PumpUntil(update, [&] {
      unsigned int position = 0;
      if (channel.GetPosition(&position) != Platform::Audio::OK)
        return true;
      later = position > 0 && position < furthest;
      furthest = std::max(furthest, position);
      return later;
    });
    return later;
  }

  // The runner selects SDL's silent driver; set it when a test binary runs alone.
  inline void UseSilentDriver() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
}
