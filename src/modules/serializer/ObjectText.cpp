#include <algorithm>
#include <vector>

#include "components/lua/LuaComponent.h"
#include "components/transform/Transform.h"
#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/Factory.h"
#include "modules/meta/Enums.h"
#include "modules/serializer/Serializer.h"
#include "types/object/Archetype.h"
#include "types/object/GameObject.h"
#include "engine/core/Engine.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const char *const s_source = "modules/serializer/Serializer";

    // The objects whose blocks are open: a handle leading back to one of
    // them is not followed again.
    std::vector<const GameObject *> &OpenObjects()
    {
      static std::vector<const GameObject *> s_open;
      return s_open;
    }

    void WriteComponent(File *file, GameComponent *component, int slot)
    {
      const TypeInfo *type = g_Factory ? g_Factory->GetComponentType(static_cast<EComponent>(slot)) : nullptr;
      if (!type)
        type = component->m_typeInfo;
      if (type && type->GetSerializeHook())
        type->Serialize(file, Variable(type, component));
      else
        g_Serializer.WriteBlock(file, ComponentEnum().GetLiteral(slot), type, component);
    }
  }

  void SerializeHandle(File *file, Variable variable)
  {
    Handle handle = variable.GetValue<Handle>();
    auto *space = static_cast<GameSpace *>(g_Serializer.m_context);
    Generic *target = space ? space->GetHandles().GetAs<Generic>(handle) : nullptr;
    auto &open = OpenObjects();
    if (target && target->m_kind == EGenerics::GameObject)
    {
      auto *object = static_cast<GameObject *>(target);
      if (std::find(open.begin(), open.end(), object) == open.end())
      {
        GET_TYPE(GameObject)->Serialize(file, Variable(GET_TYPE(GameObject), object));
        return;
      }
    }
    else if (target && target->m_kind == EGenerics::GameComponent)
    {
      auto *component = static_cast<GameComponent *>(target);
      int slot = static_cast<int>(component->m_componentType);
      if (slot >= 0 && slot < Factory::s_componentTypes)
      {
        WriteComponent(file, component, slot);
        return;
      }
    }
    // Unresolved (or already open): the line still ends, so the next member stays on its own.
    file->Write("\n");
  }

  // Handles are rebuilt by the objects that own them, never read.
  void DeserializeHandle(File *, Variable) {}

  void SerializeGameObject(File *file, Variable variable)
  {
    auto *object = static_cast<GameObject *>(variable.GetData());
    if (!object)
      return;
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    OpenObjects().push_back(object);
    Serializer::Indent(file, depth);
    file->Write("GameObject\n");
    Serializer::Indent(file, depth);
    file->Write("{\n");
    s.m_depth = depth + 1;
    for (const Member &member : GET_TYPE(GameObject)->GetMembers())
    {
      Serializer::Indent(file, depth + 1);
      file->Write("%s ", member.m_name);
      member.m_type->Serialize(file, member.Of(object));
    }
    void *context = s.m_context;
    s.m_context = object->m_space;
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      if (object->m_components[slot] == Handle::null)
        continue;
      if (GameComponent *component = object->GetComponentOfType(slot))
      {
        Serializer::Indent(file, depth + 1);
        WriteComponent(file, component, slot);
      }
    }
    bool first = true;
    for (Handle handle : object->m_luaComponents)
    {
      GameComponent *component = object->m_space ? object->m_space->GetHandles().GetAs<GameComponent>(handle) : nullptr;
      if (!component)
        continue;
      if (!first)
        file->Write("\n");
      first = false;
      // The script stores the state it wants saved before the members are written.
      if (auto *lua = dynamic_cast<LuaComponent *>(component))
        lua->Serialize();
      Serializer::Indent(file, depth + 1);
      WriteComponent(file, component, LUA_COMPONENT_TYPE);
    }
    s.m_context = context;
    s.m_depth = depth;
    Serializer::Indent(file, depth);
    file->Write("}\n");
    OpenObjects().pop_back();
  }

  void DeserializeGameObject(File *file, Variable variable)
  {
    auto *object = static_cast<GameObject *>(variable.GetData());
    if (!object)
      return;
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    const TypeInfo *type = s.ReadType(file, depth);
    if (type != GET_TYPE(GameObject))
      AssertPrint("type == GET_TYPE(GameObject)", s_source, __LINE__, "Invalid type found");
    // Only words that name a member are taken as one, so a block without
    // "archetype" keeps its first component.
    const TypeInfo *objectType = GET_TYPE(GameObject);
    for (std::size_t i = 0; i < objectType->GetMembers().size(); ++i)
    {
      const Member *member = s.ReadMemberIfNext(file, objectType);
      if (!member)
        break;
      member->m_type->Deserialize(file, member->Of(object));
    }
    GameSpace *space = object->m_space;
    Handle self = object->m_self;
    while (space && file->Validate())
    {
      bool ended = false;
      GameComponent *component = g_Factory ? g_Factory->ReadComponent(file, space, depth, &ended) : nullptr;
      if (ended)
        break;
      object = space->GetObject(self);
      if (component && object)
        object->AddComponent(component);
    }
    object = space ? space->GetObject(self) : object;
    if (object)
      object->Initialize();
    s.m_depth = depth;
  }

  void SerializeGameSpace(File *file, Variable variable)
  {
    auto *space = static_cast<GameSpace *>(variable.GetData());
    if (!space)
      return;
    Serializer &s = g_Serializer;
    auto *options = static_cast<SaveOptions *>(s.m_context);
    bool full = !options || options->m_fullObjects;
    file->Write("%s\n", space->GetName().c_str());
    ObjectPool &pool = space->GetObjectPool();
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
    {
      GameObject *object = pool.GetAs<GameObject>(i);
      // What the game made while running is made again when the space runs.
      if (object->m_spawned)
        continue;
      if (full)
      {
        int depth = s.m_depth;
        s.m_depth = 0;
        GET_TYPE(GameObject)->Serialize(file, Variable(GET_TYPE(GameObject), object));
        s.m_depth = depth;
        continue;
      }
      file->WriteRaw("ach_" + object->m_archetype + "\n");
      const Archetype *archetype = g_Factory ? &g_Factory->GetArchetype(object->m_archetype) : nullptr;
      if (!archetype || archetype == &Archetype::s_null || archetype->m_name != object->m_name)
        file->WriteRaw("  name std::string " + QuoteText(object->m_name) + "\n");
      if (archetype && archetype != &Archetype::s_null)
        archetype->WriteDifferences(*object, file);
    }
  }

  void DeserializeGameSpace(File *file, Variable variable)
  {
    auto *space = static_cast<GameSpace *>(variable.GetData());
    if (!space || !g_Factory)
      return;
    Handle current = Handle::null;
    while (file->Validate())
    {
      long start = file->Tell();
      int ended = 0;
      std::string word = file->GetUntilAny(" \t\r\n:", &ended);
      if (word.empty())
        continue;
      // A long space file is a long load: a quit is seen during it.
      if (g_Engine && g_Engine->QuitSeenWhileLoading())
        return;
      if (word == "GameObject")
      {
        file->SetPosition(start);
        GameObject *object = space->CreateEmptyObject();
        if (!object)
        {
          Trace(TRACE_ERROR, "Space \"%s\" has no room for another object", space->GetName().c_str());
          return;
        }
        Handle self = object->m_self;
        g_Serializer.m_depth = 0;
        GET_TYPE(GameObject)->Deserialize(file, Variable(GET_TYPE(GameObject), object));
        object = space->GetObject(self);
        if (object && !object->m_archetype.empty() && &g_Factory->GetArchetype(object->m_archetype) == &Archetype::s_null)
          g_Factory->CacheArchetype(object->m_archetype).UpdateFromObject(*object);
        current = Handle::null;
        continue;
      }
      if (word.rfind("ach_", 0) == 0 && !ComponentEnum().HasLiteral(word))
      {
        GameObject *object = g_Factory->LoadObjectFromArchetype(space, word.substr(4));
        current = object ? object->m_self : Handle::null;
        if (!object)
          Trace(TRACE_WARNING, "No archetype \"%s\" for space \"%s\"", word.c_str() + 4, space->GetName().c_str());
        continue;
      }
      GameObject *object = current == Handle::null ? nullptr : space->GetObject(current);
      if (!object)
      {
        if (ended != '\n' && ended != EOF)
          file->GetLine('\n');
        continue;
      }
      if (word == "name")
      {
        std::string type;
        file->ReadToken(type);
        object->m_name = ReadQuotedText(file);
        continue;
      }
      std::string path = word;
      if (ended == ':')
      {
        path += ':';
        path += file->GetUntilAny(" \t\r\n");
      }
      Variable target = g_Factory->ResolveMemberPath(*object, path);
      if (target.IsValid())
        target.GetTypeInfo()->Deserialize(file, target);
      else
      {
        Trace(TRACE_WARNING, "Space \"%s\": no member \"%s\" on object \"%s\"; line skipped", space->GetName().c_str(),
              path.c_str(), object->m_name.c_str());
        file->GetLine('\n');
      }
    }
  }

  void SerializeTransform(File *file, Variable variable)
  {
    auto *transform = static_cast<Transform *>(variable.GetData());
    if (!transform)
      return;
    // The reported pose is the truth (a body may hold it); store it first.
    transform->m_translation = transform->GetTranslation();
    transform->m_rotation = transform->GetRotation();
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    file->Write("Transform\n");
    Serializer::Indent(file, depth);
    file->Write("{\n");
    s.m_depth = depth + 1;
    Serializer::Indent(file, depth + 1);
    file->Write("Translation ");
    GET_TYPE(Vec3)->Serialize(file, Variable(transform->m_translation));
    Serializer::Indent(file, depth + 1);
    file->Write("Rotation ");
    SerializeFloat(file, Variable(transform->m_rotation));
    Serializer::Indent(file, depth + 1);
    file->Write("Scale ");
    GET_TYPE(Vec3)->Serialize(file, Variable(transform->m_scale));
    s.m_depth = depth;
    Serializer::Indent(file, depth);
    file->Write("}\n");
  }

  void DeserializeTransform(File *file, Variable variable)
  {
    auto *transform = static_cast<Transform *>(variable.GetData());
    if (!transform)
      return;
    int depth = g_Serializer.m_depth;
    std::string word;
    while (file->ReadToken(word) && word != "{")
    {
    }
    // Values are taken by position, whatever their names say.
    file->ReadToken(word);
    GET_TYPE(Vec3)->Deserialize(file, Variable(transform->m_translation));
    file->ReadToken(word);
    DeserializeFloat(file, Variable(transform->m_rotation));
    file->ReadToken(word);
    GET_TYPE(Vec3)->Deserialize(file, Variable(transform->m_scale));
    // Up to this block's closing brace.
    int open = 1;
    while (open > 0 && file->ReadToken(word))
    {
      if (word == "{")
        ++open;
      else if (word == "}")
        --open;
    }
    g_Serializer.m_depth = depth;
  }
}
