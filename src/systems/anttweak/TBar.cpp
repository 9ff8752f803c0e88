/*
 * Wraps one library bar and owns the VarRecords that its callback items use as client data. The
 * SetNext methods queue pieces of definition text, and the next Add call joins them, clears the
 * queue and hands the text to the library. AddVarCB and AddVarCustom also create a record that
 * stays at one heap address until RemoveAllVars or the destructor frees it. The remaining setters
 * pass bar or group parameters straight to the library.
 */
#include "systems/anttweak/TBar.h"

#include "engine/debug/Assert.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "systems/anttweak/TweakWalk.h"
#include "types/object/Generic.h"
#include "types/space/GameSpace.h"

namespace Framework::AntTweak
{
  namespace Tw = Platform::Tweak;

  TBar::TBar() : m_records(std::make_unique<HandleManager>()) {}

  TBar::TBar(const std::string &name) : m_name(name), m_records(std::make_unique<HandleManager>()) {}

  // Used when the pool relocates a bar. The record table changes hands whole, so the record
  // addresses held by the library stay good, and the emptied source has no records left to free
  // when it is destroyed.
  TBar::TBar(TBar &&other) noexcept
    : m_name(std::move(other.m_name)),
      m_handle(other.m_handle),
      m_bar(other.m_bar),
      m_parts(std::move(other.m_parts)),
      m_records(std::move(other.m_records)),
      m_remove(other.m_remove)
  {
    other.m_bar = nullptr;
    other.m_handle = Handle::null;
  }

  TBar::TBar(const TBar &other) : m_name(other.m_name), m_records(std::make_unique<HandleManager>()) {}

  // Takes over the name alone; the target keeps its own library bar, handle, queued parts and
  // records.
  TBar &TBar::operator=(const TBar &other)
  {
    if (this != &other)
      m_name = other.m_name;
    return *this;
  }

  // Frees the records but leaves the library bar, which DeleteMarkedBars deletes before it
  // destroys this object.
  TBar::~TBar() { FreeRecords(); }

  void TBar::FreeRecords()
  {
    // The table is null after a move. Otherwise the records are deleted first and then their
    // entries are cleared, since the table holds untyped pointers and the cast supplies the type
    // to delete.
    if (!m_records)
      return;
    m_records->ForEach([](void *record) { delete static_cast<VarRecord *>(record); });
    m_records->Reset();
  }

  int TBar::VarRecordCount() const { return m_records ? HandleManager::MaxEntries - m_records->FreeCount() : 0; }

  // The spaces around each part keep joined parts from running together: group Pos and label X
  // become " group=Pos  label='X' ".
  void TBar::SetNextGroup(const std::string &group) { m_parts.push_back(" group=" + group + " "); }
  void TBar::SetNextHelp(const std::string &help) { m_parts.push_back(" help='" + help + "' "); }
  void TBar::SetNextKey(const std::string &key) { m_parts.push_back(" key=" + key + " "); }
  void TBar::SetNextLabel(const std::string &label) { m_parts.push_back(" label='" + label + "' "); }

  std::string TBar::TakeDefinition()
  {
    std::string definition;
    for (const std::string &part : m_parts)
      definition += part;
    // Clearing the queue keeps one item's group or label from sticking to the next.
    m_parts.clear();
    return definition;
  }

  int TBar::AddButton(const std::string &name, ButtonCallback callback, void *clientData)
  {
    std::string definition = TakeDefinition();
    return Tw::AddButton(m_bar, name.c_str(), callback, clientData, definition.c_str());
  }

  int TBar::AddSeparator(const std::string &name)
  {
    std::string definition = TakeDefinition();
    return Tw::AddSeparator(m_bar, name.c_str(), definition.c_str());
  }

  int TBar::AddVarRW(const std::string &name, int type, void *pointer)
  {
    std::string definition = TakeDefinition();
    return Tw::AddVarRW(m_bar, name.c_str(), type, pointer, definition.c_str());
  }

  VarRecord *TBar::MakeRecord(const Member *member, std::uint32_t offset, Generic *owner)
  {
    if (!m_records)
      m_records = std::make_unique<HandleManager>();
    auto *record = new VarRecord();
    record->m_member = member;
    // An offset of 0 means "use the member's own": 0 with a member at 8 stores 8, while 24 with
    // the same member stores 24.
    record->m_offset = offset ? offset : (member ? member->m_offset : 0);
    if (owner)
    {
      // The owner is remembered by handle, space and space serial rather than by address, so it
      // can be looked up afresh on each access after it has moved or gone.
      record->m_owner = owner->m_self;
      record->m_space = owner->m_space;
      record->m_spaceSerial = owner->m_space ? owner->m_space->GetSerial() : 0;
    }
    record->m_self = m_records->Insert(record);
    // A record without a handle is not in the table, so FreeRecords would not reach it; it is
    // deleted here and the Add call returns 0.
    if (record->m_self == Handle::null)
    {
      delete record;
      return nullptr;
    }
    return record;
  }

  int TBar::AddVarCB(const std::string &name, int type, const Member *member, std::uint32_t offset, Generic *owner,
                     const Function &setter, const Function &getter, const TypeInfo *setterType,
                     std::uint32_t setterOffset)
  {
    // Taken before the record is made, so the queued parts are used up even when no record can be
    // had.
    std::string definition = TakeDefinition();
    VarRecord *record = MakeRecord(member, offset, owner);
    if (!record)
      return 0;
    record->m_setter = setter;
    record->m_getter = getter;
    record->m_setterType = setterType;
    record->m_setterOffset = setterOffset;
    // Text needs its own getter because it is assigned as a std::string instead of being copied
    // through the member's type.
    Tw::GetVarCallback get = type == Tw::TYPE_STDSTRING ? &TweakGetTextCallback : &TweakGetCallback;
    return Tw::AddVarCB(m_bar, name.c_str(), type, &TweakSetCallback, get, record, definition.c_str());
  }

  int TBar::AddVarCB(const std::string &name, int type, const Member *member, std::uint32_t offset, Generic *owner)
  {
    return AddVarCB(name, type, member, offset, owner, Function(), Function());
  }

  int TBar::AddVarCustom(const std::string &name, int type, Tw::SetVarCallback set, Tw::GetVarCallback get,
                         Generic *owner, std::uint32_t tag)
  {
    std::string definition = TakeDefinition();
    VarRecord *record = MakeRecord(nullptr, 0, owner);
    if (!record)
      return 0;
    // The offset field carries the caller's tag here, not a byte offset; the transform callbacks
    // switch on it to tell their three values apart.
    record->m_offset = tag;
    return Tw::AddVarCB(m_bar, name.c_str(), type, set, get, record, definition.c_str());
  }

  int TBar::AddVarRaw(const std::string &name, int type, Tw::SetVarCallback set, Tw::GetVarCallback get,
                      void *clientData)
  {
    std::string definition = TakeDefinition();
    return Tw::AddVarCB(m_bar, name.c_str(), type, set, get, clientData, definition.c_str());
  }

  void TBar::RemoveAllVars()
  {
    // The items go before the records, because the library's callbacks would otherwise be left
    // with pointers to freed records.
    Tw::RemoveAllVars(m_bar);
    FreeRecords();
  }

  void TBar::SetColor(int r, int g, int b)
  {
    int values[3] = {r, g, b};
    Tw::SetParam(m_bar, nullptr, "color", Tw::PARAM_INT32, 3, values);
  }

  void TBar::SetGroupOpened(const std::string &group, bool opened)
  {
    int value = opened ? 1 : 0;
    // A name as the second argument addresses that group, while null addresses the bar itself. The
    // count must match the number of values behind the pointer.
    Tw::SetParam(m_bar, group.c_str(), "opened", Tw::PARAM_INT32, 1, &value);
  }

  void TBar::SetGroupParent(const std::string &name, const std::string &parent)
  {
    Tw::SetParam(m_bar, name.c_str(), "group", Tw::PARAM_CSTRING, 1, parent.c_str());
  }

  void TBar::SetIconifiable(bool iconifiable)
  {
    int value = iconifiable ? 1 : 0;
    Tw::SetParam(m_bar, nullptr, "iconifiable", Tw::PARAM_INT32, 1, &value);
  }

  void TBar::SetLabel(const std::string &label)
  {
    Tw::SetParam(m_bar, nullptr, "label", Tw::PARAM_CSTRING, 1, label.c_str());
  }

  void TBar::SetPosition(int x, int y)
  {
    int values[2] = {x, y};
    Tw::SetParam(m_bar, nullptr, "position", Tw::PARAM_INT32, 2, values);
  }

  void TBar::SetSize(int width, int height)
  {
    int values[2] = {width, height};
    Tw::SetParam(m_bar, nullptr, "size", Tw::PARAM_INT32, 2, values);
  }

  void TBar::SetValuesWidth(int width)
  {
    Tw::SetParam(m_bar, nullptr, "valueswidth", Tw::PARAM_INT32, 1, &width);
  }
}
