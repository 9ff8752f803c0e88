#include "systems/editor/EditorBar.h"

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/debug/TraceLog.h"
#include "platform/dialog/Dialog.h"
#include "platform/tweak/Tweak.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/GizmoEditor.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  Handle g_EditorBarHandle = Handle::null;
  int g_EditorSpaceCounter = 0;

  namespace
  {
    namespace Tw = Platform::Tweak;

    // The last level save's failure, shown on the bar until a level save succeeds.
    std::string s_saveFailure;

    // The editor opens on an empty canvas: until a space is open, the bar's
    // last row says how to open a level. Whether the bar shows it now.
    bool s_levelHintShown = false;
    bool NoLevelOpen() { return g_Engine && g_Engine->GetSpaces().empty(); }

    void OpenFileDialog(bool save, const char *title, const char *filterName, const char *pattern,
                        const char *folder, bool fileMustExist, Platform::Dialog::Chosen chosen,
                        std::function<std::string(const std::string &)> refusal = nullptr)
    {
      Platform::Dialog::FileRequest request;
      request.m_save = save;
      request.m_title = title;
      request.m_filterName = filterName;
      request.m_pattern = pattern;
      request.m_initialDirectory = folder;
      request.m_fileMustExist = fileMustExist;
      request.m_pathMustExist = true;
      request.m_refusal = std::move(refusal);
      Platform::Dialog::Open(request, std::move(chosen));
    }
  }

  // A level opened in the editor stands still, as a loaded space does, before
  // its first frame: the match plays only in play-in-editor.
  void OpenLoadedSpaceTweakBar(GameSpace *space)
  {
    if (!space)
      return;
    space->SetPaused(true);
    space->OpenTweakBar();
  }

  void CreateEditorBar()
  {
    if (!g_Engine || !g_AntTweak)
      return;
    g_Engine->m_editing = true;
    AntTweak::TBar *bar = g_AntTweak->NewBar("Editor");
    g_EditorBarHandle = bar->m_handle;
    RefreshEditorBar();
  }

  void RefreshEditorBar()
  {
    if (!g_AntTweak)
      return;
    AntTweak::TBar *bar = g_AntTweak->GetBar(g_EditorBarHandle);
    if (!bar)
      return;
    bar->RemoveAllVars();
    bar->SetNextLabel("Load Level");
    bar->AddButton("LoadLevel", &EditorLoadLevelButton, nullptr);
    bar->SetNextLabel("Save Level");
    bar->AddButton("SaveLevel", &EditorSaveLevelButton, nullptr);
    if (!s_saveFailure.empty())
    {
      bar->SetNextLabel(s_saveFailure);
      bar->AddButton("SaveStatus", nullptr, nullptr);
    }
    bar->AddSeparator("spaces");
    bar->SetNextLabel("Create New Space");
    bar->SetNextHelp("Creates a blank space from scratch");
    bar->AddButton("NewSpace", &EditorNewSpaceButton, g_Engine);
    bar->SetNextLabel("Load Space");
    bar->AddButton("LoadSpace", &EditorLoadSpaceButton, g_Engine);
    bar->AddSeparator("PIESTUFF");
    bar->SetNextLabel("Play In Editor");
    bar->AddButton("PIE", &EditorPlayInEditorButton, g_Engine);
    bar->SetNextLabel("Editor Light");
    bar->AddVarRW("EditorLight", Tw::TYPE_BOOLCPP, &g_Engine->m_editorLight);
    bar->AddSeparator("Gizmos");
    bar->SetNextLabel("Editor Options");
    bar->AddButton("EditorOptions", nullptr, nullptr);
    GizmoEditor *gizmo = g_Gizmo;
    if (gizmo)
    {
      bar->SetNextLabel("Single Object Window");
      bar->AddVarRW("SOW", Tw::TYPE_BOOLCPP, &gizmo->m_singleObjectWindow);
    }
    bar->SetNextLabel("Gizmo Mode");
    bar->AddButton("GizmoMode", nullptr, nullptr);
    int mode = gizmo ? gizmo->GetMode() : 0;
    bar->SetNextKey("CTRL+q");
    bar->AddButton("Translation", &EditorTranslationButton, nullptr);
    bar->SetNextKey("CTRL+w");
    bar->AddButton("Scale", &EditorScaleButton, nullptr);
    bar->SetNextKey("CTRL+r");
    bar->AddButton("Rotation", &EditorRotationButton, nullptr);
    bar->SetNextLabel("Gizmo Options");
    bar->AddButton("Options", nullptr, nullptr);
    if (gizmo)
    {
      bar->SetNextLabel("Snapping");
      bar->AddVarRW("Snapping", Tw::TYPE_BOOLCPP, &gizmo->m_snapping);
      bar->SetNextLabel("Snap Distance");
      bar->AddVarRW("SnapDistance", Tw::TYPE_FLOAT, &gizmo->m_snapDistance);
      if (mode == 1)
      {
        bar->SetNextLabel("Dampening");
        bar->AddVarRW("ScaleDampening", Tw::TYPE_FLOAT, &gizmo->m_scaleDampening);
      }
    }
    // Last, so the rows above stay where they were when it goes.
    s_levelHintShown = NoLevelOpen();
    if (s_levelHintShown)
    {
      // Short enough for the bar's width; the help says the rest.
      bar->SetNextLabel("Load Level opens a level");
      bar->SetNextHelp("No level is open. Load Level opens a level file; -level NAME opens one at start");
      bar->AddButton("LevelHint", nullptr, nullptr);
    }
  }

  void RefreshEditorBarHint()
  {
    if (NoLevelOpen() != s_levelHintShown)
      RefreshEditorBar();
  }

  void EditorLoadLevelButton(void *)
  {
    OpenFileDialog(false, "Load Level", "Vantor Levels", "*.level", "content/data/levels", true,
                   [](const std::string &path) {
                     if (g_Engine)
                       g_Engine->m_factory.LoadLevelFile(path, &OpenLoadedSpaceTweakBar);
                   });
  }

  void EditorSaveLevelButton(void *)
  {
    OpenFileDialog(true, "Save Level", "Vantor Level", "*.level", "content/data/levels", false,
                   [](const std::string &path) {
                     if (!g_Engine)
                       return;
                     // A file that could not be written keeps its previous form and backup.
                     if (g_Engine->m_factory.SaveLevel(path))
                       s_saveFailure.clear();
                     else
                     {
                       s_saveFailure = "Could not save Level " + Factory::LevelPath(path) + ".";
                       Trace(TRACE_ERROR, "%s", s_saveFailure.c_str());
                     }
                     RefreshEditorBar();
                   },
                   // The level is loaded again by its name: the dialog asks
                   // for another where the save would refuse it.
                   &Factory::LevelSaveRefusal);
  }

  void EditorLoadSpaceButton(void *)
  {
    OpenFileDialog(false, "Load Space", "Vantor Spaces", "*.space", "content/data/spaces", true,
                   [](const std::string &path) {
                     if (!g_Engine)
                       return;
                     if (GameSpace *space = g_Engine->m_factory.LoadSpaceFile(path))
                     {
                       space->SetPaused(true);
                       space->OpenTweakBar();
                     }
                   });
  }

  void EditorNewSpaceButton(void *)
  {
    if (!g_Engine)
      return;
    // A loaded space may hold the next name already; two spaces of one name
    // would share one file and one play-in-editor snapshot.
    std::string name;
    do
      name = "NewSpace" + std::to_string(g_EditorSpaceCounter++);
    while (g_Engine->GetSpace(name.c_str()));
    GameSpace *space = g_Engine->CreateSpace(name.c_str());
    if (!space)
      return;
    space->SetPaused(true);
    space->OpenTweakBar();
  }

  void EditorPlayInEditorButton(void *) { Engine::SetPIE(true); }

  namespace
  {
    void SetGizmoMode(int mode)
    {
      if (g_Gizmo)
        g_Gizmo->SetMode(mode);
      RefreshEditorBar();
    }
  }

  void EditorTranslationButton(void *) { SetGizmoMode(0); }
  void EditorScaleButton(void *) { SetGizmoMode(1); }
  void EditorRotationButton(void *) { SetGizmoMode(2); }
}
