#include "types/object/GameObject.h"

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
    const char *const s_source = "types/object/GameObject";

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
    other.m_space = nullptr;
  }

  GameObject::~GameObject()
  {
    if (!m_space)
      return;
    CloseObjectTweakBar(*this);
    // Every component's Remove runs before any is destroyed, so removal
    // handlers still find their siblings.
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
      if (GetComponentOfType(i))
        CallComponentRemove(static_cast<EComponent>(i));
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
      if (!(m_components[i] == Handle::null))
        RemoveComponent(static_cast<EComponent>(i));
    // Scripts hear of their components' removal in the order they were
    // attached; removing by index would swap the last one forward first.
    // A script's removal handler may make objects and move this one, so the
    // list and the space are taken out first.
    GameSpace *space = m_space;
    std::vector<Handle> scripts = std::move(m_luaComponents);
    m_luaComponents.clear();
    for (Handle handle : scripts)
    {
      GameComponent *component = space->GetHandles().GetAs<GameComponent>(handle);
      if (!component)
        continue;
      if (!component->m_removed)
      {
        component->Remove();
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

  void GameObject::Initialize()
  {
    if (!m_space)
      return;
    m_hooks->SetHandleManager(&m_space->GetHandles());
    for (int i = 0; i < COMPONENT_SLOTS; ++i)
    {
      GameComponent *component = GetComponentOfType(i);
      if (!component)
        continue;
      component->m_owner = m_self;
      component->Initialize();
    }
    if (m_space->GetName().empty())
      return;
    for (size_t i = 0; i < m_luaComponents.size(); ++i)
    {
      GameComponent *component = m_space->GetHandles().GetAs<GameComponent>(m_luaComponents[i]);
      if (!component)
        continue;
      component->m_owner = m_self;
      component->Initialize();
    }
  }

  void GameObject::AddComponent(GameComponent *component)
  {
    if (!component)
      return;
    int type = static_cast<int>(component->m_componentType);
    if (!ValidType(type))
    {
      AssertPrint("type < countComponents", s_source, __LINE__, "Invalid component type %d", type);
      return;
    }
    component->m_owner = m_self;
    if (type == LUA_COMPONENT_TYPE)
      m_luaComponents.push_back(component->m_self);
    else
      m_components[type] = component->m_self;
  }

  GameComponent *GameObject::GetComponentOfType(int type) const
  {
    if (!ValidType(type))
    {
      AssertPrint("type < countComponents", s_source, __LINE__, "Invalid component type %d", type);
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

  void GameObject::CallComponentRemove(EComponent type)
  {
    GameComponent *component = GetComponentOfType(type);
    if (!component || component->m_removed)
      return;
    component->Remove();
    component->m_removed = true;
  }

  void GameObject::RemoveComponent(EComponent type)
  {
    int index = static_cast<int>(type);
    if (!ValidType(index) || index == LUA_COMPONENT_TYPE)
      return;
    GameComponent *component = GetComponentOfType(index);
    if (!component)
    {
      // A slot whose component is gone counts as empty.
      m_components[index] = Handle::null;
      return;
    }
    if (!component->m_removed)
    {
      component->Remove();
      component->m_removed = true;
    }
    m_space->DestroyComponent(component);
    m_components[index] = Handle::null;
  }

  void GameObject::RemoveLuaComponent(int index)
  {
    if (index < 0 || index >= static_cast<int>(m_luaComponents.size()) || !m_space)
      return;
    GameComponent *component = m_space->GetHandles().GetAs<GameComponent>(m_luaComponents[index]);
    m_luaComponents[index] = m_luaComponents.back();
    m_luaComponents.pop_back();
    if (!component)
      return;
    if (!component->m_removed)
    {
      component->Remove();
      component->m_removed = true;
    }
    m_space->DestroyComponent(component);
  }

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

  bool GameObject::HasComponent(unsigned int type) const
  {
    return type < static_cast<unsigned>(COMPONENT_SLOTS) && HasComponentOfType(static_cast<int>(type));
  }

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
