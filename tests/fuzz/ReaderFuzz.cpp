// libFuzzer target for the space and archetype readers: any bytes must be
// read without a crash, a leak or a read past a buffer.
#include <cstdint>
#include <cstdio>

#include "engine/core/Engine.h"
#include "modules/serializer/Serializer.h"
#include "types/SceneBuilders.h"
#include "types/object/Archetype.h"

using namespace Framework;

namespace
{
  Engine *TheEngine()
  {
    static Engine *s_engine = [] {
      auto *engine = new Engine();
      Testing::RegisterTestComponents(engine->m_factory);
      return engine;
    }();
    return s_engine;
  }

  // Reads the bytes through a File over memory.
  template <typename Fn>
  void WithFile(const uint8_t *data, size_t size, Fn &&read)
  {
    if (size == 0)
      return;
    std::FILE *stream = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!stream)
      return;
    File file;
    file.m_file = stream;
    g_Serializer.m_depth = 0;
    g_Serializer.m_context = nullptr;
    read(file);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Engine *engine = TheEngine();
  {
    GameSpace space;
    WithFile(data, size, [&](File &file) {
      GET_TYPE(GameSpace)->Deserialize(&file, Variable(GET_TYPE(GameSpace), &space));
    });
  }
  {
    Archetype archetype;
    WithFile(data, size, [&](File &file) { DeserializeArchetype(&file, archetype); });
  }
  engine->m_factory.m_archetypes.clear();
  return 0;
}
