/*
 * Keeps the tweak bars and their items, and carries out what the user does to them. All of it
 * lives in one shared State, which owns the bars; callers hold plain pointers that most entry
 * points check against that list before use. The Add functions each fill in an Item and pass it to
 * AddItem, which checks the name and applies the definition string. PressItem and EditItem run
 * nothing themselves: they queue an Action naming the bar by id and the item by index and
 * generation. Execute later looks these up again and drops the action if the bar is gone or its
 * items were cleared.
 */
#include "platform/tweak/TweakInternal.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Platform::Tweak
{
  // Built on the first call, so it can be used from other static initialisers whatever order they
  // run in.
  State &GetState()
  {
    static State s_state;
    return s_state;
  }

  // Ids come from a counter that NewBar advances, so an id kept after its bar was deleted finds
  // nothing, where a kept pointer would dangle.
  Bar *BarById(std::uint64_t id)
  {
    for (auto &bar : GetState().m_bars)
      if (bar->m_id == id)
        return bar.get();
    return nullptr;
  }

  namespace
  {
    // Compares addresses without reading through `bar`, so a pointer to a deleted bar can be
    // passed in. Call it before the first use of a bar that comes from outside.
    bool Owned(const Bar *bar)
    {
      if (!bar)
        return false;
      for (auto &owned : GetState().m_bars)
        if (owned.get() == bar)
          return true;
      return false;
    }

    // Reads `bar` unchecked, so callers test Owned first.
    Item *FindItem(Bar *bar, const char *name)
    {
      if (!name)
        return nullptr;
      for (Item &item : bar->m_items)
        if (item.m_name == name)
          return &item;
      return nullptr;
    }

    // Building a std::string from a null pointer is undefined; a null name becomes an empty one
    // here, which AddItem then refuses.
    std::string Text(const char *text) { return text ? text : ""; }

    // Returns 0 and adds nothing when the bar is not owned or the name is empty or taken. Names
    // are unique across all kinds of item in a bar, so a separator cannot share one with a
    // variable.
    int AddItem(Bar *bar, Item item, const char *definition)
    {
      if (!Owned(bar) || item.m_name.empty() || FindItem(bar, item.m_name.c_str()))
        return 0;
      ParseDefinition(definition, item);
      // emplace leaves a group that exists already untouched, so a further item does not reset its
      // parent or its opened state.
      if (!item.m_group.empty())
        bar->m_groups.emplace(item.m_group, Group());
      bar->m_items.push_back(std::move(item));
      return 1;
    }
  }

  // Zero means the type has no fixed size here. That includes TYPE_STDSTRING, which EditItem and
  // Execute therefore handle before they ask for a size.
  std::size_t ValueSize(int type)
  {
    switch (type)
    {
      case TYPE_BOOLCPP:
        return sizeof(bool);
      case TYPE_INT32:
      case TYPE_UINT32:
      case TYPE_FLOAT:
        return 4;
      case TYPE_COLOR4F:
        return 16;
      case TYPE_DIR3F:
        return 12;
      default:
        return 0;
    }
  }

  // " key=value " pairs; a value in single quotes may hold blanks.
  void ParseDefinition(const char *definition, Item &item)
  {
    // With no definition the item keeps the values it came with, as it does for any key the string
    // does not mention.
    if (!definition)
      return;
    std::string text = definition;
    std::size_t i = 0;
    while (i < text.size())
    {
      // The cast matters for text beyond ASCII: isspace is undefined for a negative char.
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
      std::size_t keyStart = i;
      while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
      std::string key = text.substr(keyStart, i - keyStart);
      // A word with no '=' directly after it is dropped, and reading goes on behind it.
      if (i >= text.size() || text[i] != '=')
      {
        ++i;
        continue;
      }
      ++i;
      std::string value;
      // Double quotes work as well as single ones. From " group=G label='My size' " the group
      // becomes G and the label My size; without the quotes the label would end at My.
      if (i < text.size() && (text[i] == '\'' || text[i] == '"'))
      {
        char quote = text[i++];
        std::size_t end = text.find(quote, i);
        // A quote that is never closed takes the rest of the string as its value; `i` then passes
        // the end and the loop stops.
        if (end == std::string::npos)
          end = text.size();
        value = text.substr(i, end - i);
        i = end + 1;
      }
      else
      {
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
          ++i;
        value = text.substr(start, i - start);
      }
      // Unknown keys are ignored, and when a key is repeated the last value wins.
      if (key == "label")
        item.m_label = value;
      else if (key == "group")
        item.m_group = value;
      else if (key == "help")
        item.m_help = value;
      else if (key == "key")
        item.m_key = value;
    }
  }

  bool IsStarted() { return GetState().m_started; }

  void WindowSize(int width, int height)
  {
    // Sizes below 1 are stored as 1, so the stored width and height are never zero or negative.
    GetState().m_width = std::max(width, 1);
    GetState().m_height = std::max(height, 1);
  }

  // The pointer returned stays good while other bars come and go, because the list holds owning
  // pointers and not the bars themselves. It ends with DeleteBar or DeleteAllBars.
  Bar *NewBar(const char *name)
  {
    State &state = GetState();
    if (!name || !*name || FindBar(name))
      return nullptr;
    auto bar = std::make_unique<Bar>();
    bar->m_id = state.m_nextId++;
    bar->m_name = name;
    bar->m_label = name;
    // New bars cascade, so none hides another until it is placed.
    int index = static_cast<int>(state.m_bars.size() % 10);
    // The first bar opens at 16,16 and the tenth at 232,232 (16 + 9 * 24); with ten bars present
    // the next starts again at 16,16.
    bar->m_x = 16 + index * 24;
    bar->m_y = 16 + index * 24;
    state.m_bars.push_back(std::move(bar));
    return state.m_bars.back().get();
  }

  // Actions still queued for the bar are left in place: Execute no longer finds its id and skips
  // them.
  int DeleteBar(Bar *bar)
  {
    State &state = GetState();
    for (std::size_t i = 0; i < state.m_bars.size(); ++i)
    {
      if (state.m_bars[i].get() != bar)
        continue;
      // Must come before the erase, which destroys the bar and its id.
      if (state.m_focused == bar->m_id)
        state.m_focused = 0;
      state.m_bars.erase(state.m_bars.begin() + static_cast<std::ptrdiff_t>(i));
      return 1;
    }
    return 0;
  }

  // Returns 1 even when there were no bars. The id counter runs on, so ids from before are not
  // given out again.
  int DeleteAllBars()
  {
    GetState().m_bars.clear();
    GetState().m_focused = 0;
    GetState().m_actions.clear();
    return 1;
  }

  Bar *FindBar(const char *name)
  {
    if (!name)
      return nullptr;
    for (auto &bar : GetState().m_bars)
      if (bar->m_name == name)
        return bar.get();
    return nullptr;
  }

  // The text belongs to the bar and is gone once the bar is deleted.
  const char *GetBarName(const Bar *bar) { return Owned(bar) ? bar->m_name.c_str() : ""; }
  int BarCount() { return static_cast<int>(GetState().m_bars.size()); }

  // Keeps the address, not the value, so the variable must outlive the item. Execute writes
  // through it later, with the size that `type` gives, so `type` has to match what `var` points
  // to.
  int AddVarRW(Bar *bar, const char *name, int type, void *var, const char *definition)
  {
    if (!var)
      return 0;
    Item item;
    item.m_kind = ItemInfo::Variable;
    item.m_name = Text(name);
    item.m_type = type;
    item.m_var = var;
    return AddItem(bar, std::move(item), definition);
  }

  // `clientData` is handed back to the callbacks untouched and must stay valid as long as the item
  // does.
  int AddVarCB(Bar *bar, const char *name, int type, SetVarCallback set, GetVarCallback get, void *clientData,
               const char *definition)
  {
    Item item;
    item.m_kind = ItemInfo::Variable;
    item.m_name = Text(name);
    item.m_type = type;
    item.m_set = set;
    item.m_get = get;
    item.m_client = clientData;
    return AddItem(bar, std::move(item), definition);
  }

  int AddButton(Bar *bar, const char *name, ButtonCallback callback, void *clientData, const char *definition)
  {
    Item item;
    // A button without a callback becomes a title, which PressItem does not match.
    item.m_kind = callback ? ItemInfo::Button : ItemInfo::Title;
    item.m_name = Text(name);
    item.m_button = callback;
    item.m_client = clientData;
    return AddItem(bar, std::move(item), definition);
  }

  int AddSeparator(Bar *bar, const char *name, const char *definition)
  {
    Item item;
    item.m_kind = ItemInfo::Separator;
    item.m_name = Text(name);
    return AddItem(bar, std::move(item), definition);
  }

  // Groups go with the items, so their parents and opened states must be set again after a
  // rebuild.
  int RemoveAllVars(Bar *bar)
  {
    if (!Owned(bar))
      return 0;
    bar->m_items.clear();
    bar->m_groups.clear();
    // Voids the actions queued so far. Without it, a press queued for item 2 would run whatever is
    // item 2 after the bar is filled again.
    ++bar->m_itemGeneration;
    return 1;
  }

  // Returns 1 when the parameter was applied and 0 when it is unknown, has too few values or names
  // something the bar lacks. `values` is read as `type` says, so the two must agree.
  int SetParam(Bar *bar, const char *varName, const char *paramName, ParamType type, unsigned count,
               const void *values)
  {
    if (!Owned(bar) || !paramName || !values)
      return 0;
    std::string param = paramName;
    const int *ints = static_cast<const int *>(values);
    const char *text = type == PARAM_CSTRING ? static_cast<const char *>(values) : nullptr;
    // Reads one number whichever numeric type was passed. Floats lose their fraction (12.7 gives
    // 12); an index past `count`, or a text, gives 0.
    auto intAt = [&](unsigned i) -> int {
      if (type == PARAM_INT32 && i < count)
        return ints[i];
      if (type == PARAM_FLOAT && i < count)
        return static_cast<int>(static_cast<const float *>(values)[i]);
      return 0;
    };
    // An empty name counts as none, so it also addresses the bar itself.
    if (varName && *varName)
    {
      if (param == "opened")
      {
        // The lookup creates the group when it is missing, so a group can be opened or closed
        // before any item is put in it.
        Group &group = bar->m_groups[varName];
        group.m_opened = intAt(0) != 0;
        group.m_openChanged = true;
        return 1;
      }
      if (param == "group" && text)
      {
        // A group (or a variable) moves under the named parent group.
        if (bar->m_groups.count(varName))
        {
          // A group is not made its own parent; such a call changes nothing yet still returns 1.
          if (std::string(varName) != text)
            bar->m_groups[varName].m_parent = text;
          bar->m_groups.emplace(text, Group());
          return 1;
        }
        if (Item *item = FindItem(bar, varName))
        {
          item->m_group = text;
          bar->m_groups.emplace(text, Group());
          return 1;
        }
        return 0;
      }
      if (param == "label" && text)
      {
        if (Item *item = FindItem(bar, varName))
        {
          item->m_label = text;
          return 1;
        }
      }
      return 0;
    }
    if (param == "color" && count >= 3)
    {
      // Each channel is held to 0..255, so 300 becomes 255 and -5 becomes 0.
      for (unsigned i = 0; i < 3; ++i)
        bar->m_color[i] = std::clamp(intAt(i), 0, 255);
      bar->m_colorSet = true;
    }
    else if (param == "iconifiable")
      bar->m_iconifiable = intAt(0) != 0;
    else if (param == "label" && text)
      bar->m_label = text;
    else if (param == "position" && count >= 2)
    {
      bar->m_x = intAt(0);
      bar->m_y = intAt(1);
      bar->m_placeChanged = true;
    }
    else if (param == "size" && count >= 2)
    {
      // Neither side goes below 40, so a request for 10 by 200 gives 40 by 200.
      bar->m_width = std::max(intAt(0), 40);
      bar->m_height = std::max(intAt(1), 40);
      bar->m_placeChanged = true;
    }
    else if (param == "valueswidth")
      bar->m_valuesWidth = intAt(0);
    else
      return 0;
    return 1;
  }

  // Returns copies, so the list can be kept while the bar changes or is deleted. A bar that is not
  // owned gives an empty list.
  std::vector<ItemInfo> GetItems(const Bar *bar)
  {
    std::vector<ItemInfo> items;
    if (!Owned(bar))
      return items;
    for (const Item &item : bar->m_items)
    {
      ItemInfo info;
      info.m_kind = item.m_kind;
      info.m_name = item.m_name;
      info.m_label = item.m_label;
      info.m_group = item.m_group;
      info.m_key = item.m_key;
      info.m_help = item.m_help;
      info.m_type = item.m_type;
      info.m_left = item.m_rect[0];
      info.m_top = item.m_rect[1];
      info.m_right = item.m_rect[2];
      info.m_bottom = item.m_rect[3];
      items.push_back(info);
    }
    return items;
  }

  // A bar that is not owned gives the defaults of BarInfo, recognisable by the empty name, which
  // NewBar never allows.
  BarInfo GetBarInfo(const Bar *bar)
  {
    BarInfo info;
    if (!Owned(bar))
      return info;
    info.m_name = bar->m_name;
    info.m_label = bar->m_label;
    info.m_x = bar->m_x;
    info.m_y = bar->m_y;
    info.m_width = bar->m_width;
    info.m_height = bar->m_height;
    std::copy(bar->m_color, bar->m_color + 3, info.m_color);
    info.m_colorSet = bar->m_colorSet;
    info.m_iconifiable = bar->m_iconifiable;
    info.m_valuesWidth = bar->m_valuesWidth;
    return info;
  }

  // An empty result can mean an unknown bar or group as well as a group with no parent.
  std::string GetGroupParent(const Bar *bar, const char *group)
  {
    if (!Owned(bar) || !group)
      return "";
    auto found = bar->m_groups.find(group);
    return found == bar->m_groups.end() ? "" : found->second.m_parent;
  }

  bool IsGroupOpened(const Bar *bar, const char *group)
  {
    if (!Owned(bar) || !group)
      return false;
    auto found = bar->m_groups.find(group);
    return found != bar->m_groups.end() && found->second.m_opened;
  }

  // Only queues the press; true means that the button was found, not that its callback has run.
  bool PressItem(Bar *bar, const char *name)
  {
    if (!Owned(bar) || !name)
      return false;
    for (std::size_t i = 0; i < bar->m_items.size(); ++i)
      if (bar->m_items[i].m_name == name && bar->m_items[i].m_kind == ItemInfo::Button)
      {
        Action action;
        action.m_barId = bar->m_id;
        // The index counts only together with this generation, which Execute compares before it
        // uses the index.
        action.m_generation = bar->m_itemGeneration;
        action.m_item = i;
        GetState().m_actions.push_back(action);
        return true;
      }
    return false;
  }

  // Copies the value into the action, so the caller's memory may go once this returns. For a
  // TYPE_STDSTRING item `value` must point to a std::string, otherwise to at least ValueSize
  // bytes.
  bool EditItem(Bar *bar, const char *name, const void *value)
  {
    if (!Owned(bar) || !name || !value)
      return false;
    for (std::size_t i = 0; i < bar->m_items.size(); ++i)
    {
      const Item &item = bar->m_items[i];
      if (item.m_name != name || item.m_kind != ItemInfo::Variable)
        continue;
      Action action;
      action.m_barId = bar->m_id;
      action.m_generation = bar->m_itemGeneration;
      action.m_item = i;
      if (item.m_type == TYPE_STDSTRING)
        action.m_text = *static_cast<const std::string *>(value);
      else if (std::size_t size = ValueSize(item.m_type))
        action.m_value.assign(static_cast<const unsigned char *>(value), static_cast<const unsigned char *>(value) + size);
      else
        return false;
      GetState().m_actions.push_back(action);
      return true;
    }
    return false;
  }

  // Looked up by id each time, so a bar that no longer exists gives null.
  Bar *FocusedBar() { return BarById(GetState().m_focused); }
  std::uint64_t FrameCount() { return GetState().m_frames; }

  // Runs one queued action. The bar may have changed since it was queued, so the id, generation
  // and index are all checked before the item is read, and a stale action does nothing.
  void Execute(const Action &action)
  {
    Bar *bar = BarById(action.m_barId);
    if (!bar || bar->m_itemGeneration != action.m_generation || action.m_item >= bar->m_items.size())
      return;
    // Copies: the callback may rebuild the bar under us.
    Item item = bar->m_items[action.m_item];
    switch (item.m_kind)
    {
      case ItemInfo::Button:
        if (item.m_button)
          item.m_button(item.m_client);
        break;
      case ItemInfo::Variable:
        // A set callback takes precedence over an address, here and for the plain types below.
        if (item.m_type == TYPE_STDSTRING)
        {
          if (item.m_set)
            item.m_set(&action.m_text, item.m_client);
          else if (item.m_var)
            *static_cast<std::string *>(item.m_var) = action.m_text;
        }
        else if (std::size_t size = ValueSize(item.m_type); size && action.m_value.size() == size)
        {
          // The callback gets a pointer into the action's own bytes, so it must copy what it wants
          // to keep.
          if (item.m_set)
            item.m_set(action.m_value.data(), item.m_client);
          else if (item.m_var)
            std::memcpy(item.m_var, action.m_value.data(), size);
        }
        break;
      default:
        break;
    }
  }
}
