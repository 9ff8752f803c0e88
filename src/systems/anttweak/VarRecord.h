#pragma once

#include <cstdint>

#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameSpace;
  class Member;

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
    };

    // The record whose setter is running (setters serving several members read it).
    extern VarRecord *CurrentVarRecord;
  }
}
