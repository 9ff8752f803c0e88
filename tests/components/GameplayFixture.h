#pragma once

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeInfo.h"
#include "platform/pad/Pad.h"
#include "support/HeadlessEngine.h"
#include "types/object/GameComponent.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  // Which systems a gameplay test runs besides input, game logic and physics
  // (the presets DrawnSilent and Silent among them).
  using GameplayOptions = TestSupport::HeadlessOptions;

  // One pad's record as a test sets it: the XInput button mask, thumbs
  // -32768..32767 with y up, triggers 0..255.
  struct PadInput
  {
    std::uint16_t m_buttons = 0;
    std::int16_t m_lx = 0, m_ly = 0, m_rx = 0, m_ry = 0;
    std::uint8_t m_leftTrigger = 0, m_rightTrigger = 0;
  };

  // The headless gameplay fixture: the real engine with its window, its Lua
  // state, the input system, game logic and physics (audio and graphics as
  // the options say) in program order, stepped frame by frame at the fixed
  // step. Pads are SDL virtual pads and keys are window messages, so input
  // reaches the components through the same path as in the game. Objects
  // are addressed by Handle, never kept as pointers across a step.
  class GameplayTest : public testing::Test
  {
  protected:
    // Overridden by a test class to change the systems.
    virtual GameplayOptions Options() const { return GameplayOptions(); }

    void SetUp() override;
    void TearDown() override;

    // --- frames
    static float Dt();  // the engine's fixed step
    void Step(int frames = 1);
    // As many frames as it takes for the time to pass (at least one).
    void StepSeconds(float seconds);

    // --- spaces and content
    // The space "test", made in SetUp and started by the first step.
    GameSpace *Space() const;
    // A space read from a file under tests/ (path from the source root).
    GameSpace *LoadSpaceFile(const std::string &path);
    // A level of content/data/levels through the engine's level change; the
    // spaces are there (and started) after one frame.
    void LoadLevel(const std::string &name);
    // Every ".arche" file of the folder is read once into the factory's cache,
    // so CreateObject finds those archetypes instead of the shipped ones.
    void LoadArchetypes(const std::string &folder);
    // An archetype from text in the stored format, cached under the name.
    void DefineArchetype(const std::string &name, const std::string &text);

    // An archetype cached from a model object built in code; the model is
    // destroyed (it goes at the end of the next frame's logic).
    void DefineArchetype(const std::string &name, Handle model, GameSpace *space = nullptr);

    // An object from an archetype at the position; null handle when it cannot be made.
    Handle Spawn(const std::string &archetype, const Vec3 &position, GameSpace *space = nullptr);
    // An object with a transform and the given components, initialized.
    Handle MakeObject(std::initializer_list<EComponent> types, const Vec3 &position = Vec3(0, 0, 0),
                      GameSpace *space = nullptr);
    GameObject *Object(Handle object, GameSpace *space = nullptr) const;
    template <typename T>
    T *Component(Handle object, EComponent type, GameSpace *space = nullptr) const
    {
      GameObject *found = Object(object, space);
      return found ? found->GetComponent<T>(type) : nullptr;
    }
    Vec3 Position(Handle object, GameSpace *space = nullptr) const;
    void SetPosition(Handle object, const Vec3 &position, GameSpace *space = nullptr);
    // Objects of the space made from the archetype (alive ones only).
    std::vector<Handle> ObjectsOf(const std::string &archetype, GameSpace *space = nullptr) const;
    int CountOf(const std::string &archetype, GameSpace *space = nullptr) const
    {
      return static_cast<int>(ObjectsOf(archetype, space).size());
    }

    // --- input
    // Virtual pads fill slots from 0 up; this attaches pads until `slot` has one.
    void AttachPad(int slot);
    void DetachPads();
    // The pad's state from the next frame on (the pad must be attached).
    void SetPad(int slot, const PadInput &input);
    void ReleasePad(int slot) { SetPad(slot, PadInput()); }
    // Win32 virtual-key codes; the key goes down or up in the next frame.
    void KeyDown(unsigned key);
    void KeyUp(unsigned key);
    // Down for one frame, then up (the up message is sent before the next step).
    void TapKey(unsigned key);
    InputManager *Input() const { return m_input; }

    // --- fields through reflection: the member of that name in the
    // component's type record (a failed lookup fails the test).
    const Member *FindMember(const GameComponent *component, const char *name) const;
    template <typename T>
    T Field(const GameComponent *component, const char *name) const
    {
      const Member *member = FindMember(component, name);
      if (!member || !component)
        return T();
      return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(component) + member->m_offset);
    }
    template <typename T>
    void SetField(GameComponent *component, const char *name, const T &value)
    {
      const Member *member = FindMember(component, name);
      if (member && component)
        *reinterpret_cast<T *>(reinterpret_cast<char *>(component) + member->m_offset) = value;
    }

    // --- Lua
    lua_State *Lua() const;
    // Runs a chunk; a Lua error fails the test.
    void Run(const std::string &code);
    // tostring of an expression, "<error: ...>" when it raised.
    std::string Eval(const std::string &expression);
    double Number(const std::string &expression);
    // A handle as a script global, in Lua's integer form (null is -1).
    void SetHandle(const char *name, Handle handle);

    // --- the trace log: every line (all levels) since SetUp or ClearLog.
    // (Assert lines go to stderr; capture it where a test needs them.)
    std::string Log() const;
    int LogCount(const std::string &needle) const;
    void ClearLog();

    Engine *m_engine = nullptr;
    GameSpace *m_space = nullptr;
    InputManager *m_input = nullptr;
    Skynet *m_padBot = nullptr;

  private:
    std::unique_ptr<TestSupport::HeadlessEngine> m_headless;
    std::vector<std::unique_ptr<Platform::VirtualPad>> m_pads;
    std::vector<unsigned> m_tapped;
    std::string m_tempFolder;
    std::FILE *m_logFile = nullptr;
  };
}
