#include "types/space/GameSpace.h"
#include "systems/editor/ObjectEditorState.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/LuaInterface.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "engine/memory/PoolHandles.h"
#include "physicslib/PhysicsSpace.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  namespace
  {
    const char *const s_spaceSource = "types/space/GameSpace";

    // Counts every space ever constructed; it names the objects' editor bars.
    int s_spaceCount = 0;

    std::uint64_t s_nextSerial = 1;
    std::unordered_map<std::uint64_t, GameSpace *> &LiveSpaces()
    {
      static std::unordered_map<std::uint64_t, GameSpace *> s_live;
      return s_live;
    }
  }

  GameSpace *GameSpace::FindBySerial(std::uint64_t serial)
  {
    auto found = LiveSpaces().find(serial);
    return found == LiveSpaces().end() ? nullptr : found->second;
  }

  GameSpace::GameSpace()
    : m_objects(sizeof(GameObject), s_initialCapacity, RelocateOf<GameObject>()),
      m_handles(std::make_unique<HandleManager>()),
      m_spaceNumber(s_spaceCount++),
      m_serial(s_nextSerial++)
  {
    LiveSpaces()[m_serial] = this;
    m_hooks.SetHandleManager(m_handles.get());
    for (int type = 0; type < COMPONENT_SLOTS; ++type)
    {
      const ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(type) : nullptr;
      if (creator)
        m_componentPools[type].Initialize(creator->m_objectSize, s_initialCapacity, creator->m_relocate);
    }
  }

  GameSpace::~GameSpace()
  {
    m_fullRefusals.Summarize(TRACE_ERROR, "Space " + m_name + " is full: objects not created");
    CloseSpaceTweakBar(*this);
    LiveSpaces().erase(m_serial);
    // Components that were never attached (or were replaced in their slot)
    // outlive every object; destroy them so what they own is freed too.
    for (ObjectPool &pool : m_componentPools)
    {
      while (pool.Count() > 0)
      {
        void *last = pool.Get(pool.Count() - 1);
        static_cast<GameComponent *>(last)->~GameComponent();
        pool.Free(last);
      }
    }
    if (g_Physics)
      g_Physics->DeleteSpace(m_physicsSpace);
    else if (m_physicsSpace)
      VantorFizz::PhysicsSpace::Delete(m_physicsSpace);
    m_physicsSpace = nullptr;
  }

  void GameSpace::RepointAll(ObjectPool &pool) { RepointMoved(pool, *m_handles, &Generic::m_self); }

  void GameSpace::FreeSlot(ObjectPool &pool, void *slot) { FreeAndRepoint(pool, *m_handles, slot, &Generic::m_self); }

  GameObject *GameSpace::CreateEmptyObject()
  {
    void *slot = m_objects.Allocate();
    GameObject *object = ::new (slot) GameObject();
    Handle self = m_handles->Insert(object);
    if (self == Handle::null)
    {
      if (m_fullRefusals.Take())
        AssertPrint("self != Handle::null", s_spaceSource, __LINE__, "Space %s is full: no object created", m_name.c_str());
      object->~GameObject();
      m_objects.Free(slot);
      if (m_objects.Moved())
        RepointAll(m_objects);
      return nullptr;
    }
    object->m_self = self;
    object->m_space = this;
    object->m_objectNumber = m_objectCounter++;
    object->m_alive = true;
    if (m_objects.Moved())
    {
      RepointAll(m_objects);
      object = m_handles->GetAs<GameObject>(self);
    }
    return object;
  }

  GameComponent *GameSpace::CreateComponent(EComponent type)
  {
    int index = static_cast<int>(type);
    ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(index) : nullptr;
    if (!creator)
    {
      AssertPrint("creator", s_spaceSource, __LINE__, "No component of type %d can be created", index);
      return nullptr;
    }
    return creator->Create(this);
  }

  void GameSpace::DestroyComponent(GameComponent *component)
  {
    if (!component)
      return;
    int type = static_cast<int>(component->m_componentType);
    if (type < 0 || type >= COMPONENT_SLOTS)
      return;
    m_handles->Remove(component->m_self);
    ComponentCreator *creator = g_Factory ? g_Factory->GetCreator(type) : nullptr;
    if (creator)
    {
      creator->Destroy(this, component);
      return;
    }
    component->~GameComponent();
    FreeSlot(m_componentPools[type], component);
  }

  void GameSpace::ReleaseComponentSlot(ObjectPool &pool, void *slot) { FreeSlot(pool, slot); }

  void GameSpace::RepointComponents(ObjectPool &pool) { RepointAll(pool); }

  GameComponent *GameSpace::GetComponent(EComponent type, Handle object)
  {
    GameObject *owner = GetObject(object);
    return owner ? owner->GetComponentOfType(type) : nullptr;
  }

  namespace
  {
    Generic *ResolveKind(const HandleManager &handles, Handle handle, EGenerics kind)
    {
      Generic *found = handles.GetAs<Generic>(handle);
      if (!found || found->m_kind == kind)
        return found;
      AssertPrint("m_kind == kind", s_spaceSource, __LINE__, "Handle %u names a %s, not a %s",
                  static_cast<unsigned>(handle), kind == EGenerics::GameObject ? "component" : "object",
                  kind == EGenerics::GameObject ? "object" : "component");
      return nullptr;
    }
  }

  GameObject *GameSpace::GetObject(Handle object)
  {
    return static_cast<GameObject *>(ResolveKind(*m_handles, object, EGenerics::GameObject));
  }

  GameComponent *GameSpace::GetComponentByHandle(Handle component)
  {
    return static_cast<GameComponent *>(ResolveKind(*m_handles, component, EGenerics::GameComponent));
  }

  ObjectPool *GameSpace::GetComponentPool(EComponent type)
  {
    int index = static_cast<int>(type);
    if (index < 0 || index >= COMPONENT_SLOTS)
      return nullptr;
    return &m_componentPools[index];
  }

  int GameSpace::ComponentCount() const
  {
    int count = 0;
    for (const ObjectPool &pool : m_componentPools)
      count += static_cast<int>(pool.Count());
    return count;
  }

  void GameSpace::SetPaused(bool paused)
  {
    m_paused = paused;
    float timeStep = paused ? 0.0f : 0.0167f;
    if (g_Physics)
      g_Physics->SetTimeStep(this, timeStep);
    else if (m_physicsSpace)
      m_physicsSpace->SetTimeStep(timeStep);
    if (g_Engine)
      LuaInterface::Call(g_Engine->GetLuaState(), "gamespace.PauseGameSpace", m_name, paused);
  }

  void GameSpace::Cleanup()
  {
    // Handles first: every removal moves another object into the freed slot.
    // A clearing space takes every object, also those that scripts make while
    // the others are removed; a script that makes one in every removal
    // cannot keep the space from emptying for long.
    for (int pass = 0; pass < s_clearingPasses; ++pass)
    {
      std::vector<Handle> doomed;
      for (std::uint32_t i = 0; i < m_objects.Count(); ++i)
      {
        GameObject *object = m_objects.GetAs<GameObject>(i);
        if (m_clearing || !object->m_alive)
          doomed.push_back(object->m_self);
      }
      for (Handle handle : doomed)
        if (GameObject *object = GetObject(handle))
          RemoveGameObject(object);
      if (!m_clearing || m_objects.Count() == 0)
        return;
    }
    Trace(TRACE_ERROR, "Space %s: its scripts keep making objects while it is cleared; %u are removed without them",
          m_name.c_str(), m_objects.Count());
    RemoveObjectsWithoutScripts();
  }

  void GameSpace::RemoveObjectsWithoutScripts()
  {
    Engine::ScriptsOff off(g_Engine);
    // The objects here now still have their components' Remove run, so
    // bodies leave the physics world and sounds stop; what those calls make
    // goes without, which bounds the work.
    std::vector<Handle> present;
    for (std::uint32_t i = 0; i < m_objects.Count(); ++i)
      present.push_back(m_objects.GetAs<GameObject>(i)->m_self);
    for (Handle handle : present)
      if (GameObject *object = GetObject(handle))
        RemoveGameObject(object);
    bool quiet = m_quietRemoval;
    m_quietRemoval = true;
    while (m_objects.Count() > 0)
      RemoveGameObject(m_objects.GetAs<GameObject>(m_objects.Count() - 1));
    m_quietRemoval = quiet;
  }

  void GameSpace::RemoveGameObject(GameObject *object)
  {
    if (!object || object->m_space != this)
      return;
    Handle self = object->m_self;
    // Scripts hear of the object while its handle still resolves. They and
    // the components' Remove may make objects, which moves this one: it is
    // found again by its handle after each.
    if (g_Engine && !m_quietRemoval)
      LuaInterface::Call(g_Engine->GetLuaState(), "gamespace.RemoveGameObject", m_name, static_cast<unsigned>(self));
    object = GetObject(self);
    if (!object)
      return;
    if (!m_quietRemoval)
      object->RemoveComponents();
    object = GetObject(self);
    if (!object)
      return;
    object->~GameObject();
    m_handles->Remove(self);
    FreeSlot(m_objects, object);
    if (!m_clearing && g_Engine && !g_Engine->InPIE())
      RefreshTweakBar();
  }

  int GameSpace::Clear()
  {
    for (std::uint32_t i = 0; i < m_objects.Count(); ++i)
      m_objects.GetAs<GameObject>(i)->m_alive = false;
    return static_cast<int>(m_objects.Count());
  }

  void GameSpace::Destroy()
  {
    if (m_valid && g_Engine)
      g_Engine->m_spacesToRemove.push_back(this);
    m_valid = false;
  }

  GameObject *GameSpace::CreateObject(const char *archetype)
  {
    if (!g_Factory || !archetype)
      return nullptr;
    GameObject *object = g_Factory->LoadObjectFromArchetype(this, archetype);
    if (object)
      object->m_spawned = true;
    return object;
  }

  GameSpace *GameSpace::MakeCopy(const char *)
  {
    // Reloading the saved file under its own name would always be refused
    // (this space holds it), so the copy takes the next free name.
    if (!g_Factory || !g_Engine)
      return nullptr;
    // A copy refused by the bound on spaces costs no save: a script asking
    // for thousands must not write the file thousands of times.
    if (!g_Engine->MayMakeSpace())
      return nullptr;
    // A copy holds every object, also those the game made (which a save
    // leaves out), and they stay marked as made by the game in the copy.
    std::vector<bool> spawned;
    for (std::uint32_t i = 0; i < m_objects.Count(); ++i)
    {
      GameObject *object = m_objects.GetAs<GameObject>(i);
      spawned.push_back(object->m_spawned);
      object->m_spawned = false;
    }
    // The file is the program's scratch, rewritten at every copy: a backup
    // of it would keep nothing anyone saved, one file per copy, for ever.
    bool saved = g_Factory->SaveSpace(this, "temp_space", true, false);
    for (std::uint32_t i = 0; i < spawned.size(); ++i)
      m_objects.GetAs<GameObject>(i)->m_spawned = spawned[i];
    if (!saved)
      return nullptr;
    GameSpace *copy = g_Factory->LoadSpaceAs("temp_space", g_Engine->FreeSpaceName(m_name));
    if (copy)
      for (std::uint32_t i = 0; i < spawned.size() && i < copy->m_objects.Count(); ++i)
        copy->m_objects.GetAs<GameObject>(i)->m_spawned = spawned[i];
    return copy;
  }
}
