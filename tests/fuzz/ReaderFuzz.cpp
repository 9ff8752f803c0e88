// libFuzzer target for the space and archetype readers: any bytes must be
// read without a crash, a leak or a read past a buffer. The bytes go through
// the factory's own entry points, as a space file and then as an archetype
// file, so the name line, archetype references and the archetype cache are
// read as the program reads them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "components/input/GamePad.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "modules/serializer/Serializer.h"
#include "systems/physics/VantorPhysics.h"
#include "types/SceneBuilders.h"

using namespace Framework;

namespace
{
  // The components a file can name and this program can make: the test
  // components of the scene builders, the colliders of the physics system
  // (with real bodies) and the pad and sound components.
  Engine *TheEngine()
  {
    static Engine *s_engine = [] {
      auto *engine = new Engine();
      Testing::RegisterTestComponents(engine->m_factory);
      auto *physics = new VantorPhysics();
      engine->AddSystem(physics);
      physics->Initialize();
      static ComponentCreatorType<GamePad> pad(EComponent::GamePad);
      static ComponentCreatorType<SoundEmitter> emitter(EComponent::SoundEmitter);
      static ComponentCreatorType<SoundPlayer> player(EComponent::SoundPlayer);
      engine->m_factory.AddComponentCreator(&pad, GET_TYPE(GamePad));
      engine->m_factory.AddComponentCreator(&emitter, GET_TYPE(SoundEmitter));
      engine->m_factory.AddComponentCreator(&player, GET_TYPE(SoundPlayer));
      return engine;
    }();
    return s_engine;
  }

  // One scratch file per process, removed at exit.
  struct ScratchFile
  {
    std::string m_path = (std::filesystem::temp_directory_path() /
                          ("quorvik_fuzz_" + std::to_string(::getpid()) + ".txt"))
                           .string();
    ~ScratchFile() { std::remove(m_path.c_str()); }

    bool Write(const uint8_t *data, size_t size) const
    {
      std::FILE *out = std::fopen(m_path.c_str(), "wb");
      if (!out)
        return false;
      bool written = std::fwrite(data, 1, size, out) == size;
      return std::fclose(out) == 0 && written;
    }
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static ScratchFile s_scratch;
  Engine *engine = TheEngine();
  Factory &factory = engine->m_factory;
  if (!s_scratch.Write(data, size))
    return 0;

  g_Serializer.m_context = nullptr;
  GameSpace *space = factory.LoadSpaceFile(s_scratch.m_path);
  // The same bytes as an archetype file, read into the space just made (one
  // space per input keeps the runs fast).
  if (!space)
    space = engine->CreateSpace("fuzz archetype");
  factory.LoadObjectFromArchetypeFile(space, s_scratch.m_path);

  engine->RemoveSpace(space);
  factory.m_archetypes.clear();
  g_Serializer.m_depth = 0;
  g_Serializer.m_context = nullptr;
  return 0;
}
