/*
 * Lets Lua scripts read and set the audio volumes and pause all sound. Each wrapper looks up
 * g_Audio again at every call and keeps no pointer, so the functions can be published before the
 * audio system exists and stay callable after it is gone. Publishing only fills the script tables
 * and never touches the audio system.
 */
#include "systems/audio/AudioLua.h"

#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "systems/audio/VantorAudio.h"

namespace Framework
{
  namespace
  {
    // The caller passes the name that scripts use, so the warning points at the Lua call. Nothing
    // remembers that it was given, so it comes again with every call made while the system is
    // missing.
    VantorAudio *Audio(const char *function)
    {
      if (!g_Audio)
        Trace(TRACE_WARNING, "%s: there is no audio system", function);
      return g_Audio;
    }
  }

  namespace AudioLua
  {
    float GetMasterVolume()
    {
      VantorAudio *audio = Audio("engine.GetMasterVolume");
      return audio ? audio->GetMasterVolume() : 0.0f;
    }

    float GetMusicVolume()
    {
      VantorAudio *audio = Audio("engine.GetMusicVolume");
      return audio ? audio->GetMusicVolume() : 0.0f;
    }

    float GetSFXVolume()
    {
      VantorAudio *audio = Audio("engine.GetSFXVolume");
      return audio ? audio->GetSFXVolume() : 0.0f;
    }

    // The value is passed on as it came; the audio system does the clamping. A script that sets
    // 1.5 reads back 1.0, and one that sets NaN reads back the old volume.
    void SetMasterVolume(float volume)
    {
      if (VantorAudio *audio = Audio("engine.SetMasterVolume"))
        audio->SetMasterVolume(volume);
    }

    void SetMusicVolume(float volume)
    {
      if (VantorAudio *audio = Audio("engine.SetMusicVolume"))
        audio->SetMusicVolume(volume);
    }

    void SetSFXVolume(float volume)
    {
      if (VantorAudio *audio = Audio("engine.SetSFXVolume"))
        audio->SetSFXVolume(volume);
    }

    void PauseAll(bool paused)
    {
      if (VantorAudio *audio = Audio("audio.PauseAll"))
        audio->PauseAll(paused);
    }
  }

  void PublishAudioFunctions(lua_State *L)
  {
    PublishVolumeFunctions(L);
    PublishPauseAll(L);
  }

  void PublishVolumeFunctions(lua_State *L)
  {
    // A null state is accepted and nothing is published.
    if (!L)
      return;
    LuaInterface::Publish<&AudioLua::GetMasterVolume>(L, "GetMasterVolume", "engine");
    LuaInterface::Publish<&AudioLua::GetMusicVolume>(L, "GetMusicVolume", "engine");
    LuaInterface::Publish<&AudioLua::GetSFXVolume>(L, "GetSFXVolume", "engine");
    LuaInterface::Publish<&AudioLua::SetMasterVolume>(L, "SetMasterVolume", "engine");
    LuaInterface::Publish<&AudioLua::SetMusicVolume>(L, "SetMusicVolume", "engine");
    LuaInterface::Publish<&AudioLua::SetSFXVolume>(L, "SetSFXVolume", "engine");
  }

  void PublishPauseAll(lua_State *L)
  {
    if (!L)
      return;
    LuaInterface::Publish<&AudioLua::PauseAll>(L, "PauseAll", "audio");
  }
}
