#pragma once

#include <cstdint>

#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameSpace;
  class Member;
  class TypeInfo;

  namespace AntTweak
  {
    // What one callback variable of a bar edits: the value at an offset
    // inside a component or object, found again by its handle at every read
    // and write (pools move their elements), and the member's setter to apply
    // an edit through.
    struct VarRecord
    {
      const Member *m_member = nullptr;
      std::uint32_t m_offset = 0;
      Handle m_owner = Handle::null;
      GameSpace *m_space = nullptr;
      // The space's serial: a record outliving its space finds nothing
      // instead of reading a freed space through the pointer.
      std::uint64_t m_spaceSerial = 0;
      Handle m_self = Handle::null;
      Function m_setter;
      Function m_getter;
      // A setter inherited from an enclosing member takes that member's whole
      // value, not the one sub-value this variable shows: its type and its
      // offset inside the owner, so an edit hands the setter the whole
      // current value with only the edited part changed. Null when the
      // setter is the member's own.
      const TypeInfo *m_setterType = nullptr;
      std::uint32_t m_setterOffset = 0;
      // A bar redraws every frame: a vanished owner is reported once by the
      // reads, not sixty times a second.
      bool m_reportedMissing = false;
    };

    // The record whose setter is running (setters serving several members read it).
    extern VarRecord *CurrentVarRecord;
  }
}
