/*
 * Keeps a template of a game object and carries it between live objects and text. A template fills
 * itself from a model object, then stamps out new objects, overlays existing ones or writes out
 * where an object differs from it. Reading text goes through a live object in a throwaway space,
 * so parsing ends in the same capture step as a model object. The component copies belong to the
 * template and are deleted by it, while live objects are found again by handle after steps that
 * may move them.
 */
#include "types/object/Archetype.h"

#include "components/lua/LuaComponent.h"
#include "components/transform/Transform.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/serializer/Serializer.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  const Archetype Archetype::s_null;

  namespace
  {
    const TypeInfo *TypeOf(int slot)
    {
      return g_Factory ? g_Factory->GetComponentType(static_cast<EComponent>(slot)) : nullptr;
    }

    // Makes a component that the caller owns and must delete. Null when the factory, creator, type
    // record or its Copy is lacking, which leaves the slot empty.
    GameComponent *NewCopy(int slot, const GameComponent *source)
    {
      ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(slot) : nullptr;
      const TypeInfo *type = TypeOf(slot);
      if (!creator || !type || !type->Copy)
        return nullptr;
      GameComponent *copy = creator->New();
      type->Copy(copy, source);
      return copy;
    }

    // Rebuilds reflected members in place: the old value is destroyed first, since constructing
    // over a live string would leak its storage. A member whose type lacks either function keeps
    // the value it had.
    void CopyLuaMembers(GameComponent *target, const GameComponent *source)
    {
      const TypeInfo *type = TypeOf(LUA_COMPONENT_TYPE);
      if (!type)
        return;
      for (const Member &member : type->GetMembers())
      {
        char *to = reinterpret_cast<char *>(target) + member.m_offset;
        const char *from = reinterpret_cast<const char *>(source) + member.m_offset;
        if (member.m_type->PlacementDelete && member.m_type->PlacementCopy)
        {
          member.m_type->PlacementDelete(to);
          member.m_type->PlacementCopy(to, from);
        }
      }
    }
  }

  Archetype::Archetype(const Archetype &other) { *this = other; }

  Archetype::~Archetype() { Clear(); }

  void Archetype::Clear()
  {
    // Taken by reference so that the null lands in the array; a second Clear, such as the
    // destructor's, then deletes nothing twice.
    for (GameComponent *&component : m_components)
    {
      delete component;
      component = nullptr;
    }
    for (GameComponent *component : m_luaComponents)
    {
      // Scripts get their Remove before deletion, to let go of hooks; the slot components above
      // are deleted without it.
      component->Remove();
      delete component;
    }
    m_luaComponents.clear();
  }

  Archetype &Archetype::operator=(const Archetype &other)
  {
    // Without this test Clear would destroy the very components about to be copied.
    if (this == &other)
      return *this;
    Clear();
    m_name = other.m_name;
    m_archetype = other.m_archetype;
    for (int slot = 0; slot < s_slots; ++slot)
      if (other.m_components[slot])
        m_components[slot] = NewCopy(slot, other.m_components[slot]);
    for (const GameComponent *lua : other.m_luaComponents)
    {
      ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(LUA_COMPONENT_TYPE) : nullptr;
      if (!creator)
        break;
      GameComponent *copy = creator->New();
      CopyLuaMembers(copy, lua);
      m_luaComponents.push_back(copy);
    }
    return *this;
  }

  // Slot copies already held are overwritten in place, missing ones are made and those the object
  // lacks are deleted. Script copies are thrown away and rebuilt in the order the scripts are
  // attached.
  void Archetype::UpdateFromObject(GameObject &object)
  {
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      GameComponent *source = object.m_components[slot] == Handle::null ? nullptr : object.GetComponentOfType(slot);
      if (!source)
      {
        delete m_components[slot];
        m_components[slot] = nullptr;
        continue;
      }
      const TypeInfo *type = TypeOf(slot);
      if (!m_components[slot])
        m_components[slot] = NewCopy(slot, source);
      else if (type && type->Copy)
        type->Copy(m_components[slot], source);
    }
    for (GameComponent *component : m_luaComponents)
    {
      component->Remove();
      delete component;
    }
    m_luaComponents.clear();
    ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(LUA_COMPONENT_TYPE) : nullptr;
    GameSpace *space = object.m_space;
    Handle self = object.m_self;
    const bool pooled = space && space->GetObject(self) == &object;
    const bool named = space && !space->GetName().empty();
    // Asking a script for its state may make objects and components, which
    // moves the object and its script components: both are found again by
    // handle after every such call.
    const std::vector<Handle> scripts = object.m_luaComponents;
    for (Handle handle : scripts)
    {
      GameComponent *source = space ? space->GetHandles().GetAs<GameComponent>(handle) : nullptr;
      if (!source || !creator)
        continue;
      // Only a real script component has a script to ask (a test may put
      // another class in the Lua component slot).
      if (auto *lua = dynamic_cast<LuaComponent *>(source); lua && named)
      {
        lua->Serialize();
        // The pointer from before the call may be stale; a script whose component vanished
        // meanwhile is left out.
        source = space->GetHandles().GetAs<GameComponent>(handle);
        if (!source)
          continue;
      }
      GameComponent *copy = creator->New();
      CopyLuaMembers(copy, source);
      m_luaComponents.push_back(copy);
    }
    // The names are read last, through the object's present address, so a rename made by a script
    // is picked up. If the object is gone, the template keeps its former names.
    const GameObject *current = pooled ? space->GetObject(self) : &object;
    if (!current)
      return;
    // Slot 0 holds the transform. A template has no place in the world: a model at (5, 2, 0) is
    // stored at (0, 0, 0), and an object made from it starts there.
    if (auto *transform = static_cast<Transform *>(m_components[0]))
      transform->m_translation = Vec3{0.0f, 0.0f, 0.0f};
    m_name = current->m_name;
    m_archetype = current->m_archetype;
  }

  // Attaches and fills the components before Initialize runs, so that each can find its siblings
  // by then. Returns null without a space or when no object can be made; a component that cannot
  // be created is left out.
  GameObject *Archetype::CreateObject(GameSpace *space) const
  {
    if (!space)
      return nullptr;
    GameObject *object = space->CreateEmptyObject();
    if (!object)
      return nullptr;
    Handle self = object->m_self;
    object->m_name = m_name;
    object->m_archetype = m_archetype;
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      const TypeInfo *type = TypeOf(slot);
      if (!m_components[slot] || !type)
        continue;
      GameComponent *component = space->CreateComponent(static_cast<EComponent>(slot));
      if (!component)
        continue;
      space->GetObject(self)->AddComponent(component);
      type->Copy(component, m_components[slot]);
    }
    for (const GameComponent *lua : m_luaComponents)
    {
      GameComponent *component = space->CreateComponent(EComponent::LuaComponent);
      if (!component)
        continue;
      space->GetObject(self)->AddComponent(component);
      CopyLuaMembers(component, lua);
    }
    object = space->GetObject(self);
    object->Initialize();
    // Initializing runs scripts, which may have moved the object.
    return space->GetObject(self);
  }

  // Overlays the template on an existing object: matching components are overwritten, missing ones
  // are added, and extra ones the object has are left alone. The object keeps its name and takes
  // only the archetype name.
  void Archetype::ApplyToObject(GameObject &target) const
  {
    GameSpace *space = target.m_space;
    if (!space)
      return;
    Handle self = target.m_self;
    target.m_archetype = m_archetype;
    // Starts at 1 to pass over the transform in slot 0, so the object stays where it is.
    for (int slot = 1; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      const TypeInfo *type = TypeOf(slot);
      if (!m_components[slot] || !type)
        continue;
      GameObject *object = space->GetObject(self);
      GameComponent *component = object->m_components[slot] == Handle::null ? nullptr : object->GetComponentOfType(slot);
      if (!component)
      {
        component = space->CreateComponent(static_cast<EComponent>(slot));
        if (!component)
          continue;
        space->GetObject(self)->AddComponent(component);
      }
      type->Copy(component, m_components[slot]);
    }
    for (const GameComponent *lua : m_luaComponents)
    {
      GameObject *object = space->GetObject(self);
      // A script is matched by its name, not by its position in the list; without a match a new
      // component is attached.
      auto *model = dynamic_cast<const LuaComponent *>(lua);
      GameComponent *component = model ? object->GetLuaComponent(model->m_name) : nullptr;
      if (!component)
      {
        component = space->CreateComponent(EComponent::LuaComponent);
        if (!component)
          continue;
        space->GetObject(self)->AddComponent(component);
      }
      CopyLuaMembers(component, lua);
    }
    // Initialize covers the whole object, so components it already had are initialized again along
    // with the new ones.
    if (GameObject *object = space->GetObject(self))
      object->Initialize();
  }

  // Writes an entry for each changed member, with the object's value and not the template's. A
  // component that only one side has gives no output, and scripts are not compared.
  void Archetype::WriteDifferences(GameObject &object, File *file) const
  {
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      const TypeInfo *type = TypeOf(slot);
      if (!m_components[slot] || !type || object.m_components[slot] == Handle::null)
        continue;
      GameComponent *component = object.GetComponentOfType(slot);
      if (!component || *component == *m_components[slot])
        continue;
      for (const Member &member : type->GetMembers())
      {
        const char *mine = reinterpret_cast<const char *>(m_components[slot]) + member.m_offset;
        if (SameValue(member.m_type, mine, reinterpret_cast<const char *>(component) + member.m_offset))
          continue;
        file->Write("  %s:%s ", ComponentEnum().GetLiteral(slot), member.m_name);
        member.m_type->Serialize(file, member.Of(component));
      }
    }
  }

  void SerializeArchetype(File *file, Archetype &archetype)
  {
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    file->Write("GameObject\n{\n");
    file->WriteRaw("  name std::string " + QuoteText(archetype.m_name) + "\n");
    file->WriteRaw("  archetype std::string " + QuoteText(archetype.m_archetype) + "\n");
    // Component blocks sit one level inside the outer braces; the caller's depth is put back at
    // the end.
    s.m_depth = 1;
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      GameComponent *component = archetype.m_components[slot];
      const TypeInfo *type = TypeOf(slot);
      if (!component || !type)
        continue;
      Serializer::Indent(file, 1);
      if (type->GetSerializeHook())
        type->Serialize(file, Variable(type, component));
      else
        s.WriteBlock(file, ComponentEnum().GetLiteral(slot), type, component);
    }
    for (GameComponent *lua : archetype.m_luaComponents)
    {
      Serializer::Indent(file, 1);
      s.WriteBlock(file, "LuaComponent", TypeOf(LUA_COMPONENT_TYPE), lua);
      file->Write("\n");
    }
    s.m_depth = depth;
    file->Write("}\n");
  }

  // Returns false, with the archetype untouched, when the scratch object cannot be made or does
  // not survive the reading.
  bool DeserializeArchetype(File *file, Archetype &archetype)
  {
    GameSpace scratch;
    GameObject *object = scratch.CreateEmptyObject();
    if (!object)
      return false;
    Handle self = object->m_self;
    g_Serializer.m_depth = 0;
    GET_TYPE(GameObject)->Deserialize(file, Variable(GET_TYPE(GameObject), object));
    object = scratch.GetObject(self);
    if (object)
      archetype.UpdateFromObject(*object);
    // A space frees only its component pools when it goes; its objects
    // (and what they own) are removed first, as the engine does.
    scratch.m_clearing = true;
    scratch.Cleanup();
    return object != nullptr;
  }

  void SerializeArchetypeText(File *file, Variable variable)
  {
    if (auto *archetype = static_cast<Archetype *>(variable.GetData()))
      SerializeArchetype(file, *archetype);
  }

  void DeserializeArchetypeText(File *file, Variable variable)
  {
    if (auto *archetype = static_cast<Archetype *>(variable.GetData()))
      DeserializeArchetype(file, *archetype);
  }
}
