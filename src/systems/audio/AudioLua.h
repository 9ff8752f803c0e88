#pragma once

struct lua_State;

namespace Framework
{
  // What scripts reach of the audio system: the three volumes (clamped to
  // 0..1 on the way in) and pausing everything. Without an audio system the
  // getters answer 0 and the setters do nothing.
  namespace AudioLua
  {
    float GetMasterVolume();
    float GetMusicVolume();
    float GetSFXVolume();
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    void PauseAll(bool paused);
  }

  // The volume functions into the table "engine" and PauseAll into "audio",
  // each table made when it is still missing.
  void PublishAudioFunctions(lua_State *L);
  // Its two halves, for a start-up that publishes other functions between them.
  void PublishVolumeFunctions(lua_State *L);
  void PublishPauseAll(lua_State *L);
}
