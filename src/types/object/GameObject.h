#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/hooks/HookManager.h"
#include "modules/meta/Enums.h"
#include "types/object/Generic.h"

namespace Framework
{
  class GameComponent;
  class LuaComponent;
  struct ObjectEditorState;

  constexpr int COMPONENT_SLOTS = static_cast<int>(EComponent::countComponents);
  constexpr int LUA_COMPONENT_TYPE = static_cast<int>(EComponent::LuaComponent);

  // An entity: a named container of at most one component per type plus any
  // number of Lua components, with its own named hooks. It lives in its
  // space's object pool and moves when the pool grows or loses an object.
  class GameObject : public Generic
  {
  public:
    GameObject();
    // Relocation in the pool: the moved-from object is left empty, so
    // destroying it removes nothing.
    GameObject(GameObject &&other) noexcept;
    GameObject(const GameObject &) = delete;
    GameObject &operator=(const GameObject &) = delete;
    GameObject &operator=(GameObject &&) = delete;
    // Destroys what RemoveComponents left; the space runs that first.
    ~GameObject() override;

    // Runs every component's Remove, then destroys the components; the
    // object and each component are found again by handle after every call,
    // since those calls may move them.
    void RemoveComponents();

    void Initialize() override;

    void AddComponent(GameComponent *component);
    GameComponent *GetComponentOfType(EComponent type) const;
    GameComponent *GetComponentOfType(int type) const;
    Handle GetComponentHandle(EComponent type) const;
    bool HasComponentOfType(EComponent type) const;
    bool HasComponentOfType(int type) const;
    GameComponent *GetComponentByName(const char *name) const;
    // The place in the script component list of the first whose script
    // name is exactly the text, or -1; and that component, or null.
    int GetLuaComponentIndex(const std::string &scriptName) const;
    LuaComponent *GetLuaComponent(const std::string &scriptName) const;
    void RemoveComponent(EComponent type);
    void RemoveLuaComponent(int index);
    void CallComponentRemove(EComponent type);
    void CopyFrom(const GameObject &other);
    void Destroy() { m_alive = false; }

    // For scripts: whether the slot of the type id holds a component, and the
    // component itself pushed on the calling Lua state as a userdata of its
    // own type (false when there is none).
    bool HasComponent(unsigned int type) const;
    void GetComponent(unsigned int type) const;

    template <typename T>
    T *GetComponent(EComponent type) const
    {
      return static_cast<T *>(GetComponentOfType(type));
    }

    HookManager &GetHooks() { return *m_hooks; }
    const std::string &GetName() const { return m_name; }
    // Also refreshes the space's editor bar, which lists objects by name.
    void SetName(const std::string &name);

    int m_objectNumber = 0;
    std::string m_name;
    std::string m_archetype;
    // Held apart so a hook list being called keeps its place while the pool moves.
    std::unique_ptr<HookManager> m_hooks;
    Handle m_tweakHandle = Handle::null;
    // The editor's bar bookkeeping (null until the object's bar is built) and
    // whether the gizmo has the object selected.
    std::unique_ptr<ObjectEditorState> m_editor;
    bool m_selected = false;
    bool m_alive = false;
    // Made by a component or a script while its space runs (spawn lights,
    // players, bullets): the game makes it again, so no space file holds it.
    bool m_spawned = false;
    Handle m_components[COMPONENT_SLOTS];
    std::vector<Handle> m_luaComponents;

  private:
    // The object of the handle now, or the original object when it was never
    // entered in its space's table (then it does not live in the pool).
    static GameObject *Current(GameSpace *space, Handle self, GameObject *original);
  };
}
