#include "modules/lua/interface/StateMemory.h"

#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/ScriptStop.h"
#include "platform/signal/Termination.h"

#include <lua5.2/lua.hpp>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      // Every block starts with its links in the state's ring; the rest keeps
      // malloc's alignment.
      struct alignas(std::max_align_t) Block
      {
        Block *m_previous;
        Block *m_next;
      };

      struct Memory
      {
        Block m_ring;
      };

      void Link(Memory &memory, Block *block)
      {
        block->m_previous = &memory.m_ring;
        block->m_next = memory.m_ring.m_next;
        memory.m_ring.m_next->m_previous = block;
        memory.m_ring.m_next = block;
      }

      void Unlink(Block *block)
      {
        block->m_previous->m_next = block->m_next;
        block->m_next->m_previous = block->m_previous;
      }

      void *Allocate(void *ud, void *data, std::size_t oldSize, std::size_t newSize)
      {
        Memory &memory = *static_cast<Memory *>(ud);
        if (newSize == 0)
        {
          if (data)
          {
            WaitWhileArming();
            Block *block = static_cast<Block *>(data) - 1;
            Unlink(block);
            std::free(block);
          }
          return nullptr;
        }
        if (!data)
        {
          // A new block's old size is the kind of object it is for.
          if (oldSize == LUA_TTHREAD && Platform::TerminationRequested())
            return nullptr;
          auto *block = static_cast<Block *>(std::malloc(sizeof(Block) + newSize));
          if (!block)
            return nullptr;
          Link(memory, block);
          return block + 1;
        }
        Block *old = static_cast<Block *>(data) - 1;
        Unlink(old);
        auto *block = static_cast<Block *>(std::realloc(old, sizeof(Block) + newSize));
        if (!block)
        {
          Link(memory, old);
          return nullptr;
        }
        Link(memory, block);
        return block + 1;
      }

      // As luaL_newstate's: the message of an error no protected call caught,
      // before Lua aborts. It is a line of the log like any other: the error
      // text is a script's and may hold any byte.
      int Panic(lua_State *L)
      {
        const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
        Trace(TRACE_ERROR, "PANIC: unprotected error in call to Lua API (%s)", message);
        std::fflush(nullptr);
        return 0;
      }
    }

    lua_State *NewTrackedState()
    {
      auto *memory = new Memory;
      memory->m_ring.m_previous = &memory->m_ring;
      memory->m_ring.m_next = &memory->m_ring;
      lua_State *L = lua_newstate(&Allocate, memory);
      if (!L)
      {
        delete memory;
        return nullptr;
      }
      lua_atpanic(L, &Panic);
      return L;
    }

    void ReleaseTrackedState(lua_State *L)
    {
      if (!L)
        return;
      void *ud = nullptr;
      if (lua_getallocf(L, &ud) != &Allocate)
      {
        lua_close(L);
        return;
      }
      auto *memory = static_cast<Memory *>(ud);
      WaitWhileArming();
      Block *block = memory->m_ring.m_next;
      while (block != &memory->m_ring)
      {
        Block *next = block->m_next;
        std::free(block);
        block = next;
      }
      delete memory;
    }
  }
}
