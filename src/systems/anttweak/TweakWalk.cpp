/*
 * Turns a reflected value into tweak bar items and later carries edits between those items and the
 * live object. DefaultTweak walks a type's members recursively, adding up offsets in the shared
 * s_walk, and TweakPlainValue or TweakText adds the item at the end of each path. Inside a
 * component an item is bound to a VarRecord instead of an address, and the library callbacks look
 * the owner up again on each read and write. InstallTweakHooks connects these functions to the
 * type system, so it has to run before a walk.
 */
#include "systems/anttweak/TweakWalk.h"

#include <cstring>
#include <string>

#include "components/transform/Transform.h"
#include "engine/debug/Assert.h"
#include "engine/factory/Factory.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/metatypes/RegistrationHelpers.h"
#include "platform/tweak/Tweak.h"
#include "systems/anttweak/TBar.h"
#include "systems/anttweak/VarRecord.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace AntTweak
  {
    // CallSetter puts its record here while the setter runs and then puts back the earlier value,
    // so a setter that triggers another one finds its own record again.
    VarRecord *CurrentVarRecord = nullptr;
  }

  namespace
  {
    const char *const s_tweakSource = "systems/anttweak/AntTweakModule";

    // The walk's state while one TypeInfo::Tweak call runs.
    struct WalkState
    {
      // Once set, items are bound through records to m_component; while it is false they point
      // straight at the value.
      bool m_componentMode = false;
      Generic *m_component = nullptr;
      const Member *m_member = nullptr;
      // Byte distance from the start of the component to the value now being walked, summed over
      // the nested members.
      std::uint32_t m_offset = 0;
      Function m_inheritedSetter;
      Function m_inheritedGetter;
      // The value the inherited setter takes: its type and offset in the component.
      const TypeInfo *m_inheritedType = nullptr;
      std::uint32_t m_inheritedOffset = 0;
    };
    // One state serves all walks, so two walks must not run at the same time on different threads.
    // DefaultTweak restores it on the way out, which keeps nested calls apart.
    WalkState s_walk;

    // Every pooled component is walked in component mode, whatever its tweak
    // code, so no bar keeps the address of a value its pool may move.
    bool IsComponentType(const TypeInfo *type)
    {
      if (type->TweakType() == TWEAK_COMPONENT)
        return true;
      if (!g_Factory)
        return false;
      for (int i = 0; i < Factory::s_componentTypes; ++i)
        if (g_Factory->GetComponentType(static_cast<EComponent>(i)) == type)
          return true;
      return false;
    }

    // Codes the library does not know (the engine's own 22..29) are never handed to it.
    bool LibraryType(int code) { return (code > 0 && code < 22) || code == Platform::Tweak::TYPE_STDSTRING; }

    // The offset counts from the start of the owner, the same point from which the walk measures
    // its offsets.
    void *OwnerValue(std::uint32_t offset, Generic *owner) { return reinterpret_cast<unsigned char *>(owner) + offset; }

    void ReportMissing(const AntTweak::VarRecord *record)
    {
      AssertPrint("genericObject == nullptr", s_tweakSource, 1,
                  "Attempted to set a variable on an object which couldn't be found! Member: %s",
                  record && record->m_member && record->m_member->m_name ? record->m_member->m_name : "");
    }
  }

  Generic *ResolveRecordOwner(const AntTweak::VarRecord *record)
  {
    if (!record || !record->m_space || record->m_owner == Handle::null)
      return nullptr;
    // The serial is checked before the space pointer is followed. A destroyed space leaves a
    // dangling pointer, and a new space could sit at the same address; in both cases the lookup by
    // the old serial does not give this pointer back.
    if (GameSpace::FindBySerial(record->m_spaceSerial) != record->m_space)
      return nullptr;
    return static_cast<Generic *>(record->m_space->GetHandles().Get(record->m_owner));
  }

  namespace
  {
    // Runs the record's setter on the owner with one argument of the setter's own type.
    void CallSetter(AntTweak::VarRecord *record, Generic *owner, void *argument)
    {
      AntTweak::VarRecord *previous = AntTweak::CurrentVarRecord;
      AntTweak::CurrentVarRecord = record;
      Function setter = record->m_setter;
      // A member function needs its object, so the owner found just now is bound as the context on
      // the local copy of the setter.
      if (const TypeInfo *context = setter.Signature()->GetContext())
        setter.Context() = Variable(context, owner);
      const TypeInfo *argType = setter.Signature()->ArgCount() == 1 ? setter.Signature()->GetArg(0) : nullptr;
      Variable value(argType, argument);
      setter.CallChecked(&value, 1);
      AntTweak::CurrentVarRecord = previous;
    }

    // An inherited setter takes the whole enclosing value: the current one
    // with only the edited part replaced, so the parts not edited keep their
    // values and nothing is read past the edited one.
    void SetThroughEnclosingValue(AntTweak::VarRecord *record, Generic *owner, const void *value)
    {
      const TypeInfo *whole = record->m_setterType;
      const TypeInfo *part = record->m_member ? record->m_member->m_type : nullptr;
      // The order of the tests matters: the offsets are unsigned, so a part that starts before the
      // whole would wrap to a huge number. With the whole at 16 and 12 bytes long, a 4-byte part
      // at 20 gives 4 + 4 = 8 and fits; a part at 28 gives 16 and is refused.
      if (!whole->NewCopy || !whole->Delete || !part || !part->Copy || record->m_offset < record->m_setterOffset ||
          record->m_offset - record->m_setterOffset + part->Size() > whole->Size())
        return;
      void *copy = nullptr;
      whole->NewCopy(&copy, OwnerValue(record->m_setterOffset, owner));
      if (!copy)
        return;
      part->Copy(static_cast<unsigned char *>(copy) + (record->m_offset - record->m_setterOffset), value);
      // The setter receives the address of a temporary that is deleted right after the call, so it
      // must copy what it wants to keep.
      CallSetter(record, owner, copy);
      whole->Delete(copy);
    }

    // The owner of a variable the library is reading; a vanished one is
    // reported once per record, since the bar reads it every frame.
    Generic *ReadOwner(AntTweak::VarRecord *record)
    {
      Generic *owner = ResolveRecordOwner(record);
      // The flag lives in the record and is not cleared here, so a rebuilt bar, which has new
      // records, can report again.
      if (!owner && record && !record->m_reportedMissing)
      {
        record->m_reportedMissing = true;
        ReportMissing(record);
      }
      return owner;
    }
  }

  // Writes an edited value by one of three routes: straight into memory when the member has no
  // setter, through a copy of the enclosing value when the setter is inherited, or directly to the
  // setter when it takes the member's own type. The types are compared by TypeInfo address.
  void TweakSetCallback(const void *value, void *clientData)
  {
    auto *record = static_cast<AntTweak::VarRecord *>(clientData);
    Generic *owner = ResolveRecordOwner(record);
    if (!owner)
    {
      ReportMissing(record);
      return;
    }
    if (record->m_member && !record->m_setter.IsBound())
    {
      const TypeInfo *type = record->m_member->m_type;
      // Copy works through the type, so members that are not plain bytes are assigned correctly as
      // well.
      if (type && type->Copy)
        type->Copy(OwnerValue(record->m_offset, owner), value);
      return;
    }
    if (!record->m_setter.IsBound())
      return;
    const TypeInfo *argType =
        record->m_setter.Signature()->ArgCount() == 1 ? record->m_setter.Signature()->GetArg(0) : nullptr;
    if (record->m_setterType && argType == record->m_setterType)
      SetThroughEnclosingValue(record, owner, value);
    else if (record->m_member && argType == record->m_member->m_type)
      CallSetter(record, owner, const_cast<void *>(value));
    // A setter of any other type would read the edited value as something it is not.
  }

  void TweakGetCallback(void *value, void *clientData)
  {
    auto *record = static_cast<AntTweak::VarRecord *>(clientData);
    Generic *owner = ReadOwner(record);
    // With the owner gone, the library's buffer is left as it was.
    if (!owner)
      return;
    // Getters are kept empty in the registration: the value itself is what a getter reads.
    if (record->m_member && record->m_member->m_type && record->m_member->m_type->Copy)
      record->m_member->m_type->Copy(value, OwnerValue(record->m_offset, owner));
  }

  // Reads the owner's memory as a std::string without consulting the member's type, so it may
  // serve text items alone; AddVarCB chooses it by the item's type code.
  void TweakGetTextCallback(void *value, void *clientData)
  {
    auto *record = static_cast<AntTweak::VarRecord *>(clientData);
    Generic *owner = ReadOwner(record);
    if (!owner)
      return;
    *static_cast<std::string *>(value) = *static_cast<const std::string *>(OwnerValue(record->m_offset, owner));
  }

  void TweakPlainValue(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label)
  {
    if (!bar || !variable || !variable->IsValid() || !name)
      return;
    int code = variable->GetTypeInfo()->TweakType();
    if (!LibraryType(code))
    {
      // The caller has already queued a group for this item. Since no item follows, the queue is
      // emptied, or the group would land on the next one.
      bar->m_parts.clear();
      return;
    }
    if (label)
      bar->SetNextLabel(label);
    if (!s_walk.m_componentMode)
    {
      // The bar keeps this raw address, so the value has to stay in place for as long as the item
      // exists.
      bar->AddVarRW(name, code, variable->GetData());
      return;
    }
    const Member *member = s_walk.m_member;
    // The member's own setter comes first, then one inherited from an enclosing member. With
    // neither, the record has no setter and TweakSetCallback writes the memory directly.
    if (member && member->m_setter.IsBound())
      bar->AddVarCB(name, code, member, s_walk.m_offset, s_walk.m_component, member->Setter(), member->Getter());
    else if (s_walk.m_inheritedSetter.IsBound())
      bar->AddVarCB(name, code, member, s_walk.m_offset, s_walk.m_component, s_walk.m_inheritedSetter,
                    s_walk.m_inheritedGetter, s_walk.m_inheritedType, s_walk.m_inheritedOffset);
    else
      bar->AddVarCB(name, code, member, s_walk.m_offset, s_walk.m_component);
  }

  void TweakText(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label)
  {
    if (!bar || !variable || !variable->IsValid() || !name)
      return;
    if (label)
      bar->SetNextLabel(label);
    int code = Platform::Tweak::TYPE_STDSTRING;
    // Same split as for plain values: text outside a component is edited in place, and text inside
    // one goes through a record.
    if (!s_walk.m_componentMode)
    {
      bar->AddVarRW(name, code, variable->GetData());
      return;
    }
    const Member *member = s_walk.m_member;
    if (member && member->m_setter.IsBound())
      bar->AddVarCB(name, code, member, s_walk.m_offset, s_walk.m_component, member->Setter(), member->Getter());
    else
      bar->AddVarCB(name, code, member, s_walk.m_offset, s_walk.m_component);
  }

  void DefaultTweak(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label)
  {
    if (!bar || !variable || !variable->IsValid() || !name)
      return;
    const TypeInfo *type = variable->GetTypeInfo();
    if (type->IsPOD())
    {
      TweakPlainValue(bar, variable, name, label);
      return;
    }
    // Component mode is entered once, at the outermost component. A component type met further in
    // is walked as part of that owner, with offsets still counted from the owner's start.
    bool component = !s_walk.m_componentMode && IsComponentType(type);
    WalkState saved = s_walk;
    if (component)
    {
      // Everything left from the surrounding walk is reset, since offsets and setters found
      // outside the component do not apply to its members.
      s_walk.m_componentMode = true;
      s_walk.m_component = static_cast<Generic *>(variable->GetData());
      s_walk.m_offset = 0;
      s_walk.m_member = nullptr;
      s_walk.m_inheritedSetter = Function();
      s_walk.m_inheritedGetter = Function();
      s_walk.m_inheritedType = nullptr;
      s_walk.m_inheritedOffset = 0;
    }
    int code = type->TweakType();
    // Types with these two codes get an item for the value as a whole, and any tweakable members
    // follow as items of their own.
    if (code == 21 || code == 16)
      TweakPlainValue(bar, variable, name, label);
    const char *level = label ? label : name;
    for (const Member &member : type->GetMembers())
    {
      if (!member.m_tweakable || !member.m_type)
        continue;
      // Each member starts from the same snapshot. For a record at 16 with members at 0, 4 and 8
      // the offsets are 16, 20 and 24; without the restore below, the third would come out as 28.
      WalkState outer = s_walk;
      // The enclosing member's setter serves the members of its record; it
      // takes the record's whole value, which starts at the offset reached so far.
      if (s_walk.m_member && s_walk.m_member->m_setter.IsBound())
      {
        // This must happen before m_offset and m_member move on to the inner member. If a member
        // at 16 has a setter, its part at 4 is recorded with offset 20 and setter offset 16, and
        // the difference places the edit inside the copied whole.
        s_walk.m_inheritedSetter = s_walk.m_member->Setter();
        s_walk.m_inheritedGetter = s_walk.m_member->Getter();
        s_walk.m_inheritedType = s_walk.m_member->m_type;
        s_walk.m_inheritedOffset = s_walk.m_offset;
      }
      s_walk.m_offset += member.m_offset;
      Variable value(member.m_type, static_cast<unsigned char *>(variable->GetData()) + member.m_offset);
      s_walk.m_member = &member;
      int memberCode = member.m_type->TweakType();
      bool plain = member.m_type->IsPOD() || memberCode == Platform::Tweak::TYPE_STDSTRING || memberCode == 16 ||
                   memberCode == 21;
      // Only a plain member is sure to use the queued group for its own item; a nested one queues
      // groups for its members itself.
      if (plain)
        bar->SetNextGroup(level);
      // The path keeps item names apart within a bar: member Color of Sprite becomes
      // "Sprite-Color", and its member r "Sprite-Color-r".
      std::string memberName = std::string(name) + "-" + (member.m_name ? member.m_name : "");
      member.m_type->Tweak(bar, value, memberName.c_str(), member.m_tweakLabel);
      // Done after the nested walk, because a library group exists once it has items. The name
      // must match the level the nested call worked out: its label, or else its full path name.
      if (!plain)
        bar->SetGroupParent(member.m_tweakLabel ? member.m_tweakLabel : memberName, level);
      s_walk = outer;
    }
    s_walk = saved;
  }

  namespace
  {
    Transform *TransformOf(void *clientData)
    {
      Generic *owner = ResolveRecordOwner(static_cast<AntTweak::VarRecord *>(clientData));
      if (!owner)
        ReportMissing(static_cast<AntTweak::VarRecord *>(clientData));
      return static_cast<Transform *>(owner);
    }

    void SetTransformValue(const void *value, void *clientData)
    {
      Transform *transform = TransformOf(clientData);
      if (!transform)
        return;
      // The record's offset is a tag here: 0 for translation, 1 for scale and anything else for
      // rotation. GetTransformValue uses the same numbers.
      switch (static_cast<AntTweak::VarRecord *>(clientData)->m_offset)
      {
        case 0:
          transform->SetTranslation(*static_cast<const Vec3 *>(value));
          break;
        case 1:
          transform->SetScale(*static_cast<const Vec3 *>(value));
          break;
        default:
          transform->SetRotation(*static_cast<const float *>(value));
          break;
      }
    }

    void GetTransformValue(void *value, void *clientData)
    {
      Generic *owner = ReadOwner(static_cast<AntTweak::VarRecord *>(clientData));
      if (!owner)
        return;
      auto *transform = static_cast<Transform *>(owner);
      switch (static_cast<AntTweak::VarRecord *>(clientData)->m_offset)
      {
        case 0:
        {
          Vec3 v = transform->GetTranslation();
          // Exactly three floats are written, which is what a TYPE_DIR3F item holds, whatever the
          // full size of Vec3 may be.
          std::memcpy(value, &v, sizeof(float) * 3);
          break;
        }
        case 1:
        {
          Vec3 v = transform->GetScale();
          std::memcpy(value, &v, sizeof(float) * 3);
          break;
        }
        default:
        {
          float r = transform->GetRotation();
          std::memcpy(value, &r, sizeof(float));
          break;
        }
      }
    }
  }

  // Adds three fixed items that go through the transform's own setters and getters instead of its
  // memory. Records are used even outside component mode, so the bar does not hold the transform's
  // address.
  void TweakTransform(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label)
  {
    if (!bar || !variable || !variable->IsValid() || !name)
      return;
    auto *transform = static_cast<Transform *>(variable->GetData());
    std::string base = name;
    const char *group = "Transform";
    const char *labels[] = {"Translation", "Scale", "Rotation"};
    int types[] = {Platform::Tweak::TYPE_DIR3F, Platform::Tweak::TYPE_DIR3F, Platform::Tweak::TYPE_FLOAT};
    (void)label;
    // The index doubles as the tag passed to the callbacks, so the order of labels and types must
    // agree with their switches. For the name "Player", index 1 gives the item "Player-Scale" with
    // tag 1.
    for (std::uint32_t i = 0; i < 3; ++i)
    {
      bar->SetNextGroup(group);
      bar->SetNextLabel(labels[i]);
      bar->AddVarCustom(base + "-" + labels[i], types[i], &SetTransformValue, &GetTransformValue, transform, i);
    }
  }

  void InstallTweakHooks()
  {
    // The general walk becomes the default hook, while std::string and Transform get their own.
    // The casts are needed because GET_TYPE hands out const type records.
    TypeInfo::Defaults().m_tweak = &DefaultTweak;
    const_cast<TypeInfo *>(GET_TYPE(std::string))->SetTweakHook(&TweakText);
    const_cast<TypeInfo *>(GET_TYPE(Transform))->SetTweakHook(&TweakTransform);
  }
}
