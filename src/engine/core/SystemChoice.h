#pragma once

namespace Framework
{
  class Engine;

  // Which of the program's systems are made. The program makes them all (the
  // editor's two only in the editor); a test or benchmark may leave the pad
  // bot, the sound or the drawing out, and the rest keep their order.
  struct SystemChoice
  {
    bool m_editor = false;
    bool m_padBot = true;
    bool m_audio = true;
    bool m_graphics = true;
    bool m_vsync = true;
  };

  // The systems, in the order every frame runs them (the editor's two last).
  // AddSystems(engine, editor) makes them all, with the vertical sync the
  // options set.
  void AddSystems(Engine &engine, const SystemChoice &choice);
}
