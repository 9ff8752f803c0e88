#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;

  // Client data of an object's buttons: the object, found again through its
  // space at every press. The space's serial guards against a freed space.
  struct ObjectButtonRecord
  {
    Handle m_object = Handle::null;
    GameSpace *m_space = nullptr;
    std::uint64_t m_spaceSerial = 0;
    int m_type = 0;
    std::string m_name;

    GameObject *Resolve() const;
  };

  // The editor's bookkeeping of one object's bar, made on first use and freed
  // with the object. The records sit on the heap, so the bar's buttons keep
  // valid client data while the object moves in its pool.
  struct ObjectEditorState
  {
    std::unique_ptr<ObjectButtonRecord> m_button;
    std::vector<std::unique_ptr<ObjectButtonRecord>> m_componentButtons;
    std::vector<std::unique_ptr<ObjectButtonRecord>> m_luaButtons;
    bool m_showList = false;
    bool m_removeMode = false;
    bool m_confirmDelete = false;
  };

  // Marks the object's bar for removal (its items go at once, so no button
  // of the bar reaches the object's freed records); called by its destructor.
  void CloseObjectTweakBar(GameObject &object);
  // Marks the space's bar for removal; called by its destructor.
  void CloseSpaceTweakBar(GameSpace &space);
}
