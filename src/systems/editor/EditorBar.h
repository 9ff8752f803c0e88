#pragma once

#include <string>

#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;
  class Variable;
  namespace AntTweak
  {
    class TBar;
  }

  // The "Editor" bar: the editor's menu (levels, spaces, play-in-editor, the
  // gizmo's mode and options).
  extern Handle g_EditorBarHandle;
  extern int g_EditorSpaceCounter;
  void CreateEditorBar();
  void RefreshEditorBar();
  // Rebuilds the bar when a level was opened or closed since it was built,
  // so its hint on how to open a level shows only while none is open.
  void RefreshEditorBarHint();
  void OpenLoadedSpaceTweakBar(GameSpace *space);

  void EditorLoadLevelButton(void *clientData);
  void EditorSaveLevelButton(void *clientData);
  void EditorNewSpaceButton(void *clientData);
  void EditorLoadSpaceButton(void *clientData);
  void EditorPlayInEditorButton(void *clientData);
  void EditorTranslationButton(void *clientData);
  void EditorScaleButton(void *clientData);
  void EditorRotationButton(void *clientData);

  // The object and space bars (the tweak hooks of GameObject and GameSpace).
  void OpenObjectTweakBar(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);
  void RefreshObjectTweakBar(GameObject *object);
  void SelectObject(GameObject *object);
  void OpenSpaceTweakBar(AntTweak::TBar *bar, Variable *variable, const char *name, const char *label);
  // Bars tile in four columns and five rows; reset for a fresh editor.
  void ResetObjectBarTiling();

  // Installs every tweak hook of the registration rows (the fallback walk,
  // text, transform, object and space).
  void RegisterEditorTweakHooks();
}
