#pragma once

namespace Framework
{
  // Describes every reflected type to the type registry, in the fixed
  // table order, with its hooks, tweak code and members. Run once, before
  // any object, file or script uses a type.
  void RegisterMetaTypes();
}
