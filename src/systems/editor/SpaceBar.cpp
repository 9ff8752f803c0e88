/*
 * Builds and runs the tweak bar of a space: its name, save, new object, archetype loading, delete,
 * and a button per object that selects it. OpenSpaceTweakBar creates the bar and
 * GameSpace::RefreshTweakBar fills it; callbacks that change what it shows refresh it again. Space
 * buttons carry a serial and object buttons a record owned by the object, and both are resolved at
 * the press. RegisterEditorTweakHooks connects the object and space bars to the type system.
 */
#include <cstdint>
#include <map>
#include <string>

#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "modules/meta/TypeInfo.h"
#include "platform/dialog/Dialog.h"
#include "platform/tweak/Tweak.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/anttweak/TweakWalk.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/ObjectEditorState.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const char *const s_spaceBarSource = "systems/editor/SpaceTweakBar";
    namespace Tw = Platform::Tweak;

    // Space buttons carry the space's serial, so a press after the space is
    // gone finds nothing.
    void *ClientOf(GameSpace *space) { return reinterpret_cast<void *>(static_cast<std::uintptr_t>(space->GetSerial())); }
    // Undoes ClientOf's cast and looks the serial up. The client data is a number dressed as a
    // pointer and must never be dereferenced.
    GameSpace *SpaceOf(void *clientData)
    {
      return GameSpace::FindBySerial(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(clientData)));
    }

    // The failed save a space's bar shows until a save of it succeeds, by space serial.
    std::map<std::uint64_t, std::string> s_saveFailures;

    // A success clears the space's entry in s_saveFailures and a failure sets it. The refresh at
    // the end makes the status row vanish or appear.
    void SpaceSaveButton(void *clientData)
    {
      GameSpace *space = SpaceOf(clientData);
      if (!space || !g_Factory)
        return;
      std::string name = space->GetName();
      if (g_Factory->SaveSpace(space, name, true))
      {
        // Through the log, which escapes what a name's bytes hold.
        Trace(TRACE_DEBUG, "Saved Space %s to file.", name.c_str());
        s_saveFailures.erase(space->GetSerial());
      }
      else
      {
        // The factory has kept the previous file and its backup and logged why.
        std::string message = "Could not save Space " + name + " to file.";
        Trace(TRACE_ERROR, "%s", message.c_str());
        s_saveFailures[space->GetSerial()] = message;
      }
      space->RefreshTweakBar();
    }

    void SpaceNewObjectButton(void *clientData)
    {
      GameSpace *space = SpaceOf(clientData);
      if (!space)
        return;
      GameObject *object = space->CreateEmptyObject();
      if (!object)
        return;
      Handle self = object->m_self;
      // Creating the component may move the object, so it is found again by handle before use. If
      // no Transform could be made, the object is still initialized, without one.
      GameComponent *transform = space->CreateComponent(EComponent::Transform);
      object = space->GetObject(self);
      if (transform && object)
        object->AddComponent(transform);
      if (object)
        object->Initialize();
      space->RefreshTweakBar();
    }

    void SpaceLoadArchetypeButton(void *clientData)
    {
      GameSpace *space = SpaceOf(clientData);
      if (!space)
        return;
      Platform::Dialog::FileRequest request;
      request.m_title = "Load Archetype";
      request.m_filterName = "Archetype";
      request.m_pattern = "*.arche";
      request.m_initialDirectory = "content/data/archetypes";
      request.m_fileMustExist = true;
      request.m_pathMustExist = true;
      // The callback captures the serial, not the space's pointer, and looks the space up again,
      // because the space may be gone by the time a file is chosen.
      Platform::Dialog::Open(request, [clientData](const std::string &path) {
        GameSpace *target = SpaceOf(clientData);
        if (!target || !g_Factory)
          return;
        GameObject *object = g_Factory->LoadObjectFromArchetypeFile(target, path);
        // Refreshed before the result is tested, so the bar matches the space's objects whether or
        // not the load worked.
        target->RefreshTweakBar();
        if (!object)
        {
          AssertPrint("!obj", s_spaceBarSource, 2, "Failed to load object from archetype! Filepath: %s", path.c_str());
          return;
        }
        SelectObject(object);
      });
    }

    void SpaceDeleteButton(void *clientData)
    {
      if (GameSpace *space = SpaceOf(clientData))
        space->Destroy();
    }

    // The client data here is an ObjectButtonRecord, not a serial, so it goes through Resolve
    // instead of SpaceOf.
    void SpaceObjectButton(void *clientData)
    {
      auto *record = static_cast<ObjectButtonRecord *>(clientData);
      if (GameObject *object = record ? record->Resolve() : nullptr)
        SelectObject(object);
    }

    // The space's name goes through the engine, so its name map follows a rename.
    void SetSpaceName(const void *value, void *clientData)
    {
      GameSpace *space = SpaceOf(clientData);
      if (!space || !g_Engine)
        return;
      // When the engine refuses the new name, the space keeps its old one and the bar is not
      // rebuilt.
      if (!g_Engine->RenameSpace(space, *static_cast<const std::string *>(value)))
        return;
      space->RefreshTweakBar();
    }

    // Leaves the value untouched when the space is gone. The cast relies on the row being
    // registered as TYPE_STDSTRING.
    void GetSpaceName(void *value, void *clientData)
    {
      if (GameSpace *space = SpaceOf(clientData))
        *static_cast<std::string *>(value) = space->GetName();
    }
  }

  void CloseSpaceTweakBar(GameSpace &space)
  {
    if (g_AntTweak && !(space.m_tweakHandle == Handle::null))
      if (AntTweak::TBar *bar = g_AntTweak->GetBar(space.m_tweakHandle))
      {
        // The items go at once, before the bar itself, because the object buttons point to records
        // that the space's objects own.
        bar->RemoveAllVars();
        g_AntTweak->MarkBarForRemoval(bar);
      }
    space.m_tweakHandle = Handle::null;
  }

  // Creates an empty bar and stores its handle first, since RefreshTweakBar finds the bar through
  // that handle. A space with a live bar is just refreshed.
  void OpenSpaceTweakBar(AntTweak::TBar *, Variable *variable, const char *, const char *)
  {
    if (!variable || !variable->IsValid() || !g_AntTweak)
      return;
    auto *space = static_cast<GameSpace *>(variable->GetData());
    if (g_AntTweak->GetBar(space->m_tweakHandle))
    {
      space->RefreshTweakBar();
      return;
    }
    AntTweak::TBar *bar = g_AntTweak->NewBar(space->GetName());
    space->m_tweakHandle = bar->m_handle;
    bar->SetPosition(225, 16);
    space->RefreshTweakBar();
  }

  void GameSpace::OpenTweakBar()
  {
    m_tweak = true;
    // Goes through the type's Tweak, so the hook set in RegisterEditorTweakHooks decides which bar
    // opens.
    GET_TYPE(GameSpace)->Tweak(nullptr, Variable(GET_TYPE(GameSpace), this), nullptr, nullptr);
  }

  // Does nothing without a live bar, so callers can use it after a change without checking whether
  // the bar is open.
  void GameSpace::RefreshTweakBar()
  {
    if (m_tweakHandle == Handle::null || !g_AntTweak)
      return;
    AntTweak::TBar *bar = g_AntTweak->GetBar(m_tweakHandle);
    if (!bar)
      return;
    bar->RemoveAllVars();
    bar->SetLabel(m_name);
    bar->AddVarRaw("Name", Tw::TYPE_STDSTRING, &SetSpaceName, &GetSpaceName, ClientOf(this));
    void *client = ClientOf(this);
    bar->SetNextLabel("Save Space to File");
    bar->SetNextKey("CTRL+s");
    bar->AddButton("SaveSpace", &SpaceSaveButton, client);
    auto failure = s_saveFailures.find(m_serial);
    if (failure != s_saveFailures.end())
    {
      // The stored message becomes the label of a button without a callback, which serves as a
      // plain text row.
      bar->SetNextLabel(failure->second);
      bar->AddButton("SaveStatus", nullptr, nullptr);
    }
    bar->SetNextLabel("New Object");
    bar->AddButton("NewObject", &SpaceNewObjectButton, client);
    bar->SetNextLabel("Load Archetype");
    bar->AddButton("LoadArchetype", &SpaceLoadArchetypeButton, client);
    bar->SetNextGroup("Delete");
    bar->SetNextLabel("Delete Space");
    bar->AddButton("DeleteSpace", &SpaceDeleteButton, client);
    bar->SetGroupOpened("Delete", false);
    bar->AddSeparator("ObjectSeperator");
    for (std::uint32_t i = 0; i < m_objects.Count(); ++i)
    {
      GameObject *object = m_objects.GetAs<GameObject>(i);
      if (!object->m_name.empty())
        bar->SetNextLabel(object->m_name);
      // An object whose own bar was never opened has no state yet, so it is made here. The record
      // is the same m_button the object's bar uses; type and name keep their defaults because
      // selecting needs neither.
      if (!object->m_editor)
        object->m_editor = std::make_unique<ObjectEditorState>();
      if (!object->m_editor->m_button)
      {
        auto record = std::make_unique<ObjectButtonRecord>();
        record->m_object = object->m_self;
        record->m_space = this;
        record->m_spaceSerial = m_serial;
        object->m_editor->m_button = std::move(record);
      }
      // The index keeps item names distinct: two objects both labelled "Crate" at 0 and 1 become
      // Object0 and Object1.
      bar->AddButton("Object" + std::to_string(i), &SpaceObjectButton, object->m_editor->m_button.get());
    }
  }

  // The two hooks are set after InstallTweakHooks, so they hold for these types whatever it
  // installs. The const_cast is needed because GET_TYPE yields a const TypeInfo.
  void RegisterEditorTweakHooks()
  {
    InstallTweakHooks();
    const_cast<TypeInfo *>(GET_TYPE(GameObject))->SetTweakHook(&OpenObjectTweakBar);
    const_cast<TypeInfo *>(GET_TYPE(GameSpace))->SetTweakHook(&OpenSpaceTweakBar);
  }
}
