#pragma once

#include <memory>
#include <string>

#include "engine/hooks/HookManager.h"
#include "engine/memory/HandleManager.h"
#include "engine/memory/ObjectPool.h"
#include "modules/meta/Enums.h"
#include "types/object/GameObject.h"

namespace VantorFizz
{
  class PhysicsSpace;
}

namespace Framework
{
  class GameComponent;

  // A named world: owns its objects and components in pools, the table that
  // resolves their handles, its space-wide hooks and its physics world. The
  // engine keeps spaces in creation order, starts them at the first frame
  // after their creation and removes them only between frames.
  class GameSpace
  {
  public:
    static constexpr std::uint32_t s_initialCapacity = 1000;
    // Removal passes a clearing space makes over objects its scripts keep
    // making; what is left then goes without calling scripts.
    static constexpr int s_clearingPasses = 16;

    GameSpace();
    ~GameSpace();
    GameSpace(const GameSpace &) = delete;
    GameSpace &operator=(const GameSpace &) = delete;

    // A new live object with no components, not initialized; null when the
    // handle table is full.
    GameObject *CreateEmptyObject();
    // A component of the type in its pool, with its own handle, attached to
    // nothing; null for a type without a creator.
    GameComponent *CreateComponent(EComponent type);
    GameComponent *GetComponent(EComponent type, Handle object);
    // Objects and components share one handle table, and handles come from
    // scripts and files: each lookup answers only an entry of its own kind,
    // so a component's handle never passes for an object (or the reverse).
    // The other kind answers null with a log line.
    GameObject *GetObject(Handle object);
    GameComponent *GetComponentByHandle(Handle component);
    ObjectPool *GetComponentPool(EComponent type);
    ObjectPool &GetObjectPool() { return m_objects; }
    HandleManager &GetHandles() { return *m_handles; }
    const HandleManager &GetHandles() const { return *m_handles; }
    HookManager &GetHooks() { return m_hooks; }

    std::string GetName() const { return m_name; }
    bool GetPaused() const { return m_paused; }
    bool GetHidden() const { return m_hidden; }
    void SetPaused(bool paused);

    // Removes the dead objects (every object while clearing).
    void Cleanup();
    void RemoveGameObject(GameObject *object);
    // Removes every object without calling scripts: the end of a space whose
    // scripts would not let it empty. The components of the objects there
    // now have their Remove run; objects those calls make go without.
    void RemoveObjectsWithoutScripts();
    // Destroys a component in place and frees its slot; its handle goes too.
    void DestroyComponent(GameComponent *component);
    // Clears every object's alive flag; they go at the end of the update.
    int Clear();
    // Queues the space for removal after the current frame's systems have run.
    void Destroy();

    // An object made from the named archetype (null when it cannot be read).
    GameObject *CreateObject(const char *archetype);
    // A copy of the whole space through its text form, registered under a
    // free name derived from this one; the given text is not used.
    GameSpace *MakeCopy(const char *ignored);

    // Spaces are addressed from scripts by a number that is never reused, so a
    // reference kept past the space's removal finds nothing instead of freed
    // memory or a newer space at the same address.
    std::uint64_t GetSerial() const { return m_serial; }
    static GameSpace *FindBySerial(std::uint64_t serial);

    // The editor's space bar: opened on demand, refilled when objects change.
    void OpenTweakBar();
    void RefreshTweakBar();

    int ObjectCount() const { return static_cast<int>(m_objects.Count()); }
    int ComponentCount() const;

    HookManager m_hooks;
    Handle m_tweakHandle = Handle::null;
    VantorFizz::PhysicsSpace *m_physicsSpace = nullptr;
    bool m_tweak = false;
    ObjectPool m_objects;
    ObjectPool m_componentPools[COMPONENT_SLOTS];
    std::unique_ptr<HandleManager> m_handles;
    std::string m_name;
    int m_objectCounter = 0;
    // Creations refused because the space is full; a script or file that
    // keeps asking must not write a line for each.
    RepeatReport m_fullRefusals;
    int m_spaceNumber = 0;
    bool m_clearing = false;
    bool m_paused = false;
    bool m_hidden = false;
    bool m_valid = true;
    bool m_started = false;
    std::uint64_t m_serial = 0;

    // The creators' side of the pool protocol.
    void ReleaseComponentSlot(ObjectPool &pool, void *slot);
    void RepointComponents(ObjectPool &pool);

  private:
    // Set while objects are removed without their components' Remove or
    // the scripts hearing of it (those that Remove made as the space went).
    bool m_quietRemoval = false;

    // Frees a pool slot and re-points the element that moved into it.
    void FreeSlot(ObjectPool &pool, void *slot);
    void RepointAll(ObjectPool &pool);
  };
}
