#pragma once

#include "modules/meta/Enums.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameSpace;

  // The root of objects and components: what kind it is, its own handle in its
  // space's table, and the space it lives in.
  class Generic
  {
  public:
    explicit Generic(EGenerics kind) : m_kind(kind) {}
    Generic(const Generic &) = default;
    Generic(Generic &&) = default;
    Generic &operator=(const Generic &) = default;
    Generic &operator=(Generic &&) = default;
    virtual ~Generic() = default;

    virtual void Initialize() {}

    EGenerics m_kind;
    Handle m_self = Handle::null;
    GameSpace *m_space = nullptr;
  };
}
