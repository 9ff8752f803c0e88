#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
  struct Event;
}

// The tweak-bar library the editor is written against: named bars holding
// variables (read-write by address, or through set/get callbacks), buttons,
// titles and separators, each shaped by a definition string
// (" group=G ", " label='L' ", " help='H' ", " key=CTRL+k "), plus bar
// parameters. Drawn on Dear ImGui after the frame; every set and button
// callback runs after the widget pass, never while the bars are iterated.
namespace Platform::Tweak
{
  struct Bar;

  // The library's type numbers, as the reflection's tweak codes hand them over.
  enum VarType : int
  {
    TYPE_UNDEF = 0,
    TYPE_BOOLCPP = 1,
    TYPE_INT32 = 10,
    TYPE_UINT32 = 11,
    TYPE_FLOAT = 12,
    TYPE_COLOR4F = 16,
    TYPE_CDSTRING = 17,
    TYPE_DIR3F = 21,
    // A std::string value: set callbacks receive a const std::string*, get
    // callbacks fill the std::string they are handed.
    TYPE_STDSTRING = 0x2fff0000 + static_cast<int>(sizeof(std::string)),
  };

  enum ParamType
  {
    PARAM_INT32,
    PARAM_FLOAT,
    PARAM_CSTRING,
  };

  using ButtonCallback = void (*)(void *clientData);
  using SetVarCallback = void (*)(const void *value, void *clientData);
  using GetVarCallback = void (*)(void *value, void *clientData);

  // Starts the library (once); with a live GL context the bars are also drawn.
  bool Init(bool withRenderer);
  void Terminate();
  bool IsStarted();
  void WindowSize(int width, int height);

  // Null when a bar of that name exists already (names are unique).
  Bar *NewBar(const char *name);
  int DeleteBar(Bar *bar);
  int DeleteAllBars();
  Bar *FindBar(const char *name);
  const char *GetBarName(const Bar *bar);
  int BarCount();

  int AddVarRW(Bar *bar, const char *name, int type, void *var, const char *definition);
  int AddVarCB(Bar *bar, const char *name, int type, SetVarCallback set, GetVarCallback get, void *clientData,
               const char *definition);
  int AddButton(Bar *bar, const char *name, ButtonCallback callback, void *clientData, const char *definition);
  int AddSeparator(Bar *bar, const char *name, const char *definition);
  int RemoveAllVars(Bar *bar);
  // varName null: a parameter of the bar itself. Known parameters: "color"
  // (3 int), "opened" (1 int, of a group), "group" (1 text: the parent group
  // of a group or variable), "iconifiable" (1 int), "label" (1 text),
  // "position" (2 int), "size" (2 int), "valueswidth" (1 int).
  int SetParam(Bar *bar, const char *varName, const char *paramName, ParamType type, unsigned count,
               const void *values);

  // Builds this frame's bars (and an open file dialog), then runs the
  // callbacks the user triggered. Called once per frame.
  void Draw();
  // Offered every window event before anything else; true when a bar (or the
  // open dialog) took it.
  bool HandleEvent(const Event &event);

  // What a test or tool can read back of a bar, as last drawn.
  struct ItemInfo
  {
    enum Kind
    {
      Button,
      Title,
      Separator,
      Variable,
    };
    Kind m_kind = Button;
    std::string m_name;
    std::string m_label;
    std::string m_group;
    std::string m_key;
    std::string m_help;
    int m_type = 0;
    // Client rectangle of the item's widget at the last draw (empty before, or when hidden in a closed group).
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  };
  std::vector<ItemInfo> GetItems(const Bar *bar);
  struct BarInfo
  {
    std::string m_name;
    std::string m_label;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_color[3] = {0, 0, 0};
    bool m_colorSet = false;
    bool m_iconifiable = true;
    int m_valuesWidth = 0;
  };
  BarInfo GetBarInfo(const Bar *bar);
  std::string GetGroupParent(const Bar *bar, const char *group);
  bool IsGroupOpened(const Bar *bar, const char *group);
  // Presses a button (as a click would) at the next Draw; false when the bar has no such button.
  bool PressItem(Bar *bar, const char *name);
  // Enters a value into a variable (as typing it would) at the next Draw: the
  // value's bytes in the variable's type, or a std::string for a text
  // variable. False when the bar has no such variable.
  bool EditItem(Bar *bar, const char *name, const void *value);
  // The bar the user last clicked in (null: none), which key shortcuts serve.
  Bar *FocusedBar();
  // Frames drawn since Init.
  std::uint64_t FrameCount();

  // What the bars cost in the last presented picture, for benchmarks and
  // tests: the widget passes since the picture before it and the overlay that
  // handed the bars to the GPU.
  struct FrameCost
  {
    double m_buildSeconds = 0.0;
    double m_drawSeconds = 0.0;
    unsigned m_builds = 0;
    unsigned m_draws = 0;
    unsigned m_drawCalls = 0;
    unsigned m_bufferUploads = 0;
    unsigned m_textureBinds = 0;
    unsigned m_vertices = 0;
    unsigned m_indices = 0;
  };
  FrameCost LastFrameCost();
}
