/*
 * Gives audio tests a folder of generated sounds, an audio system on a silent driver and a trace
 * log they can read back. A test writes its files into m_folder, calls Start to build the system
 * over that folder, then steps it with Update and looks at channels and log text. The helpers that
 * reach into m_audio need Start to have run. TearDown shuts the system down while the folder and
 * the log still exist.
 */
#pragma once

#include "platform/audio/TestSounds.h"

#include "engine/debug/TraceLog.h"
#include "systems/audio/VantorAudio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace AudioTest
{
  // Routes the trace log into a temporary file the test can read back.
  class LogCapture
  {
  public:
    LogCapture() : m_log(std::make_unique<Framework::TraceLog>()) { m_log->m_file = std::tmpfile(); }

    // Flushes and rewinds the log's own stream to read it whole, then seeks to the end, so later
    // log lines are added after the old ones; C also asks for such a seek between reading and
    // writing one stream. Without a temporary file the text is empty.
    std::string Text() const
    {
      std::string text;
      if (!m_log->m_file)
        return text;
      std::fflush(m_log->m_file);
      std::rewind(m_log->m_file);
      char buffer[4096];
      size_t read;
      while ((read = std::fread(buffer, 1, sizeof(buffer), m_log->m_file)) > 0)
        text.append(buffer, read);
      std::fseek(m_log->m_file, 0, SEEK_END);
      return text;
    }

    int Count(const std::string &needle) const
    {
      const std::string text = Text();
      int count = 0;
      for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
      return count;
    }

  private:
    std::unique_ptr<Framework::TraceLog> m_log;
  };

  // The ids tie the three texts together: the one ending in e001 is event:/SFX/Jump here, in the
  // strings bank and in the GUID list. The theme's two literals join into one line of the bank, so
  // the space after loop=1 must stay.
  constexpr const char *kGameBankText =
    "QBANK 1\r\n"
    "bus id={00000000-0000-0000-0000-00000000b001} path=\"bus:/Music\"\r\n"
    "event id={00000000-0000-0000-0000-00000000e001} path=\"event:/SFX/Jump\" file=\"samples/jump.wav\"\r\n"
    "event id={00000000-0000-0000-0000-00000000e002} path=\"event:/Theme\" file=\"samples/theme.wav\" loop=1 "
    "parameters=3 bus=\"bus:/Music\"\r\n";

  constexpr const char *kStringsBankText =
    "QBANK 1\r\n"
    "string id={00000000-0000-0000-0000-00000000e001} path=\"event:/SFX/Jump\"\r\n"
    "string id={00000000-0000-0000-0000-00000000e002} path=\"event:/Theme\"\r\n";

  // Lists more than the bank defines: bus:/ and bus:/Reverb have ids here but no bus line in
  // kGameBankText.
  constexpr const char *kGuidsText =
    "{00000000-0000-0000-0000-00000000a001} bank:/Game\r\n"
    "{00000000-0000-0000-0000-00000000b000} bus:/\r\n"
    "{00000000-0000-0000-0000-00000000b001} bus:/Music\r\n"
    "{00000000-0000-0000-0000-00000000b002} bus:/Reverb\r\n"
    "{00000000-0000-0000-0000-00000000e001} event:/SFX/Jump\r\n"
    "{00000000-0000-0000-0000-00000000e002} event:/Theme\r\n";

  // An audio folder with one bank of two events and a few loose files.
  inline void WriteStandardFolder(const TempFolder &folder)
  {
    WriteText(folder / "GUIDs.txt", kGuidsText);
    WriteText(folder / "FMOD_Banks/Game.bank", kGameBankText);
    WriteText(folder / "FMOD_Banks/Master Bank.strings.bank", kStringsBankText);
    WriteTone(folder / "FMOD_Banks/samples/jump.wav", 0.05);
    WriteTone(folder / "FMOD_Banks/samples/theme.wav", 0.05);
    WriteTone(folder / "Jump.wav", 0.05);
    WriteTone(folder / "music_loop.wav", 0.05);
    WriteTone(folder / "blip.wav", 0.3);
  }

  class AudioSystemTest : public ::testing::Test
  {
  protected:
    void SetUp() override { UseSilentDriver(); }

    // Kept apart from SetUp so that a test can fill the folder first, or never start a system at
    // all.
    void Start()
    {
      m_audio = std::make_unique<Framework::VantorAudio>(m_folder.Path().string());
      m_audio->Initialize();
    }

    void TearDown() override
    {
      if (m_audio)
        m_audio->Shutdown();
      m_audio.reset();
    }

    void Update() { m_audio->Update(0.0167f); }

    int Playing()
    {
      // Starts at -1, so a query that writes nothing is not taken for silence.
      int count = -1;
      m_audio->GetLowLevelSystem().GetChannelsPlaying(&count);
      return count;
    }

    Platform::Audio::Channel ChannelOf(const Framework::SoundInstance &record)
    {
      Platform::Audio::Channel channel;
      m_audio->GetLowLevelSystem().GetChannel(record.m_channelIndex, &channel);
      return channel;
    }

    // Members are destroyed in reverse order, so the log declared first outlives the folder and
    // the audio system.
    LogCapture m_log;
    TempFolder m_folder;
    std::unique_ptr<Framework::VantorAudio> m_audio;
  };
}
