#include "systems/audio/AudioLua.h"

#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "systems/audio/VantorAudio.h"

namespace Framework
{
  namespace
  {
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

  // Each closure keeps the address of its Function, so every one is a
  // function-local static that outlives the state.
  void PublishAudioFunctions(lua_State *L)
  {
    if (!L)
      return;
    static Function s_getMaster = BindFunction<&AudioLua::GetMasterVolume>();
    static Function s_getMusic = BindFunction<&AudioLua::GetMusicVolume>();
    static Function s_getSFX = BindFunction<&AudioLua::GetSFXVolume>();
    static Function s_setMaster = BindFunction<&AudioLua::SetMasterVolume>();
    static Function s_setMusic = BindFunction<&AudioLua::SetMusicVolume>();
    static Function s_setSFX = BindFunction<&AudioLua::SetSFXVolume>();
    static Function s_pauseAll = BindFunction<&AudioLua::PauseAll>();
    LuaInterface::CreateGlobalTable(L, "engine");
    LuaInterface::BindFunction(L, &s_getMaster, "GetMasterVolume", "engine");
    LuaInterface::BindFunction(L, &s_getMusic, "GetMusicVolume", "engine");
    LuaInterface::BindFunction(L, &s_getSFX, "GetSFXVolume", "engine");
    LuaInterface::BindFunction(L, &s_setMaster, "SetMasterVolume", "engine");
    LuaInterface::BindFunction(L, &s_setMusic, "SetMusicVolume", "engine");
    LuaInterface::BindFunction(L, &s_setSFX, "SetSFXVolume", "engine");
    LuaInterface::CreateGlobalTable(L, "audio");
    LuaInterface::BindFunction(L, &s_pauseAll, "PauseAll", "audio");
  }
}
