// What a script sees of an object when it hears of the object's removal.
#include "modules/lua/LuaEngineFixture.h"

#include "components/transform/Transform.h"

namespace Framework
{
  // "GameObjectRemoved" comes while the object and its components are still
  // whole: hearing of it after the components went would hand the script a
  // handle that resolves to an object already destroyed.
  TEST_F(LuaEngineTest, AGameObjectRemovedHandlerReadsTheWholeObject)
  {
    Run(R"(
      seen = {}
      hook.Add('GameObjectRemoved', 'reader', function(space, handle)
        local object = engine.GetSpace(space):GetObject(handle)
        local transform = object and object:GetComponent(ComponentDB.Transform)
        seen[#seen + 1] = table.concat({
          object and 'object' or 'no object',
          object and tostring(object:HasComponent(ComponentDB.Transform)) or '-',
          transform and tostring(transform:GetTranslation()) or 'no transform'}, ' ')
      end)
    )");
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *object = MakeObject(space);
    object->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(5, 6, 7));
    object->Destroy();
    Run("seen = {}");
    space->Cleanup();
    EXPECT_EQ(space->ObjectCount(), 0);
    EXPECT_EQ(Eval("#seen"), "1");
    EXPECT_EQ(Eval("seen[1]"), "object true (5, 6, 7)");
  }
}
