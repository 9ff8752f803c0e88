/*
 * Builds and runs the tweak bar of a single game object: its fields, archetype and duplicate
 * buttons, the lists for adding and removing components, and delete and close. SelectObject or the
 * type's tweak hook opens the bar, RefreshObjectTweakBar empties and refills it, and most button
 * callbacks change the object or a flag and then refresh. Buttons carry an ObjectButtonRecord
 * instead of an object pointer, so a press looks the object up through its space. The flags that
 * decide what a refresh shows live in the object's ObjectEditorState, which has to outlive the
 * buttons pointing into it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "components/lua/LuaComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/Assert.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/GizmoEditor.h"
#include "systems/editor/ObjectEditorState.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const char *const s_objectBarSource = "systems/editor/ObjectTweakBar";
    // Grid slot of the next bar OpenObjectTweakBar places, shared across objects.
    int s_column = 0;
    int s_row = 0;

    // Creates the state on demand, so callers need no null test. The reference holds until
    // CloseObjectTweakBar resets m_editor.
    ObjectEditorState &StateOf(GameObject &object)
    {
      if (!object.m_editor)
        object.m_editor = std::make_unique<ObjectEditorState>();
      return *object.m_editor;
    }

    // Stores the object's handle, not its address, because the object can move in its pool. An
    // object without a space gives a null space and serial 0, and such a record resolves to null.
    std::unique_ptr<ObjectButtonRecord> MakeRecord(GameObject &object, int type, const std::string &name)
    {
      auto record = std::make_unique<ObjectButtonRecord>();
      record->m_object = object.m_self;
      record->m_space = object.m_space;
      record->m_spaceSerial = object.m_space ? object.m_space->GetSerial() : 0;
      record->m_type = type;
      record->m_name = name;
      return record;
    }

    // The object's own button record, made when missing so no button of the
    // bar ever carries a null record.
    ObjectButtonRecord *ButtonRecord(GameObject &object)
    {
      ObjectEditorState &state = StateOf(object);
      if (!state.m_button)
        state.m_button = MakeRecord(object, 0, "");
      return state.m_button.get();
    }

    // The component records are made once, the script records anew on each call from the engine's
    // current list. Clearing m_luaButtons frees records that buttons may still point to, so the
    // bar must be rebuilt right after, or already be empty as in RefreshObjectTweakBar.
    void InitComponentButtonData(GameObject &object)
    {
      ObjectEditorState &state = StateOf(object);
      if (state.m_componentButtons.empty())
      {
        for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
        {
          std::string literal = g_ComponentLiterals[i];
          // rfind with position 0 is a prefix test. A divider still takes a slot, with a null
          // record, so that index i in the vector stays component type i, which the refresh relies
          // on.
          if (literal.rfind("div_", 0) == 0)
            state.m_componentButtons.push_back(nullptr);
          else
            state.m_componentButtons.push_back(MakeRecord(object, i, ""));
        }
      }
      state.m_luaButtons.clear();
      if (g_Engine)
        for (const std::string &name : g_Engine->GetComponentList())
          state.m_luaButtons.push_back(MakeRecord(object, LUA_COMPONENT_TYPE, name));
    }

    // The names of the object's script components in its order, each once.
    std::vector<std::string> LuaComponentNames(const GameObject &object)
    {
      std::vector<std::string> names;
      if (!object.m_space)
        return names;
      for (Handle handle : object.m_luaComponents)
      {
        // dynamic_cast gives null for a null pointer or another class, so such entries are
        // skipped. Names A, B, A come out as A, B: the remove callback searches by name, so one
        // button per name is enough.
        auto *lua = dynamic_cast<LuaComponent *>(object.m_space->GetHandles().GetAs<GameComponent>(handle));
        if (lua && std::find(names.begin(), names.end(), lua->m_name) == names.end())
          names.push_back(lua->m_name);
      }
      return names;
    }

    // The record of a script component's button, made when the engine's list
    // did not name it; it lives with the object's other records.
    ObjectButtonRecord *LuaButtonRecord(GameObject &object, const std::string &name)
    {
      ObjectEditorState &state = StateOf(object);
      for (auto &lua : state.m_luaButtons)
        if (lua->m_name == name)
          return lua.get();
      // Growing the vector moves the unique_ptrs but not the records, so pointers already given to
      // other buttons stay valid.
      state.m_luaButtons.push_back(MakeRecord(object, LUA_COMPONENT_TYPE, name));
      return state.m_luaButtons.back().get();
    }

    GameObject *Resolve(void *clientData)
    {
      auto *record = static_cast<ObjectButtonRecord *>(clientData);
      return record ? record->Resolve() : nullptr;
    }

    // The archetype's name is also the save target, so an object without one is not saved.
    void ObjectSaveArchetypeButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (object && !object->m_archetype.empty() && g_Factory)
        g_Factory->SaveArchetype(*object, object->m_archetype);
    }

    // Saves this object first, so the archetype holds its state before the others are updated.
    // Name and space are read beforehand, so the update does not go through the object pointer.
    void ObjectUpdateArchetypeButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (!object || !g_Factory)
        return;
      std::string archetype = object->m_archetype;
      GameSpace *space = object->m_space;
      if (!archetype.empty())
        g_Factory->SaveArchetype(*object, archetype);
      g_Factory->UpdateObjectsFromArchetype(space, archetype);
    }

    // The copy lands in the source's own space. It is filled before Initialize runs on it, then
    // the space's bar is rebuilt to gain a button for it, and selecting it comes last.
    void ObjectDuplicateButton(void *clientData)
    {
      auto *record = static_cast<ObjectButtonRecord *>(clientData);
      GameObject *source = Resolve(clientData);
      if (!source)
        return;
      GameSpace *space = source->m_space;
      GameObject *copy = space->CreateEmptyObject();
      if (!copy)
        return;
      // Making the copy may have grown the pool and moved the source.
      source = record->Resolve();
      if (!source)
        return;
      copy->CopyFrom(*source);
      copy = space->GetObject(copy->m_self) ? space->GetObject(copy->m_self) : copy;
      copy->Initialize();
      space->RefreshTweakBar();
      SelectObject(copy);
    }

    // Serves both "Add Component" and "Hide List": one press opens the list, the next closes it.
    void ObjectAddComponentButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (!object)
        return;
      ObjectEditorState &state = StateOf(*object);
      state.m_showList = !state.m_showList;
      InitComponentButtonData(*object);
      RefreshObjectTweakBar(object);
    }

    // Flips both flags together: a closed list (false, false) becomes an open remove list (true,
    // true), and the next press goes back. This stays in step because the refresh offers this
    // button just when the list is closed or in remove mode.
    void ObjectRemoveComponentButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (!object)
        return;
      ObjectEditorState &state = StateOf(*object);
      state.m_showList = !state.m_showList;
      state.m_removeMode = !state.m_removeMode;
      InitComponentButtonData(*object);
      RefreshObjectTweakBar(object);
    }

    // Keeps the object's handle and space, and looks the object up again after creating the
    // component and after initializing it, since either step may leave the old pointer stale.
    void ObjectAddComponentTypeButton(void *clientData)
    {
      auto *record = static_cast<ObjectButtonRecord *>(clientData);
      GameObject *object = Resolve(clientData);
      if (!object)
        return;
      GameSpace *space = object->m_space;
      Handle self = object->m_self;
      GameComponent *component = nullptr;
      // Values below LUA_COMPONENT_TYPE pick a component type directly. Script components share
      // that one value and are told apart by the record's name, which is set before Initialize.
      if (record->m_type >= 0 && record->m_type < LUA_COMPONENT_TYPE)
        component = space->CreateComponent(static_cast<EComponent>(record->m_type));
      else if (record->m_type == LUA_COMPONENT_TYPE)
      {
        component = space->CreateComponent(EComponent::LuaComponent);
        if (component)
          static_cast<LuaComponent *>(component)->m_name = record->m_name;
      }
      // A type without a creator ("Laser") makes nothing and attaches nothing.
      object = space->GetObject(self);
      if (component && object)
      {
        object->AddComponent(component);
        // The owner is set before Initialize, so the component can already reach its object there.
        component->m_owner = self;
        component->Initialize();
      }
      object = space->GetObject(self);
      if (!object)
        return;
      StateOf(*object).m_showList = false;
      RefreshObjectTweakBar(object);
    }

    // Type 0 is refused, in line with the remove list, which starts at 1. If the component is
    // already gone, the press just closes the list.
    void ObjectRemoveComponentTypeButton(void *clientData)
    {
      auto *record = static_cast<ObjectButtonRecord *>(clientData);
      GameObject *object = Resolve(clientData);
      if (!object)
        return;
      if (record->m_type > 0 && record->m_type < LUA_COMPONENT_TYPE)
      {
        if (object->HasComponentOfType(record->m_type))
          object->RemoveComponent(static_cast<EComponent>(record->m_type));
      }
      else if (record->m_type == LUA_COMPONENT_TYPE)
      {
        int index = object->GetLuaComponentIndex(record->m_name);
        if (index >= 0)
          object->RemoveLuaComponent(index);
      }
      ObjectEditorState &state = StateOf(*object);
      state.m_showList = false;
      state.m_removeMode = false;
      RefreshObjectTweakBar(object);
    }

    // Takes two presses: the first sets m_confirmDelete and relabels the button, the second
    // destroys the object. The flag survives refreshes and is cleared when OpenObjectTweakBar
    // makes a new bar.
    void ObjectDeleteButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (!object)
        return;
      ObjectEditorState &state = StateOf(*object);
      if (state.m_confirmDelete)
      {
        object->Destroy();
        return;
      }
      state.m_confirmDelete = true;
      RefreshObjectTweakBar(object);
    }

    // Unlike CloseObjectTweakBar, this keeps m_editor and the bar's items: the object lives on,
    // and so must the records its buttons point to. Clearing the handle lets the next selection
    // open a new bar.
    void ObjectCloseButton(void *clientData)
    {
      GameObject *object = Resolve(clientData);
      if (!object || !g_AntTweak)
        return;
      g_AntTweak->MarkBarForRemoval(g_AntTweak->GetBar(object->m_tweakHandle));
      object->m_tweakHandle = Handle::null;
    }
  }

  // m_space is compared but not followed until the serial lookup returns the same address. A
  // different space that later sits at that address therefore does not match an old record.
  GameObject *ObjectButtonRecord::Resolve() const
  {
    if (!m_space || GameSpace::FindBySerial(m_spaceSerial) != m_space)
      return nullptr;
    return m_space->GetObject(m_object);
  }

  void ResetObjectBarTiling()
  {
    s_column = 0;
    s_row = 0;
  }

  void CloseObjectTweakBar(GameObject &object)
  {
    if (g_AntTweak && !(object.m_tweakHandle == Handle::null))
    {
      if (AntTweak::TBar *bar = g_AntTweak->GetBar(object.m_tweakHandle))
      {
        bar->RemoveAllVars();
        g_AntTweak->MarkBarForRemoval(bar);
      }
    }
    // The records go last, after the bar's items that point to them. Handle and state are cleared
    // even when no bar was found, so a repeated call changes nothing.
    object.m_tweakHandle = Handle::null;
    object.m_editor.reset();
  }

  // Has the signature of a tweak hook but reads just the variable, which must hold a GameObject.
  // An object with a live bar gets a refresh instead of a second bar; one without a space gets
  // none, as the bar's name needs the space's number.
  void OpenObjectTweakBar(AntTweak::TBar *, Variable *variable, const char *, const char *)
  {
    if (!variable || !variable->IsValid() || !g_AntTweak)
      return;
    auto *object = static_cast<GameObject *>(variable->GetData());
    if (!object->m_space)
      return;
    if (g_AntTweak->GetBar(object->m_tweakHandle))
    {
      RefreshObjectTweakBar(object);
      return;
    }
    // Object 17 of space 2 gets the bar name "2_17", so equal object numbers in different spaces
    // do not clash.
    std::string name = std::to_string(object->m_space->m_spaceNumber) + "_" + std::to_string(object->m_objectNumber);
    AntTweak::TBar *bar = g_AntTweak->NewBar(name);
    object->m_tweakHandle = bar->m_handle;
    // The state can outlast an earlier bar that was closed by its button, so an open list or a
    // half-confirmed delete must not carry over.
    ObjectEditorState &state = StateOf(*object);
    state.m_showList = false;
    state.m_removeMode = false;
    state.m_confirmDelete = false;
    bar->SetIconifiable(false);
    bar->SetSize(250, 350);
    bar->SetValuesWidth(100);
    if (g_Gizmo && g_Gizmo->m_singleObjectWindow)
      bar->SetPosition(15, 350);
    else
    {
      // Four bars fill a row at x = 430, 685, 940 and 1195; the fifth starts the next row at (430,
      // 36). After five rows, 20 bars, placing starts over at (430, 16).
      bar->SetPosition(s_column * 255 + 430, s_row * 20 + 16);
      ++s_column;
      if (s_column > 3)
      {
        s_column = 0;
        ++s_row;
        if (s_row > 4)
          s_row = 0;
      }
    }
    RefreshObjectTweakBar(object);
  }

  // Rebuilds the whole bar from the object's current state, so callbacks just change flags or
  // components and call this. Without a bar handle it does nothing.
  void RefreshObjectTweakBar(GameObject *object)
  {
    if (!object || object->m_tweakHandle == Handle::null || !g_AntTweak)
      return;
    AntTweak::TBar *bar = g_AntTweak->GetBar(object->m_tweakHandle);
    if (!bar)
    {
      // The handle is set but names no bar. SelectObject avoids this case by checking GetBar
      // before it chooses to refresh.
      AssertPrint("objectBar == nullptr", s_objectBarSource, 1, "Object tweak handle was invalid! ObjectName: '%s'",
                  object->m_name.c_str());
      return;
    }
    ObjectEditorState &state = StateOf(*object);
    ObjectButtonRecord *record = ButtonRecord(*object);
    bar->RemoveAllVars();
    bar->SetLabel(object->m_name + " [GUID: " + std::to_string(object->m_objectNumber) + "]");

    const TypeInfo *objectType = GET_TYPE(GameObject);
    for (const Member &member : objectType->GetMembers())
    {
      if (!member.m_tweakable || !member.m_type)
        continue;
      // The SetNext calls act on the item added next, so each has to come before its own Add call.
      if (member.m_tweakLabel)
        bar->SetNextLabel(member.m_tweakLabel);
      int code = member.m_type->TweakType();
      // A member with a bound setter is edited through its setter and getter, so the object's own
      // code sees the change; the others are registered without callbacks.
      if (member.m_setter.IsBound())
        bar->AddVarCB(member.m_name, code, &member, 0, object, member.Setter(), member.Getter());
      else
        bar->AddVarCB(member.m_name, code, &member, 0, object);
    }
    bar->SetNextKey("CTRL+u");
    bar->SetNextLabel("Save Archetype");
    bar->SetNextHelp("Saves this object as an archetype to a file.");
    bar->AddButton("ArchetypeUpdate", &ObjectSaveArchetypeButton, record);
    bar->SetNextLabel("Update Other Objects");
    bar->SetNextHelp("Updates other objects with the same archetype to match this object.");
    bar->AddButton("ArchetypeObjectUpdate", &ObjectUpdateArchetypeButton, record);
    bar->SetNextLabel("Duplicate Object");
    bar->AddButton("Duplicate", &ObjectDuplicateButton, record);
    bar->AddSeparator("ComponentAddRemove");
    if (!state.m_showList)
    {
      bar->SetNextKey("CTRL+a");
      bar->SetNextLabel("Add Component");
      bar->AddButton("AddComponent", &ObjectAddComponentButton, record);
      bar->SetNextKey("CTRL+r");
      bar->SetNextLabel("Remove Component");
      bar->AddButton("RemoveComponent", &ObjectRemoveComponentButton, record);
    }
    else
    {
      // The label waits for whichever button follows. The button that hides the list has to be the
      // one that opened it, because the remove callback flips m_removeMode as well.
      bar->SetNextLabel("Hide List");
      if (state.m_removeMode)
      {
        bar->SetNextKey("CTRL+r");
        bar->AddButton("RemoveComponent", &ObjectRemoveComponentButton, record);
      }
      else
      {
        bar->SetNextKey("CTRL+a");
        bar->AddButton("AddComponent", &ObjectAddComponentButton, record);
      }
    }
    bar->AddSeparator("PropertySeperator");
    if (state.m_showList)
    {
      // Safe to fill here, as RemoveAllVars has already dropped the buttons that used the old
      // script records.
      if (state.m_componentButtons.empty())
        InitComponentButtonData(*object);
      std::vector<std::string> luaNames = g_Engine ? g_Engine->GetComponentList() : std::vector<std::string>();
      if (!state.m_removeMode)
      {
        bar->SetNextLabel("Add a component");
        bar->AddButton("ChooseComponent", nullptr, nullptr);
        for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
        {
          std::string literal = g_ComponentLiterals[i];
          if (literal.rfind("div_", 0) == 0)
          {
            // Cuts the four characters of "div_", so "div_Physics" would read "Physics". The index
            // in the item's name keeps dividers apart.
            bar->SetNextLabel(literal.substr(4));
            bar->AddButton("divider" + std::to_string(i), nullptr, nullptr);
          }
          else if (!object->HasComponentOfType(i) && state.m_componentButtons[i])
          {
            bar->SetNextLabel(literal);
            bar->AddButton("Add" + literal, &ObjectAddComponentTypeButton, state.m_componentButtons[i].get());
          }
        }
        bar->AddSeparator("Lua Components");
        for (const std::string &name : luaNames)
          if (object->GetLuaComponentIndex(name) < 0)
          {
            bar->SetNextLabel(name);
            bar->AddButton("Add" + name, &ObjectAddComponentTypeButton, LuaButtonRecord(*object, name));
          }
      }
      else
      {
        bar->SetNextLabel("Delete a component");
        bar->AddButton("ChooseComponent", nullptr, nullptr);
        // Starts at 1, so type 0 is never offered for removal, though the add list above does
        // include it.
        for (int i = 1; i < LUA_COMPONENT_TYPE; ++i)
        {
          if (!object->HasComponentOfType(i) || !state.m_componentButtons[i])
            continue;
          std::string literal = g_ComponentLiterals[i];
          bar->SetNextLabel(literal);
          bar->AddButton("Remove" + literal, &ObjectRemoveComponentTypeButton, state.m_componentButtons[i].get());
        }
        bar->AddSeparator("Lua Components");
        // Every script component the object holds, listed by the engine or not
        // (one from a file or another script's).
        for (const std::string &name : LuaComponentNames(*object))
        {
          bar->SetNextLabel(name);
          bar->AddButton("Remove" + name, &ObjectRemoveComponentTypeButton, LuaButtonRecord(*object, name));
        }
      }
      bar->AddSeparator("NewComponentSeperator");
    }
    bar->AddButton("Components", nullptr, nullptr);
    for (int i = 0; i < LUA_COMPONENT_TYPE; ++i)
    {
      GameComponent *component = object->GetComponentOfType(i);
      if (!component)
        continue;
      const char *literal = g_ComponentLiterals[i];
      // The component's literal is also its type name in the registry; a component whose type is
      // not registered gets no rows.
      const TypeInfo *type = TypeRegistry::FindType(literal);
      if (!type)
        continue;
      type->Tweak(bar, Variable(type, component), literal, literal);
    }
    bar->AddSeparator("CloseDelete");
    bar->SetNextGroup("Delete");
    bar->SetNextLabel(state.m_confirmDelete ? "ARE YOU SURE!????" : "Delete Object");
    bar->SetNextKey("CTRL+d");
    bar->AddButton("DeleteObject", &ObjectDeleteButton, record);
    bar->SetGroupOpened("Delete", false);
    bar->SetNextKey("CTRL+x");
    bar->AddButton("Close", &ObjectCloseButton, record);
  }

  // Opens or refreshes the object's bar, then tells the engine's systems about the selection. The
  // message goes out even when no bar could be opened.
  void SelectObject(GameObject *object)
  {
    if (!object)
      return;
    GameSpace *space = object->m_space;
    Handle self = object->m_self;
    if (!g_AntTweak || !g_AntTweak->GetBar(object->m_tweakHandle))
    {
      Variable variable(GET_TYPE(GameObject), object);
      OpenObjectTweakBar(nullptr, &variable, nullptr, nullptr);
    }
    else
      RefreshObjectTweakBar(object);
    // Looked up again by handle, so the message carries the object's present address and not the
    // one passed in.
    object = space ? space->GetObject(self) : object;
    ObjectSelectedMessage selected(object);
    if (g_Engine)
      g_Engine->SystemMessage(&selected);
  }
}
