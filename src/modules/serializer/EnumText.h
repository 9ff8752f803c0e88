#pragma once

namespace Framework
{
  // Registers the four enumerations with their text hooks.
  void RegisterEnumTypes();
}
