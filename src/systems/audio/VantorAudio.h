#pragma once

#include "engine/core/ISystem.h"
#include "platform/audio/StudioSystem.h"
#include "systems/audio/AudioDebugData.h"
#include "systems/audio/Sound.h"
#include "systems/audio/SoundInstance.h"

#include <istream>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Framework
{
  // Plays every sound of the game: the events of the banks named in
  // "GUIDs.txt" and the loose sound files of the audio folder, by name, in
  // three groups (master, music, effects) whose volumes scripts set.
  class VantorAudio : public ISystem
  {
  public:
    static constexpr int kMaxChannels = 256;
    static constexpr int kMasterDspType = 29;
    // Files larger than this are streamed, smaller ones loaded whole.
    static constexpr unsigned long long kStreamThreshold = 500000;

    // The folder holds "GUIDs.txt" and the loose files, its "FMOD_Banks/" the banks.
    explicit VantorAudio(std::string audioFolder = "content/Audio/");
    ~VantorAudio() override;
    VantorAudio(const VantorAudio &) = delete;
    VantorAudio &operator=(const VantorAudio &) = delete;

    // The creators of SoundEmitter and SoundPlayer.
    void RegisterComponents() override;
    void Initialize() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "VantorAudio"; }
    void Shutdown() override;
    void *GetDebugData() override;

    bool Play(const std::string &name, SoundInstance *instance);
    bool StopSound(SoundInstance *instance);

    // The C++ side of the Lua functions; volumes are clamped to 0..1.
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    float GetMasterVolume() const { return m_masterVolume; }
    float GetMusicVolume() const { return m_musicVolume; }
    float GetSFXVolume() const { return m_sfxVolume; }
    void PauseAll(bool paused);

    // kind 1: the audio folder + name; otherwise its bank folder + name.
    // Empty for a name that leads out of its folder; the refusal is logged,
    // or put in `refusal`.
    std::string AudioPath(const std::string &name, int kind, std::string *refusal = nullptr) const;

    Sound *FindSound(const std::string &name) const;
    size_t GetSoundCount() const { return m_sounds.size(); }
    std::vector<std::string> GetSoundNames() const;
    std::vector<std::string> GetBankPaths() const;
    const std::string &GetBusId() const { return m_busId; }
    Platform::Audio::Studio::System GetStudioSystem() const { return m_studio; }
    Platform::Audio::System GetLowLevelSystem() const { return m_lowLevel; }
    Platform::Audio::ChannelGroup GetMusicGroup() const { return m_musicGroup; }
    Platform::Audio::ChannelGroup GetSFXGroup() const { return m_sfxGroup; }
    Platform::Audio::Studio::Bus GetBus() const { return m_bus; }

  private:
    void LoadBanks(std::istream &guids);
    void LoadBank(const std::string &name);
    void LoadEvents(std::istream &guids);
    void LoadSoundFiles();

    std::unique_ptr<AudioDebugData> m_debugData;
    std::string m_busId;
    std::string m_guidFileName = "GUIDs.txt";
    std::unordered_map<std::string, std::unique_ptr<Sound>> m_sounds;
    std::vector<Platform::Audio::Studio::Bank> m_banks;
    Platform::Audio::Studio::System m_studio;
    Platform::Audio::System m_lowLevel;
    Platform::Audio::Studio::Bus m_bus;
    Platform::Audio::ChannelGroup m_musicGroup;
    Platform::Audio::ChannelGroup m_sfxGroup;
    float m_masterVolume = 1.0f;
    float m_musicVolume = 1.0f;
    float m_sfxVolume = 1.0f;
    std::string m_audioFolder;
    std::set<std::string> m_reportedMissing;
  };

  // The one audio system, published by its constructor.
  extern VantorAudio *g_Audio;
  // The master channel group and the DSP on it.
  extern Platform::Audio::ChannelGroup g_AudioMasterGroup;
  extern Platform::Audio::Dsp g_AudioMasterDsp;
}
