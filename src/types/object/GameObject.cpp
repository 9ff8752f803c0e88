/*
 * Holds an object's components as handles, one slot for each plain type and a list for scripts,
 * and runs their attaching, initializing, copying and removal. The components themselves live in
 * the space's pools. Initialize and Remove may run scripts that create things and so move both
 * components and object, which is why the long methods first save the space and the handles in
 * locals and look things up again after such calls. Removal has a fixed order: Remove runs, the
 * component is marked as removed, and then it is destroyed.
 */
#include "types/object/GameObject.h"

#include "components/lua/LuaComponent.h"
#include "engine/debug/Assert.h"
#include "engine/factory/Factory.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/meta/TypeInfo.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"
#include "systems/editor/ObjectEditorState.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace
  {
    const char *const s_objectSource = "types/object/GameObject";

    bool ValidType(int type) { return type >= 0 && type < COMPONENT_SLOTS; }
  }

  GameObject::GameObject() : Generic(EGenerics::GameObject), m_hooks(std::make_unique<HookManager>()) {}

  GameObject::GameObject(GameObject &&other) noexcept
    : Generic(std::move(other)),
      m_objectNumber(other.m_objectNumber),
      m_name(std::move(other.m_name)),
      m_archetype(std::move(other.m_archetype)),
      m_hooks(std::move(other.m_hooks)),
      m_tweakHandle(other.m_tweakHandle),
      m_editor(std::move(other.m_editor)),
      m_selected(other.m_selected),
      m_alive(other.m_alive),
      m_spawned(other.m_spawned),
      m_luaComponents(std::move(other.m_luaComponents))
  {
    for (int i = 0; i < COMPONENT_SLOTS; ++i)
    {
      m_components[i] = other.m_components[i];
      other.m_components[i] = Handle::null;
    }
    other.m_luaComponents.clear();
    // Without a space the destructor of the emptied source returns at once, so components that now
    // belong to the new object are not destroyed.
    other.m_space = nullptr;
  }

  GameObject::~GameObject()
  {
    if (!m_space)
      return;
    CloseObjectTweakBar(*this);
    // The space has removed the components already (their Remove calls may
    // move this object); what is left was attached during that removal and
    // goes without calling anything that could move the object again.
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
      if (GameComponent *component = GetComponentOfType(i))
        m_space->DestroyComponent(component);
    for (Handle handle : m_luaComponents)
      if (GameComponent *component = m_space->GetHandles().GetAs<GameComponent>(handle))
        m_space->DestroyComponent(component);
    m_luaComponents.clear();
  }

  // A null original stands for a pooled object, which is looked up by handle and comes back null
  // once it is gone.
  GameObject *GameObject::Current(GameSpace *space, Handle self, GameObject *original)
  {
    // An object outside its space's table (built by hand) cannot move.
    return original ? original : space->GetObject(self);
  }

  void GameObject::RemoveComponents()
  {
    GameSpace *space = m_space;
    if (!space)
      return;
    Handle self = m_self;
    GameObject *original = space->GetObject(self) == this ? nullptr : this;
    // Every Remove runs before any component is destroyed, so removal
    // handlers still find their siblings. Each may call scripts that make
    // objects and components, which moves this object and its components,
    // so both are found again by handle after every call.
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
      if (GameObject *object = Current(space, self, original))
        object->CallComponentRemove(static_cast<EComponent>(i));
    // Components marked in the first pass are only destroyed here; one attached by a handler
    // during that pass gets its Remove now.
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
    {
      GameObject *object = Current(space, self, original);
      if (object && !(object->m_components[i] == Handle::null))
        object->RemoveComponent(static_cast<EComponent>(i));
    }
    // Scripts hear of their components' removal in the order they were
    // attached; removing by index would swap the last one forward first.
    GameObject *object = Current(space, self, original);
    if (!object)
      return;
    // Taking the list out first means that a script attached during the loop goes into the fresh
    // list and is not visited here; the destructor destroys it.
    std::vector<Handle> scripts = std::move(object->m_luaComponents);
    object->m_luaComponents.clear();
    for (Handle handle : scripts)
    {
      GameComponent *component = space->GetHandles().GetAs<GameComponent>(handle);
      if (!component)
        continue;
      if (!component->m_removed)
      {
        component->Remove();
        component = space->GetHandles().GetAs<GameComponent>(handle);
        if (!component)
          continue;
        component->m_removed = true;
      }
      space->DestroyComponent(component);
    }
  }

  void GameObject::SetName(const std::string &name)
  {
    m_name = name;
    if (m_space)
      m_space->RefreshTweakBar();
  }

  // Initializes the slots in index order, then the scripts in list order. It does not remember
  // earlier calls, so a second call initializes everything again.
  void GameObject::Initialize()
  {
    GameSpace *space = m_space;
    if (!space)
      return;
    Handle self = m_self;
    GameObject *original = space->GetObject(self) == this ? nullptr : this;
    m_hooks->SetHandleManager(&space->GetHandles());
    // A component's Initialize (a script's "Attach" among them) may make
    // objects and components and so move this object: it is found again by
    // handle before every component.
    for (int i = 0; i < COMPONENT_SLOTS; ++i)
    {
      GameObject *object = Current(space, self, original);
      if (!object)
        return;
      GameComponent *component = object->GetComponentOfType(i);
      if (!component)
        continue;
      component->m_owner = self;
      component->Initialize();
    }
    // In a space without a name, scripts stay attached but are not initialized.
    if (space->GetName().empty())
      return;
    // The list and its size are read anew each round: if script 0 attaches another to a list of
    // one, the size becomes 2 and the newcomer is initialized at i = 1.
    for (size_t i = 0;; ++i)
    {
      GameObject *object = Current(space, self, original);
      if (!object || i >= object->m_luaComponents.size())
        return;
      GameComponent *component = space->GetHandles().GetAs<GameComponent>(object->m_luaComponents[i]);
      if (!component)
        continue;
      component->m_owner = self;
      component->Initialize();
    }
  }

  // Records the component by handle and sets its owner, without initializing it. A slot that is
  // already filled takes the new handle, and the earlier component is not destroyed here. Scripts
  // are appended, so an object may have several.
  void GameObject::AddComponent(GameComponent *component)
  {
    if (!component)
      return;
    int type = static_cast<int>(component->m_componentType);
    if (!ValidType(type))
    {
      AssertPrint("type < countComponents", s_objectSource, __LINE__, "Invalid component type %d", type);
      return;
    }
    component->m_owner = m_self;
    if (type == LUA_COMPONENT_TYPE)
      m_luaComponents.push_back(component->m_self);
    else
      m_components[type] = component->m_self;
  }

  // Null for an empty slot, a component that is gone or an object without a space. The pointer
  // holds only until the pool moves its components, so keep the handle across calls that may
  // create some.
  GameComponent *GameObject::GetComponentOfType(int type) const
  {
    if (!ValidType(type))
    {
      AssertPrint("type < countComponents", s_objectSource, __LINE__, "Invalid component type %d", type);
      return nullptr;
    }
    if (!m_space || m_components[type] == Handle::null)
      return nullptr;
    return m_space->GetComponentByHandle(m_components[type]);
  }

  GameComponent *GameObject::GetComponentOfType(EComponent type) const
  {
    return GetComponentOfType(static_cast<int>(type));
  }

  Handle GameObject::GetComponentHandle(EComponent type) const
  {
    int index = static_cast<int>(type);
    return ValidType(index) ? m_components[index] : Handle::null;
  }

  // Tests the stored handle and not whether it still resolves, so it can be true while
  // GetComponentOfType gives null.
  bool GameObject::HasComponentOfType(int type) const
  {
    return ValidType(type) && !(m_components[type] == Handle::null);
  }

  bool GameObject::HasComponentOfType(EComponent type) const { return HasComponentOfType(static_cast<int>(type)); }

  GameComponent *GameObject::GetComponentByName(const char *name) const
  {
    // Only real literals name a slot: an unknown name or the end marker is no component.
    if (!name || !EnumOf<EComponent>().HasLiteral(name))
      return nullptr;
    int value = EnumOf<EComponent>().GetValue(name);
    if (!ValidType(value))
      return nullptr;
    return GetComponentOfType(value);
  }

  // Gives the first match, or -1. The index holds only until the list changes, since
  // RemoveLuaComponent moves the last script into the gap.
  int GameObject::GetLuaComponentIndex(const std::string &scriptName) const
  {
    if (!m_space)
      return -1;
    for (std::size_t i = 0; i < m_luaComponents.size(); ++i)
    {
      auto *component = dynamic_cast<LuaComponent *>(m_space->GetHandles().GetAs<GameComponent>(m_luaComponents[i]));
      if (component && component->m_name == scriptName)
        return static_cast<int>(i);
    }
    return -1;
  }

  LuaComponent *GameObject::GetLuaComponent(const std::string &scriptName) const
  {
    int index = GetLuaComponentIndex(scriptName);
    if (index < 0)
      return nullptr;
    return dynamic_cast<LuaComponent *>(m_space->GetHandles().GetAs<GameComponent>(m_luaComponents[index]));
  }

  // Runs Remove without destroying the component, so its siblings can still reach it. The space is
  // kept in a local because this object may have moved by the time the mark is set.
  void GameObject::CallComponentRemove(EComponent type)
  {
    GameSpace *space = m_space;
    GameComponent *component = GetComponentOfType(type);
    if (!component || component->m_removed)
      return;
    Handle handle = component->m_self;
    component->Remove();
    // Remove may have moved the component (and this object) in its pool.
    if (GameComponent *moved = space->GetComponentByHandle(handle))
      moved->m_removed = true;
  }

  void GameObject::RemoveComponent(EComponent type)
  {
    int index = static_cast<int>(type);
    // Scripts are refused here because they live in the list and not in a slot.
    if (!ValidType(index) || index == LUA_COMPONENT_TYPE)
      return;
    GameComponent *component = GetComponentOfType(index);
    if (!component)
    {
      // A slot whose component is gone counts as empty.
      m_components[index] = Handle::null;
      return;
    }
    GameSpace *space = m_space;
    Handle self = m_self;
    GameObject *original = space->GetObject(self) == this ? nullptr : this;
    Handle handle = component->m_self;
    if (!component->m_removed)
    {
      component->Remove();
      // Remove may have moved the component and this object.
      component = space->GetComponentByHandle(handle);
      if (component)
        component->m_removed = true;
    }
    if (component)
      space->DestroyComponent(component);
    GameObject *object = Current(space, self, original);
    // Remove may have attached a replacement: the slot is emptied only if it still holds the
    // handle of the component just removed.
    if (object && object->m_components[index] == handle)
      object->m_components[index] = Handle::null;
  }

  void GameObject::RemoveLuaComponent(int index)
  {
    if (index < 0 || index >= static_cast<int>(m_luaComponents.size()) || !m_space)
      return;
    GameSpace *space = m_space;
    Handle handle = m_luaComponents[index];
    // The last script fills the gap, so order is not kept: removing index 0 of [a, b, c] leaves
    // [c, b]. The entry goes before Remove runs, so the script is no longer listed by then and
    // this object, which may move, is not touched afterwards.
    m_luaComponents[index] = m_luaComponents.back();
    m_luaComponents.pop_back();
    GameComponent *component = space->GetHandles().GetAs<GameComponent>(handle);
    if (!component)
      return;
    if (!component->m_removed)
    {
      // The script's removal may make objects and move this component.
      component->Remove();
      component = space->GetHandles().GetAs<GameComponent>(handle);
      if (!component)
        return;
      component->m_removed = true;
    }
    space->DestroyComponent(component);
  }

  // Copies the names even without a space or factory, but components need both. The copies are
  // attached and not initialized; that is left to the caller.
  void GameObject::CopyFrom(const GameObject &other)
  {
    m_name = other.m_name;
    m_archetype = other.m_archetype;
    for (Handle &slot : m_components)
      slot = Handle::null;
    if (!m_space || !g_Factory)
      return;
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
    {
      const GameComponent *source = other.GetComponentOfType(i);
      if (!source)
        continue;
      GameComponent *copy = m_space->CreateComponent(static_cast<EComponent>(i));
      if (!copy)
        continue;
      AddComponent(copy);
      // Creating may have moved the pool the source lives in.
      source = other.GetComponentOfType(i);
      const TypeInfo *type = g_Factory->GetComponentType(static_cast<EComponent>(i));
      if (source && type && type->Copy)
        type->Copy(copy, source);
    }
    for (Handle handle : other.m_luaComponents)
    {
      if (!other.m_space)
        break;
      const GameComponent *source = other.m_space->GetHandles().GetAs<GameComponent>(handle);
      if (!source)
        continue;
      GameComponent *copy = m_space->CreateComponent(EComponent::LuaComponent);
      if (!copy)
        continue;
      AddComponent(copy);
      source = other.m_space->GetHandles().GetAs<GameComponent>(handle);
      const TypeInfo *type = g_Factory->GetComponentType(EComponent::LuaComponent);
      if (!source || !type)
        continue;
      // Each member is destroyed and then built again from the source, so the value the new
      // component started with does not leak. Members lacking either function keep that starting
      // value.
      for (const Member &member : type->GetMembers())
      {
        if (!member.m_type || !member.m_type->PlacementDelete || !member.m_type->PlacementCopy)
          continue;
        char *to = reinterpret_cast<char *>(copy) + member.m_offset;
        member.m_type->PlacementDelete(to);
        member.m_type->PlacementCopy(to, reinterpret_cast<const char *>(source) + member.m_offset);
      }
    }
  }

  // The unsigned test comes before the cast, so a -1 passed in, which becomes 4294967295, is
  // turned away and never reaches the slots as a negative index.
  bool GameObject::HasComponent(unsigned int type) const
  {
    return type < static_cast<unsigned>(COMPONENT_SLOTS) && HasComponentOfType(static_cast<int>(type));
  }

  // Answers through the Lua stack instead of a return value: the component as its own type, or
  // false when the type is out of range, the slot is empty or the component has no type record.
  // Without a calling state nothing is pushed.
  void GameObject::GetComponent(unsigned int type) const
  {
    lua_State *L = LuaInterface::CallingState();
    if (!L)
      return;
    GameComponent *component =
        type < static_cast<unsigned>(COMPONENT_SLOTS) ? GetComponentOfType(static_cast<int>(type)) : nullptr;
    if (component && component->m_typeInfo)
      Variable(component->m_typeInfo, component).ToLua(L);
    else
      lua_pushboolean(L, 0);
  }
}
