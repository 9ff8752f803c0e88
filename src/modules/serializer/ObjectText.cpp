/*
 * Writes and reads spaces, objects, transforms and handles as indented text, through hooks that
 * the type registry calls. A space writes its objects, an object its members and then its
 * components, and a handle inside a component can lead to another object written in place. The
 * routines share g_Serializer: m_depth is the current indent, and m_context holds the save options
 * around a space but the GameSpace inside an object, so whoever changes either puts it back.
 * Scripts run during writing and may move objects, so handles are kept across such calls and
 * resolved again afterwards. A list of open objects stops handles that lead back in a circle.
 */
#include <algorithm>
#include <vector>

#include "components/lua/LuaComponent.h"
#include "components/transform/Transform.h"
#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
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
    const char *const s_serializerSource = "modules/serializer/Serializer";

    // The objects whose blocks are open, by space and handle (writing one
    // runs scripts that may move it): a handle leading back to one of them
    // is not followed again.
    struct OpenObject
    {
      const GameSpace *m_space;
      Handle m_self;
      const GameObject *m_unpooled;
      // Compares all three fields. A pooled entry has a null address and an unpooled one a null
      // space, so the two kinds never match each other.
      bool operator==(const OpenObject &) const = default;
    };

    std::vector<OpenObject> &OpenObjects()
    {
      static std::vector<OpenObject> s_open;
      return s_open;
    }

    // An object in its space's table is named by its handle; one built by
    // hand outside it cannot move and is named by its address.
    OpenObject OpenEntry(const GameObject *object)
    {
      // Having a space is not enough: the handle must lead back to this very object, otherwise the
      // object is treated as standing outside the table.
      const bool pooled = object->m_space && object->m_space->GetHandles().Get(object->m_self) == object;
      return pooled ? OpenObject{object->m_space, object->m_self, nullptr} : OpenObject{nullptr, Handle::null, object};
    }

    // Gives the object's present address, which may differ from the one at the time of the entry.
    // The result can be null for a pooled object that is gone, so callers check it before use.
    const GameObject *Resolve(const OpenObject &entry)
    {
      if (entry.m_unpooled)
        return entry.m_unpooled;
      return const_cast<GameSpace *>(entry.m_space)->GetObject(entry.m_self);
    }

    void WriteComponent(File *file, GameComponent *component, int slot)
    {
      // The factory's type for the slot is preferred. The component's own record is used when
      // there is no factory or the factory has no type for that slot.
      const TypeInfo *type = g_Factory ? g_Factory->GetComponentType(static_cast<EComponent>(slot)) : nullptr;
      if (!type)
        type = component->m_typeInfo;
      // A type with its own hook writes its whole text, including its heading. Otherwise a generic
      // block is written under the slot's name in the component enumeration.
      if (type && type->GetSerializeHook())
        type->Serialize(file, Variable(type, component));
      else
        g_Serializer.WriteBlock(file, ComponentEnum().GetLiteral(slot), type, component);
    }
  }

  void SerializeHandle(File *file, Variable variable)
  {
    Handle handle = variable.GetValue<Handle>();
    // The context must be a GameSpace or null at this point. SerializeGameObject sets it only
    // after writing the object's own members, so a Handle added to GameObject's record would be
    // resolved against whatever context the caller had left.
    auto *space = static_cast<GameSpace *>(g_Serializer.m_context);
    Generic *target = space ? space->GetHandles().GetAs<Generic>(handle) : nullptr;
    auto &open = OpenObjects();
    if (target && target->m_kind == EGenerics::GameObject)
    {
      auto *object = static_cast<GameObject *>(target);
      // If A holds a handle to B and B one back to A, then B is written inside A's block, and the
      // handle in B finds A in the list and writes only a line end. Without this check the two
      // would nest forever.
      if (std::find(open.begin(), open.end(), OpenEntry(object)) == open.end())
      {
        GET_TYPE(GameObject)->Serialize(file, Variable(GET_TYPE(GameObject), object));
        return;
      }
    }
    else if (target && target->m_kind == EGenerics::GameComponent)
    {
      auto *component = static_cast<GameComponent *>(target);
      int slot = static_cast<int>(component->m_componentType);
      // The slot number indexes the component types, so a value outside the range is not followed
      // and gets just the line end below.
      if (slot >= 0 && slot < Factory::s_componentTypes)
      {
        WriteComponent(file, component, slot);
        return;
      }
    }
    // Unresolved (or already open): the line still ends, so the next member stays on its own.
    file->Write("\n");
  }

  void SerializeGameObject(File *file, Variable variable)
  {
    auto *given = static_cast<GameObject *>(variable.GetData());
    if (!given)
      return;
    Serializer &s = g_Serializer;
    int depth = s.m_depth;
    const OpenObject entry = OpenEntry(given);
    // The entry goes in before anything is written and comes out as the last step. A return added
    // in between would leave the object marked as open, and later handles to it would be written
    // as empty.
    OpenObjects().push_back(entry);
    Serializer::Indent(file, depth);
    file->Write("GameObject\n");
    Serializer::Indent(file, depth);
    file->Write("{\n");
    // At depth 0 the heading and braces stand at the margin, and the members and components one
    // level in. Nested writers read m_depth to continue from there.
    s.m_depth = depth + 1;
    for (const Member &member : GET_TYPE(GameObject)->GetMembers())
    {
      Serializer::Indent(file, depth + 1);
      file->Write("%s ", member.m_name);
      member.m_type->Serialize(file, member.Of(given));
    }
    // A script asked for its state (here or in an object a handle leads to)
    // may make objects and move this one: it is found again before each
    // component.
    GameSpace *space = given->m_space;
    // An object reached through a handle runs this same function with its own space. Restoring the
    // context at the end gives the outer object, or the space writer, its own value back.
    void *context = s.m_context;
    s.m_context = space;
    // Script components are left out here, because an object can have several and keeps them in a
    // separate list, written below.
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      const GameObject *object = Resolve(entry);
      // The object may be gone after a script has run. The loop then ends early, but the closing
      // brace is still written, so the block stays balanced.
      if (!object)
        break;
      if (object->m_components[slot] == Handle::null)
        continue;
      if (GameComponent *component = object->GetComponentOfType(slot))
      {
        Serializer::Indent(file, depth + 1);
        WriteComponent(file, component, slot);
      }
    }
    const GameObject *object = Resolve(entry);
    // The list is copied because a script may move the object, and the vector inside it, during
    // the loop. If the object is gone, the list is empty and only the closing brace follows.
    const std::vector<Handle> scripts = object ? object->m_luaComponents : std::vector<Handle>();
    bool first = true;
    for (Handle handle : scripts)
    {
      GameComponent *component = space ? space->GetHandles().GetAs<GameComponent>(handle) : nullptr;
      if (!component)
        continue;
      // The line break separates one script from the next, so none is written before the first.
      if (!first)
        file->Write("\n");
      first = false;
      // The script stores the state it wants saved before the members are written.
      if (auto *lua = dynamic_cast<LuaComponent *>(component))
      {
        lua->Serialize();
        // The script may have moved or removed its own component while storing its state, so the
        // pointer from before the call is not used again.
        component = space->GetHandles().GetAs<GameComponent>(handle);
        if (!component)
          continue;
      }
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
    {
      if (s.TakeRepeated(TRACE_ERROR, "object blocks of another type"))
        AssertPrint("type == GET_TYPE(GameObject)", s_serializerSource, __LINE__, "Invalid type found");
      s.Malformed("an object block does not start with \"GameObject\"");
    }
    // Only words that name a member are taken as one, so a block without
    // "archetype" keeps its first component.
    const TypeInfo *objectType = GET_TYPE(GameObject);
    // The member count only limits the number of rounds. Which member is filled depends on the
    // word in the file, not on i.
    for (std::size_t i = 0; i < objectType->GetMembers().size(); ++i)
    {
      const Member *member = s.ReadMemberIfNext(file, objectType);
      if (!member)
        break;
      member->m_type->Deserialize(file, member->Of(object));
    }
    GameSpace *space = object->m_space;
    // Reading a component may create objects and move this one, so the handle is kept and the
    // pointer is fetched again after each component.
    Handle self = object->m_self;
    // An object without a space gets its members but no components.
    while (space && file->Validate())
    {
      bool ended = false;
      GameComponent *component = g_Factory ? g_Factory->ReadComponent(file, space, depth, &ended, object) : nullptr;
      if (ended)
        break;
      object = space->GetObject(self);
      // A null component does not end the loop; only the ended flag or the end of the file does.
      // If the object itself has disappeared, reading goes on but nothing more is attached.
      if (component && object)
        object->AddComponent(component);
    }
    // An object without a space was never looked up by handle, so its original pointer is still
    // used and it is initialised as well.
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
    // Without options, objects are written as full blocks. In the short form, an object becomes a
    // line with its archetype name, followed by the values that differ from that archetype.
    bool full = !options || options->m_fullObjects;
    file->Write("%s\n", space->GetName().c_str());
    // Writing asks the scripts for their state, and they may make objects:
    // the objects are taken by handle first, and those made meanwhile are
    // not written.
    ObjectPool &pool = space->GetObjectPool();
    std::vector<Handle> objects;
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
      objects.push_back(pool.GetAs<GameObject>(i)->m_self);
    for (Handle handle : objects)
    {
      GameObject *object = space->GetObject(handle);
      // What the game made while running is made again when the space runs.
      if (!object || object->m_spawned)
        continue;
      if (full)
      {
        int depth = s.m_depth;
        // Objects in a space start at the margin, whatever depth the caller had reached; that
        // depth is restored afterwards.
        s.m_depth = 0;
        GET_TYPE(GameObject)->Serialize(file, Variable(GET_TYPE(GameObject), object));
        s.m_depth = depth;
        continue;
      }
      file->WriteRaw("ach_" + object->m_archetype + "\n");
      const Archetype *archetype = g_Factory ? &g_Factory->GetArchetype(object->m_archetype) : nullptr;
      // The name gets its own line when the archetype cannot supply it: there is no factory, the
      // archetype is missing, or the object has been renamed. The "name" branch in
      // DeserializeGameSpace reads this form back.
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
    // The object that the following member lines apply to. An archetype line sets it; a full
    // object block or a missing archetype clears it.
    Handle current = Handle::null;
    while (file->Validate())
    {
      long start = file->Tell();
      int ended = 0;
      // Stopping at a colon as well splits a path after its first part, and ended records which
      // character stopped the word. Leading blanks and line ends give empty words, which are
      // passed over.
      std::string word = file->GetUntilAny(" \t\r\n:", &ended);
      if (word.empty())
        continue;
      // A long space file is a long load: a quit is seen during it.
      if (g_Engine && g_Engine->QuitSeenWhileLoading())
        return;
      if (word == "GameObject")
      {
        // Goes back to the start of the word, because the object reader expects to read the type
        // name itself.
        file->SetPosition(start);
        GameObject *object = space->CreateEmptyObject();
        if (!object)
        {
          Trace(TRACE_ERROR, "Space %s has no room for another object", LogQuote(space->GetName()).c_str());
          return;
        }
        Handle self = object->m_self;
        g_Serializer.m_depth = 0;
        GET_TYPE(GameObject)->Deserialize(file, Variable(GET_TYPE(GameObject), object));
        object = space->GetObject(self);
        // A full block may name an archetype that the factory does not know. One is then cached
        // from the object just read.
        if (object && !object->m_archetype.empty() && &g_Factory->GetArchetype(object->m_archetype) == &Archetype::s_null)
          g_Factory->CacheArchetype(object->m_archetype).UpdateFromObject(*object);
        current = Handle::null;
        continue;
      }
      // The prefix is four characters long, so "ach_Chip" asks for the archetype "Chip". A
      // component whose enumeration name starts the same way is not taken for an archetype line.
      if (word.rfind("ach_", 0) == 0 && !ComponentEnum().HasLiteral(word))
      {
        GameObject *object = g_Factory->LoadObjectFromArchetype(space, word.substr(4));
        current = object ? object->m_self : Handle::null;
        if (!object)
          g_Serializer.Repeated(TRACE_WARNING, "archetypes that are missing", "No archetype %s for space %s",
                                LogQuote(word.substr(4)).c_str(), LogQuote(space->GetName()).c_str());
        continue;
      }
      GameObject *object = current == Handle::null ? nullptr : space->GetObject(current);
      if (!object)
      {
        // An archetype that is missing has been reported on its own.
        if (current == Handle::null)
          g_Serializer.Malformed("%s stands outside any object", LogQuote(word, 40).c_str());
        // The rest of the line is skipped only if the word did not already end it. Otherwise
        // GetLine would swallow the next line, which may start a new object.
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
      // Puts a split path together again: for "Transform:m_scale" the word is "Transform", and the
      // colon and "m_scale" are added back.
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
        g_Serializer.Repeated(TRACE_WARNING, "lines naming no member", "Space %s: no member %s on object %s; line skipped",
                              LogQuote(space->GetName()).c_str(), LogQuote(path).c_str(),
                              LogQuote(object->m_name).c_str());
        g_Serializer.Malformed("%s names no member of its object", LogQuote(path, 40).c_str());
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
    // The heading is not indented here, because SerializeGameObject has already written the indent
    // before handing over the component.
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
      g_Serializer.Malformed("%s stands before a transform's block", LogQuote(word, 40).c_str());
    // Values are taken by position, whatever their names say. A block that
    // closes early keeps the rest at their defaults: reading on would take
    // the next component's lines as this pose.
    int open = 1;
    // Reads the label before a value and reports whether a value follows. It returns false at the
    // end of the file or at the closing brace, and in the latter case sets open to 0 so that the
    // skipping loop below does not run on into the next component.
    auto nextValue = [&]() {
      if (!file->ReadToken(word))
        return false;
      if (word == "}")
      {
        open = 0;
        return false;
      }
      return true;
    };
    // The order is translation, rotation, scale. With only a translation in the block, the second
    // call meets the brace, and rotation and scale keep the values they had.
    if (nextValue())
    {
      GET_TYPE(Vec3)->Deserialize(file, Variable(transform->m_translation));
      if (nextValue())
      {
        DeserializeFloat(file, Variable(transform->m_rotation));
        if (nextValue())
          GET_TYPE(Vec3)->Deserialize(file, Variable(transform->m_scale));
      }
    }
    // Up to this block's closing brace.
    while (open > 0 && file->ReadToken(word))
    {
      if (word == "{")
        ++open;
      else if (word == "}")
        --open;
    }
    // Still open here means that the file ran out before the closing brace, or before any opening
    // one.
    if (open > 0)
      g_Serializer.Malformed("it ends inside a transform's block");
    g_Serializer.m_depth = depth;
  }
}
