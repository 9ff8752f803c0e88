// libFuzzer target for the level, space and archetype readers: any bytes
// must be read without a crash, a leak or a read past a buffer. The bytes go
// through the factory's own entry points, as a space file, an archetype file
// and a level file, so the name line, archetype references and the archetype
// cache are read as the program reads them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "components/input/GamePad.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "modules/meta/Enums.h"
#include "modules/serializer/Serializer.h"
#include "systems/physics/VantorPhysics.h"
#include "types/SceneBuilders.h"

using namespace Framework;

namespace
{
  // A component with a member of every value form the text format knows, so
  // each value reader meets the fuzzed bytes. Files name it "Tester".
  class EveryValue : public GameComponent
  {
  public:
    int m_int = 0;
    unsigned m_unsigned = 0;
    float m_float = 0.0f;
    bool m_bool = false;
    std::string m_text;
    std::vector<int> m_list;
    Vec2 m_vec2;
    Vec3 m_vec3;
    Vec4 m_vec4;
    LightColor m_color;
    Handle m_handle = Handle::null;
    EComponent m_component = EComponent::Transform;
    EWeapons m_weapon = static_cast<EWeapons>(0);
  };

  void RegisterEveryValue(Factory &factory)
  {
    TypeInfo *type = TypeRegistry::RegisterType<EveryValue>("EveryValue", "__EveryValue_MT", false);
    if (type->GetMembers().empty())
    {
      auto add = [type](const TypeInfo *memberType, const char *name, std::uint32_t offset) {
        type->AddMember(memberType, name, offset, false, false, nullptr, Function(), Function());
      };
      add(GET_TYPE(int), "m_int", Testing::OffsetOf(&EveryValue::m_int));
      add(GET_TYPE(unsigned), "m_unsigned", Testing::OffsetOf(&EveryValue::m_unsigned));
      add(GET_TYPE(float), "m_float", Testing::OffsetOf(&EveryValue::m_float));
      add(GET_TYPE(bool), "m_bool", Testing::OffsetOf(&EveryValue::m_bool));
      add(GET_TYPE(std::string), "m_text", Testing::OffsetOf(&EveryValue::m_text));
      add(GET_TYPE(std::vector<int>), "m_list", Testing::OffsetOf(&EveryValue::m_list));
      add(GET_TYPE(Vec2), "m_vec2", Testing::OffsetOf(&EveryValue::m_vec2));
      add(GET_TYPE(Vec3), "m_vec3", Testing::OffsetOf(&EveryValue::m_vec3));
      add(GET_TYPE(Vec4), "m_vec4", Testing::OffsetOf(&EveryValue::m_vec4));
      add(GET_TYPE(LightColor), "m_color", Testing::OffsetOf(&EveryValue::m_color));
      add(GET_TYPE(Handle), "m_handle", Testing::OffsetOf(&EveryValue::m_handle));
      add(GET_TYPE(EComponent), "m_component", Testing::OffsetOf(&EveryValue::m_component));
      add(GET_TYPE(EWeapons), "m_weapon", Testing::OffsetOf(&EveryValue::m_weapon));
    }
    static ComponentCreatorType<EveryValue> creator(EComponent::Tester);
    factory.AddComponentCreator(&creator, type);
  }

  // The components a file can name and this program can make: the test
  // components of the scene builders, the record of every value form, the colliders of the physics system
  // (with real bodies) and the pad and sound components.
  Engine *TheEngine()
  {
    static Engine *s_engine = [] {
      auto *engine = new Engine();
      Testing::RegisterTestComponents(engine->m_factory);
      RegisterEveryValue(engine->m_factory);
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

  // And as a level file: each line names a space file under content/.
  std::vector<GameSpace *> level;
  factory.LoadLevelFile(s_scratch.m_path, [&](GameSpace *loaded) {
    if (loaded)
      level.push_back(loaded);
  });
  for (GameSpace *loaded : level)
    engine->RemoveSpace(loaded);

  factory.m_archetypes.clear();
  g_Serializer.m_depth = 0;
  g_Serializer.m_context = nullptr;
  return 0;
}
