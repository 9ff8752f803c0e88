#pragma once

#include <list>
#include <memory>
#include <string>

#include "engine/memory/HandleManager.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"
#include "platform/tweak/Tweak.h"
#include "systems/anttweak/VarRecord.h"

namespace Framework
{
  class Generic;
  class Member;
  class TypeInfo;

  namespace AntTweak
  {
    using ButtonCallback = Platform::Tweak::ButtonCallback;

    // One tweak bar: the library bar, the definition parts queued for the
    // next item, and the variable records its callback variables point at.
    // Bars live in the tweak module's pool, so a record moves (by move
    // construction) and is reached through its handle.
    class TBar
    {
    public:
      TBar();
      explicit TBar(const std::string &name);
      TBar(TBar &&other) noexcept;
      // A copy names the same bar but owns no library bar and no records.
      TBar(const TBar &other);
      TBar &operator=(const TBar &other);
      ~TBar();

      void SetNextGroup(const std::string &group);
      void SetNextHelp(const std::string &help);
      void SetNextKey(const std::string &key);
      void SetNextLabel(const std::string &label);

      int AddButton(const std::string &name, ButtonCallback callback, void *clientData);
      int AddSeparator(const std::string &name);
      int AddVarRW(const std::string &name, int type, void *pointer);
      // setterType and setterOffset name the enclosing value an inherited
      // setter takes (see VarRecord); null for a member's own setter.
      int AddVarCB(const std::string &name, int type, const Member *member, std::uint32_t offset, Generic *owner,
                   const Function &setter, const Function &getter, const TypeInfo *setterType = nullptr,
                   std::uint32_t setterOffset = 0);
      int AddVarCB(const std::string &name, int type, const Member *member, std::uint32_t offset, Generic *owner);
      // A callback variable with library callbacks of the caller's own; the
      // record (owner handle, space, offset) is their client data.
      int AddVarCustom(const std::string &name, int type, Platform::Tweak::SetVarCallback set,
                       Platform::Tweak::GetVarCallback get, Generic *owner, std::uint32_t tag);
      // A callback variable whose client data is the caller's own (no record).
      int AddVarRaw(const std::string &name, int type, Platform::Tweak::SetVarCallback set,
                    Platform::Tweak::GetVarCallback get, void *clientData);
      // Removes every item and frees the variable records with them, so a bar
      // rebuilt on every selection never fills its record table.
      void RemoveAllVars();

      void SetColor(int r, int g, int b);
      void SetGroupOpened(const std::string &group, bool opened);
      void SetGroupParent(const std::string &name, const std::string &parent);
      void SetIconifiable(bool iconifiable);
      void SetLabel(const std::string &label);
      void SetPosition(int x, int y);
      void SetSize(int width, int height);
      void SetValuesWidth(int width);

      int VarRecordCount() const;

      std::string m_name;
      Handle m_handle = Handle::null;
      Platform::Tweak::Bar *m_bar = nullptr;
      std::list<std::string> m_parts;
      std::unique_ptr<HandleManager> m_records;
      bool m_remove = false;

    private:
      std::string TakeDefinition();
      VarRecord *MakeRecord(const Member *member, std::uint32_t offset, Generic *owner);
      void FreeRecords();
    };
  }
}
