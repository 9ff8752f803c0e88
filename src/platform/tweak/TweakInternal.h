#pragma once

// Private to the tweak and dialog modules: the bars' records and the queue of
// actions the user triggered during the widget pass.
#include "platform/tweak/Tweak.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ImDrawData;

namespace Platform::Tweak
{
  struct Item
  {
    ItemInfo::Kind m_kind = ItemInfo::Button;
    std::string m_name;
    std::string m_label;
    std::string m_group;
    std::string m_help;
    std::string m_key;
    int m_type = 0;
    void *m_var = nullptr;
    SetVarCallback m_set = nullptr;
    GetVarCallback m_get = nullptr;
    ButtonCallback m_button = nullptr;
    void *m_client = nullptr;
    float m_rect[4] = {0, 0, 0, 0};
  };

  struct Group
  {
    std::string m_parent;
    bool m_opened = true;
    bool m_openChanged = true;
  };

  struct Bar
  {
    std::uint64_t m_id = 0;
    // Bumped whenever the bar's variables are removed, so actions queued for
    // the removed items are dropped instead of reaching freed client data.
    std::uint64_t m_itemGeneration = 0;
    std::string m_name;
    std::string m_label;
    std::vector<Item> m_items;
    std::map<std::string, Group> m_groups;
    int m_x = 16, m_y = 16, m_width = 230, m_height = 470;
    bool m_placeChanged = true;
    int m_color[3] = {17, 109, 143};
    bool m_colorSet = false;
    bool m_iconifiable = true;
    int m_valuesWidth = 0;
    float m_windowRect[4] = {0, 0, 0, 0};
  };

  // Something the user did to one item, carried out after the widget pass.
  struct Action
  {
    std::uint64_t m_barId = 0;
    std::uint64_t m_generation = 0;
    std::size_t m_item = 0;
    std::vector<unsigned char> m_value;
    std::string m_text;
  };

  struct State
  {
    bool m_started = false;
    bool m_renderer = false;
    int m_width = 1600;
    int m_height = 900;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_frames = 0;
    std::vector<std::unique_ptr<Bar>> m_bars;
    std::uint64_t m_focused = 0;
    std::vector<Action> m_actions;
    std::vector<std::function<void()>> m_deferred;
    bool m_ctrl = false;
    bool m_shift = false;
  };

  State &GetState();
  Bar *BarById(std::uint64_t id);
  // Runs an item's callback (or write) now, if the bar and item still exist.
  void Execute(const Action &action);
  void ParseDefinition(const char *definition, Item &item);
  // Widget pass of every bar; fills the action queue.
  void DrawBars();
  // Size in bytes of a plain value of a library type (0 for text types).
  std::size_t ValueSize(int type);

  // The bars' GPU side: program, font atlas and the one buffer of a frame's
  // triangles. Started with a live GL context; false when it cannot be.
  bool StartRenderer();
  void StopRenderer();
  // Draws the widget pass's triangles over the window, counting into `cost`.
  void RenderBars(ImDrawData *data, int width, int height, FrameCost &cost);
}

namespace Platform::Dialog
{
  // Draws the open dialog inside the tweak module's frame; a choice is queued
  // on the tweak module's deferred list.
  void DrawInFrame();
  bool ConsumesInput();
  bool ContainsPoint(float x, float y);
}
