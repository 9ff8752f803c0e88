#pragma once

#include "modules/meta/Variable.h"

namespace Framework
{
  class Generic;
  namespace AntTweak
  {
    class TBar;
    struct VarRecord;
  }

  // The tweak walk: how reflected values become bar variables.
  // DefaultTweak is the dispatcher's fallback for every type without a hook
  // of its own; components are bound through their handles, plain values
  // outside a component by address.
  void DefaultTweak(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);
  void TweakText(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);
  void TweakPlainValue(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);
  // The transform's own hook: Translation, Scale and Rotation through its setters.
  void TweakTransform(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);

  void TweakSetCallback(const void *value, void *record);
  void TweakGetCallback(void *value, void *record);
  void TweakGetTextCallback(void *value, void *record);

  // The owner a record names, or null when it (or its space) is gone.
  Generic *ResolveRecordOwner(const AntTweak::VarRecord *record);

  // Installs the fallback and the hooks of std::string and Transform.
  void InstallTweakHooks();
}
