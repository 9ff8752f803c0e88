/*
 * Turns queued window input into ImGui frames that show the bars and their items, and carries the
 * user's changes back to the program. HandleEvent queues events and tells the caller whether the
 * bars or a dialog claim them; Draw feeds the queue to ImGui, lays out bars and dialog, then runs
 * the actions which the widgets left in the shared State. Overlay later paints the finished layout
 * when the window is presented. Init must come first, since HandleEvent and Draw do nothing until
 * it has run, and Terminate undoes it.
 */
#include "platform/tweak/TweakInternal.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "platform/dialog/Dialog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/window/Window.h"

namespace Platform::Tweak
{
  namespace
  {
    // Key codes in the numbering that events carry in m_key. They double as indices into
    // io.KeysDown, where ApplyEvents stores key states and Init's KeyMap looks them up, so they
    // must stay below 512.
    constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
                  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E;

    // Window events waiting for the next frame. ImGui reads button and key
    // states once per frame, so a press and its release arriving together are
    // spread over two frames instead of being lost.
    std::deque<Event> s_events;
    // Set by Draw and cleared by Overlay, so one layout is painted at most once, and a present
    // that comes before the first Draw paints nothing.
    bool s_frameReady = false;
    // A text field was being edited when the last frame ended: keys and text are its.
    bool s_editingText = false;

    // The variable being typed into. Its widget edits this copy, not the live
    // value, so a setter that changes what it is given (a direction it
    // normalises) never rewrites the text under the designer's fingers; the
    // copy is applied once, when the field is left (Enter, a click
    // elsewhere), and not at all when it is left with Escape. Dragging and
    // clicking apply as they go.
    struct Typing
    {
      bool m_live = false;
      // Drawn in this frame's pass; a field that is not (its group closed,
      // its bar folded or rebuilt) has been left.
      bool m_seen = false;
      bool m_edited = false;
      std::uint64_t m_barId = 0;
      // The bar's item generation when typing began. After a rebuild the same index may mean
      // another item, and the mismatch keeps the typed text from reaching it.
      std::uint64_t m_generation = 0;
      std::size_t m_item = 0;
      // Raw bytes of the value, read according to the item's type. The largest widget here edits
      // four floats, which fill the 16 bytes exactly.
      alignas(16) unsigned char m_value[16] = {};
      std::string m_text;
    };
    Typing s_typing;

    // The cost of the picture being made, and of the last one presented.
    FrameCost s_cost;
    // Written when a picture is presented, so figures read between Draw and the next present still
    // describe the previous picture.
    FrameCost s_lastCost;

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // A button held down or a slider dragged also has an active id. The text state must belong to
    // that same id before the keyboard counts as taken.
    bool TypingText()
    {
      ImGuiContext *context = ImGui::GetCurrentContext();
      return context && context->ActiveId != 0 && context->InputTextState.ID == context->ActiveId;
    }

    // Runs at present time, after Draw has built the layout. Whether or not there was anything to
    // paint, it closes the cost record: the running sums move to s_lastCost and a new record
    // starts, so several Draw calls before one present add up in one record.
    void Overlay(int width, int height)
    {
      const auto start = std::chrono::steady_clock::now();
      if (s_frameReady && GetState().m_renderer)
      {
        ImDrawData *data = ImGui::GetDrawData();
        if (data && data->Valid)
        {
          // The layout was made for the size in State, while the window may have another size by
          // now. RenderBars derives its viewport and projection from this field, so it gets the
          // size being presented.
          data->DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
          RenderBars(data, width, height, s_cost);
          ++s_cost.m_draws;
        }
        s_frameReady = false;
      }
      s_cost.m_drawSeconds += SecondsSince(start);
      s_lastCost = s_cost;
      s_cost = FrameCost();
    }

    // Feeds events in arrival order until one would change a button or key a second time in this
    // frame. Returning there skips the pop, so that event stays at the front and opens the next
    // frame. For a press and release queued together, the first call applies the press and the
    // second the release; whatever is queued behind the release waits too, which keeps the order.
    void ApplyEvents()
    {
      ImGuiIO &io = ImGui::GetIO();
      std::set<int> changedButtons, changedKeys;
      while (!s_events.empty())
      {
        const Event &event = s_events.front();
        switch (event.m_kind)
        {
          case EventKind::MouseMove:
            io.MousePos = ImVec2(static_cast<float>(event.m_x), static_cast<float>(event.m_y));
            break;
          case EventKind::MouseDown:
          case EventKind::MouseUp:
            // An index outside ImGui's five mouse buttons would write past MouseDown. The break
            // leaves the switch only, so the event is still popped and dropped.
            if (event.m_button < 0 || event.m_button >= 5)
              break;
            if (changedButtons.count(event.m_button))
              return;
            changedButtons.insert(event.m_button);
            // A button event brings its own position, so a click lands where it happened even if
            // no move event came before it.
            io.MousePos = ImVec2(static_cast<float>(event.m_x), static_cast<float>(event.m_y));
            io.MouseDown[event.m_button] = event.m_kind == EventKind::MouseDown;
            break;
          case EventKind::MouseWheel:
            // Added up, because several wheel steps can arrive within one frame; ImGui clears the
            // sum when the frame ends.
            io.MouseWheel += static_cast<float>(event.m_wheel);
            break;
          case EventKind::KeyDown:
          case EventKind::KeyUp:
          {
            if (event.m_key <= 0 || event.m_key >= 512)
              break;
            bool down = event.m_kind == EventKind::KeyDown;
            // An auto-repeated press does not change a key that is already down, so it need not
            // wait for another frame. Without this exception a held key could pile up events
            // faster than frames consume them.
            if (changedKeys.count(event.m_key) && !(down && event.m_repeat))
              return;
            changedKeys.insert(event.m_key);
            io.KeysDown[event.m_key] = down;
            if (event.m_key == VK_CONTROL)
              io.KeyCtrl = down;
            if (event.m_key == VK_SHIFT)
              io.KeyShift = down;
            break;
          }
          case EventKind::Text:
            io.AddInputCharactersUTF8(event.m_text);
            break;
          default:
            break;
        }
        s_events.pop_front();
      }
    }

    // Tests against the rectangles DrawBar recorded in the last pass, so a bar that was never
    // drawn has an empty rectangle and cannot be hit. The left and top edges count as inside, the
    // right and bottom edges do not.
    bool InsideBar(float x, float y, Bar **hit)
    {
      // The frontmost bar under the point, by ImGui's display order.
      Bar *best = nullptr;
      int bestOrder = -1;
      ImGuiContext *context = ImGui::GetCurrentContext();
      for (auto &bar : GetState().m_bars)
      {
        const float *r = bar->m_windowRect;
        if (!(x >= r[0] && x < r[2] && y >= r[1] && y < r[3]))
          continue;
        int order = 0;
        if (context)
        {
          // Must be built exactly as in DrawBar, or ImGui will not find the window. ImGui hashes
          // from the ### on, so the bar's name identifies it and the label may change freely.
          std::string title = bar->m_label + "###" + bar->m_name;
          if (ImGuiWindow *window = ImGui::FindWindowByName(title.c_str()))
            for (int i = 0; i < context->Windows.Size; ++i)
              if (context->Windows[i] == window)
                order = i;
        }
        // ImGui keeps its windows sorted back to front, so the higher index lies in front: of two
        // overlapping bars at 3 and 7, the one at 7 is hit. On a tie the later bar in the list
        // wins.
        if (order >= bestOrder)
        {
          bestOrder = order;
          best = bar.get();
        }
      }
      if (hit)
        *hit = best;
      return best != nullptr;
    }

    // "CTRL+s" and friends: the virtual key of the letter and whether Ctrl is asked for.
    bool MatchesKey(const std::string &key, int virtualKey, bool ctrl)
    {
      if (key.empty())
        return false;
      std::string lower;
      for (char c : key)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bool wantsCtrl = lower.rfind("ctrl+", 0) == 0;
      std::string rest = wantsCtrl ? lower.substr(5) : lower;
      // Just one character may remain after the prefix, so a name such as "F1" matches nothing.
      // For "CTRL+s" the rest is "s", whose capital has code 83, the key code of S.
      if (rest.size() != 1 || wantsCtrl != ctrl)
        return false;
      return std::toupper(static_cast<unsigned char>(rest[0])) == virtualKey;
    }

    // A shortcut serves the focused bar; with no bar focused, only a key that
    // one bar alone holds is taken, so a key never acts on some other bar's object.
    bool RunShortcut(int virtualKey, bool ctrl)
    {
      State &state = GetState();
      // Finds the first button of a bar that holds the key and fills in the action's address. Two
      // buttons with the same key in one bar therefore count once, and the earlier one answers.
      auto findIn = [&](Bar *bar, Action &action) {
        for (std::size_t i = 0; i < bar->m_items.size(); ++i)
        {
          const Item &item = bar->m_items[i];
          if (item.m_kind == ItemInfo::Button && MatchesKey(item.m_key, virtualKey, ctrl))
          {
            action.m_barId = bar->m_id;
            action.m_generation = bar->m_itemGeneration;
            action.m_item = i;
            return true;
          }
        }
        return false;
      };
      Action action;
      if (Bar *focused = BarById(state.m_focused))
      {
        // No search in other bars follows: a focused bar that lacks the key leaves it to the
        // caller.
        if (!findIn(focused, action))
          return false;
        Execute(action);
        return true;
      }
      int found = 0;
      Action only;
      for (auto &bar : state.m_bars)
      {
        Action candidate;
        if (findIn(bar.get(), candidate))
        {
          ++found;
          only = candidate;
        }
      }
      // Zero means nobody holds the key; two or more bars make it ambiguous. In both cases nothing
      // runs and the key is reported as unused.
      if (found != 1)
        return false;
      Execute(only);
      return true;
    }
  }

  // Creates the ImGui context, then tries the renderer, which needs that context for its font
  // atlas. A renderer that fails to start does not make Init fail: the bars still lay out and
  // react, but no overlay is installed. A second call changes nothing and returns true.
  bool Init(bool withRenderer)
  {
    State &state = GetState();
    if (state.m_started)
      return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    // With no file names ImGui neither loads nor saves window settings and writes no log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.KeyMap[ImGuiKey_Tab] = VK_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = VK_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = VK_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = VK_UP;
    io.KeyMap[ImGuiKey_DownArrow] = VK_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = VK_PRIOR;
    io.KeyMap[ImGuiKey_PageDown] = VK_NEXT;
    io.KeyMap[ImGuiKey_Home] = VK_HOME;
    io.KeyMap[ImGuiKey_End] = VK_END;
    io.KeyMap[ImGuiKey_Insert] = VK_INSERT;
    io.KeyMap[ImGuiKey_Delete] = VK_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = VK_BACK;
    io.KeyMap[ImGuiKey_Space] = VK_SPACE;
    io.KeyMap[ImGuiKey_Enter] = VK_RETURN;
    io.KeyMap[ImGuiKey_Escape] = VK_ESCAPE;
    // Both Enter keys map to one code, because the events' numbering has a single code for them.
    io.KeyMap[ImGuiKey_KeyPadEnter] = VK_RETURN;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 4.0f;
    ImGui::GetStyle().Alpha = 0.96f;
    state.m_renderer = withRenderer && StartRenderer();
    if (!state.m_renderer)
    {
      // Without a renderer the fonts are still needed to lay out the widgets.
      unsigned char *pixels = nullptr;
      int width = 0, height = 0;
      io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }
    else
      SetPresentOverlay(&Overlay);
    state.m_started = true;
    state.m_frames = 0;
    return true;
  }

  // Order matters: the overlay goes first so that no present can reach a stopped renderer, and the
  // renderer stops while the ImGui context still exists, because it clears its entries there.
  // Pending events, actions and half-typed text are dropped without being applied.
  void Terminate()
  {
    State &state = GetState();
    if (!state.m_started)
      return;
    if (state.m_renderer)
    {
      SetPresentOverlay(nullptr);
      StopRenderer();
    }
    Dialog::Cancel();
    ImGui::DestroyContext();
    state.m_bars.clear();
    state.m_actions.clear();
    state.m_deferred.clear();
    state.m_focused = 0;
    state.m_started = false;
    state.m_renderer = false;
    state.m_ctrl = state.m_shift = false;
    s_events.clear();
    s_frameReady = false;
    s_editingText = false;
    s_typing = Typing();
    s_cost = s_lastCost = FrameCost();
  }

  // Queues the event whatever the answer, since ImGui needs to see releases and moves outside the
  // bars as well. True tells the caller that the event belongs to a bar, a text field or a dialog.
  bool HandleEvent(const Event &event)
  {
    State &state = GetState();
    if (!state.m_started)
      return false;
    s_events.push_back(event);
    ImGuiIO &io = ImGui::GetIO();
    bool modal = Dialog::ConsumesInput();
    switch (event.m_kind)
    {
      case EventKind::MouseDown:
      {
        float x = static_cast<float>(event.m_x), y = static_cast<float>(event.m_y);
        // A modal dialog swallows the press before the focus is touched, so the focused bar is
        // still the same when the dialog closes.
        if (modal)
          return true;
        Bar *hit = nullptr;
        bool inside = InsideBar(x, y, &hit);
        // Focus changes at once, not at the next Draw, so a shortcut pressed right after the click
        // already goes to the new bar. A click outside the bars clears it.
        state.m_focused = hit ? hit->m_id : 0;
        return inside;
      }
      case EventKind::MouseWheel:
        // The wheel is judged at the pointer position ImGui last received; moves still waiting in
        // the queue do not count yet.
        return modal || InsideBar(io.MousePos.x, io.MousePos.y, nullptr);
      case EventKind::KeyDown:
      {
        // Modifiers are tracked before the early return below, so their state stays right while a
        // dialog or text field takes the keys.
        if (event.m_key == VK_CONTROL)
          state.m_ctrl = true;
        if (event.m_key == VK_SHIFT)
          state.m_shift = true;
        if (modal || s_editingText)
          return true;
        // The shortcut runs immediately, outside the widget pass, so its callback may rebuild
        // bars. Repeats are ignored, so holding the keys down triggers it once.
        if (state.m_ctrl && !event.m_repeat && event.m_key != VK_CONTROL && RunShortcut(event.m_key, true))
          return true;
        return false;
      }
      case EventKind::KeyUp:
        if (event.m_key == VK_CONTROL)
          state.m_ctrl = false;
        if (event.m_key == VK_SHIFT)
          state.m_shift = false;
        return false;
      case EventKind::Text:
        return modal || s_editingText;
      default:
        return false;
    }
  }

  FrameCost LastFrameCost() { return s_lastCost; }

  // One full pass: input, layout, then consequences. Widgets just queue what the user did, because
  // a callback that deleted a bar during DrawBars would invalidate the list being walked. The
  // triangles remain in ImGui until Overlay paints them.
  void Draw()
  {
    State &state = GetState();
    if (!state.m_started)
      return;
    const auto start = std::chrono::steady_clock::now();
    ApplyEvents();
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(state.m_width), static_cast<float>(state.m_height));
    // A fixed step, so ImGui's timers count calls and not real time: half a second is 30 calls
    // however fast they come. This makes a given series of events behave the same on each run.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    DrawBars();
    Dialog::DrawInFrame();
    ImGui::Render();
    ImGuiContext *context = ImGui::GetCurrentContext();
    // ImGui keeps the id of the last text field after it is left. Forgetting
    // it keeps "the active widget owns the text state" meaning "text is being
    // typed", also for a drag that was typed into once and is dragged now.
    if (context->InputTextState.ID != context->ActiveId)
      context->InputTextState.ID = 0;
    s_editingText = TypingText();
    s_frameReady = true;
    ++state.m_frames;

    // The widget pass is over: now the triggered callbacks may rebuild or delete bars.
    std::vector<Action> actions;
    // Swapped out before running, so an action queued by a callback waits for the next Draw and
    // cannot grow the vector being looped over.
    actions.swap(state.m_actions);
    for (const Action &action : actions)
      Execute(action);
    std::vector<std::function<void()>> deferred;
    // Taken after the actions have run, so work that an action defers is still done in this Draw,
    // while work deferred by these functions waits for the next one.
    deferred.swap(state.m_deferred);
    for (auto &fn : deferred)
      fn();
    s_cost.m_buildSeconds += SecondsSince(start);
    ++s_cost.m_builds;
  }

  namespace
  {
    // Stamps the action with the item's address: bar id, generation and index. A pointer could
    // dangle by the time the action runs, since an earlier action may have removed the bar.
    void Queue(Bar &bar, std::size_t index, Action action)
    {
      action.m_barId = bar.m_id;
      action.m_generation = bar.m_itemGeneration;
      action.m_item = index;
      GetState().m_actions.push_back(std::move(action));
    }

    // Reads the rectangle of the last widget submitted, so call it before anything else is drawn,
    // a tooltip included.
    void StoreRect(Item &item)
    {
      ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
      item.m_rect[0] = min.x;
      item.m_rect[1] = min.y;
      item.m_rect[2] = max.x;
      item.m_rect[3] = max.y;
    }

    bool IsTyping(const Bar &bar, std::size_t index)
    {
      return s_typing.m_live && s_typing.m_barId == bar.m_id && s_typing.m_generation == bar.m_itemGeneration &&
             s_typing.m_item == index;
    }

    // Applies what was typed, once; Escape takes it back.
    void EndTyping(bool pressedEscape)
    {
      // A field entered and left without a change queues nothing, so the setter is not called with
      // a value the user merely looked at.
      if (s_typing.m_edited && !pressedEscape)
      {
        Action action;
        action.m_barId = s_typing.m_barId;
        action.m_generation = s_typing.m_generation;
        action.m_item = s_typing.m_item;
        Bar *bar = BarById(s_typing.m_barId);
        // The bar may have gone or been rebuilt since typing began; the text is then dropped,
        // because its type and length can no longer be known from the item.
        if (bar && bar->m_itemGeneration == s_typing.m_generation && s_typing.m_item < bar->m_items.size())
        {
          const Item &item = bar->m_items[s_typing.m_item];
          if (item.m_type == TYPE_STDSTRING)
            action.m_text = s_typing.m_text;
          else
            action.m_value.assign(s_typing.m_value, s_typing.m_value + ValueSize(item.m_type));
          GetState().m_actions.push_back(std::move(action));
        }
      }
      // Also clears m_live, so the check at the end of DrawBars does not apply the same text
      // again.
      s_typing = Typing();
    }

    // True just in the frame of the press, since repeats are turned off; a field left later with
    // the key still held is not taken for cancelled.
    bool PressedEscape() { return ImGui::IsKeyPressed(VK_ESCAPE, false); }

    void KeepTyped(const void *value, std::size_t size, const std::string *text, bool changed)
    {
      // Sticky: widgets report a change for a single frame, while the typing lasts over many. One
      // change anywhere in it is enough for EndTyping to apply the copy.
      s_typing.m_edited = s_typing.m_edited || changed;
      if (value && size <= sizeof(s_typing.m_value))
        std::memcpy(s_typing.m_value, value, size);
      if (text)
        s_typing.m_text = *text;
    }

    // After the variable's widget: while its text is typed the widget's value
    // goes to the typing copy only; when the typing ends it is applied.
    // Whether a change made without typing (a drag, a click) is to be
    // applied now.
    bool FollowTyping(Bar &bar, std::size_t index, const void *value, std::size_t size, const std::string *text,
                      bool changed)
    {
      // Three cases follow. A widget being typed into stores its value and reports no change; one
      // that was never typed into passes its change through; one whose typing has just stopped
      // hands over to EndTyping and reports no change, so the value is not queued twice.
      bool mine = IsTyping(bar, index);
      if (ImGui::IsItemActive() && TypingText())
      {
        if (!mine)
        {
          s_typing = Typing();
          s_typing.m_live = true;
          s_typing.m_barId = bar.m_id;
          s_typing.m_generation = bar.m_itemGeneration;
          s_typing.m_item = index;
        }
        s_typing.m_seen = true;
        KeepTyped(value, size, text, changed);
        return false;
      }
      if (!mine)
        return changed;
      // Left in this frame; the click that left it may have changed the value too (an int's step button).
      KeepTyped(value, size, text, changed);
      EndTyping(PressedEscape());
      return false;
    }

    // Draws label and editor on one line. The value shown comes from the typing copy if this field
    // is being typed into, otherwise from the getter, otherwise from the variable; with none of
    // them it is empty or zero.
    void DrawVariable(Bar &bar, std::size_t index)
    {
      Item &item = bar.m_items[index];
      const bool typing = IsTyping(bar, index);
      const std::string &label = item.m_label.empty() ? item.m_name : item.m_label;
      float width = ImGui::GetContentRegionAvail().x;
      // The value column takes 40 percent of the width unless the bar sets its own, and at most 70
      // percent. With 200 pixels free it is 80 wide and starts at 120; a label reaching to 150
      // moves the start to 150. A requested 180 is cut to 140.
      float values = bar.m_valuesWidth > 0 ? static_cast<float>(bar.m_valuesWidth) : width * 0.4f;
      values = std::min(values, width * 0.7f);
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(label.c_str());
      if (!item.m_help.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", item.m_help.c_str());
      // A label wider than its column pushes the value to its right rather
      // than being drawn under it.
      const float labelEnd = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
      ImGui::SameLine(std::max({width - values, 8.0f, labelEnd}));
      ImGui::SetNextItemWidth(-1.0f);
      Action action;
      bool changed = false;
      if (item.m_type == TYPE_STDSTRING)
      {
        std::string text;
        if (typing)
          text = s_typing.m_text;
        else if (item.m_get)
          item.m_get(&text, item.m_client);
        else if (item.m_var)
          text = *static_cast<std::string *>(item.m_var);
        changed = ImGui::InputText("##value", &text);
        changed = FollowTyping(bar, index, nullptr, 0, &text, changed);
        action.m_text = text;
      }
      else if (item.m_type == TYPE_CDSTRING)
      {
        // Shown as plain text with no editor, so it never queues an action. The item's pointer is
        // the text itself, and null shows as empty.
        const char *text = static_cast<const char *>(item.m_var);
        ImGui::TextUnformatted(text ? text : "");
      }
      else if (std::size_t size = ValueSize(item.m_type))
      {
        // Zeroed, so an item with neither getter nor variable shows zero and not leftover memory.
        // Aligned because the widgets read it as int or float.
        alignas(16) unsigned char value[16] = {};
        if (typing)
          std::memcpy(value, s_typing.m_value, size);
        else if (item.m_get)
          item.m_get(value, item.m_client);
        else if (item.m_var)
          std::memcpy(value, item.m_var, size);
        switch (item.m_type)
        {
          case TYPE_BOOLCPP:
            changed = ImGui::Checkbox("##value", reinterpret_cast<bool *>(value));
            break;
          case TYPE_INT32:
            changed = ImGui::InputInt("##value", reinterpret_cast<int *>(value));
            break;
          case TYPE_UINT32:
            changed = ImGui::InputScalar("##value", ImGuiDataType_U32, value);
            break;
          case TYPE_FLOAT:
            // The last argument is the change per pixel dragged: 20 pixels move the value by 2.
            changed = ImGui::DragFloat("##value", reinterpret_cast<float *>(value), 0.1f);
            break;
          case TYPE_COLOR4F:
            changed = ImGui::ColorEdit4("##value", reinterpret_cast<float *>(value));
            break;
          case TYPE_DIR3F:
            changed = ImGui::DragFloat3("##value", reinterpret_cast<float *>(value), 0.5f);
            break;
          default:
            break;
        }
        changed = FollowTyping(bar, index, value, size, nullptr, changed);
        if (changed)
          action.m_value.assign(value, value + size);
      }
      else
        ImGui::TextDisabled("-");
      StoreRect(item);
      if (changed)
        Queue(bar, index, std::move(action));
    }

    void DrawItem(Bar &bar, std::size_t index)
    {
      Item &item = bar.m_items[index];
      // The editors all use the hidden label "##value", so the item's name on the id stack is what
      // tells them apart.
      ImGui::PushID(item.m_name.c_str());
      const std::string &label = item.m_label.empty() ? item.m_name : item.m_label;
      switch (item.m_kind)
      {
        case ItemInfo::Button:
          if (ImGui::Button(label.c_str(), ImVec2(-1.0f, 0.0f)))
            Queue(bar, index, Action());
          StoreRect(item);
          if (!item.m_help.empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", item.m_help.c_str());
          break;
        case ItemInfo::Title:
          ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.4f, 1.0f), "%s", label.c_str());
          StoreRect(item);
          break;
        case ItemInfo::Separator:
          ImGui::Separator();
          StoreRect(item);
          break;
        case ItemInfo::Variable:
          DrawVariable(bar, index);
          break;
      }
      ImGui::PopID();
    }

    // A group shows where its first item (or child group) would be; items of
    // groups are drawn inside their group's node.
    struct Entry
    {
      bool m_isGroup = false;
      std::size_t m_item = 0;
      std::string m_group;
    };

    // Draws the children of one group in order and calls itself for the groups among them; the
    // empty key is the bar's top level. ImGui's tree indents, so nesting follows from the
    // recursion. The depth limit of 16 bounds the recursion.
    void DrawEntries(Bar &bar, const std::map<std::string, std::vector<Entry>> &tree, const std::string &key,
                     int depth)
    {
      auto found = tree.find(key);
      if (found == tree.end() || depth > 16)
        return;
      for (const Entry &entry : found->second)
      {
        if (!entry.m_isGroup)
        {
          DrawItem(bar, entry.m_item);
          continue;
        }
        // A group known just from an item's group name gets its record here, with the defaults:
        // top level, open.
        Group &group = bar.m_groups[entry.m_group];
        // A state set by the program is forced for one frame. After that ImGui keeps it and
        // m_opened copies what the user does; forcing it each frame would make the group
        // impossible to toggle.
        if (group.m_openChanged)
        {
          ImGui::SetNextItemOpen(group.m_opened, ImGuiCond_Always);
          group.m_openChanged = false;
        }
        std::string id = entry.m_group + "##group";
        bool open = ImGui::TreeNodeEx(id.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth);
        group.m_opened = open;
        if (open)
        {
          DrawEntries(bar, tree, entry.m_group, depth + 1);
          ImGui::TreePop();
        }
        else
        {
          // Items in a closed group have no place on screen.
          for (Item &item : bar.m_items)
            if (item.m_group == entry.m_group)
              std::fill(item.m_rect, item.m_rect + 4, 0.0f);
        }
      }
    }

    // Places the window, records where it ended up, sorts the items into a tree of groups and
    // draws that tree. The recorded rectangle is what InsideBar tests until the next pass.
    void DrawBar(Bar &bar)
    {
      // Always moves the window to the place the program has set; Once leaves it where the user
      // dragged it.
      ImGuiCond place = bar.m_placeChanged ? ImGuiCond_Always : ImGuiCond_Once;
      ImGui::SetNextWindowPos(ImVec2(static_cast<float>(bar.m_x), static_cast<float>(bar.m_y)), place);
      ImGui::SetNextWindowSize(ImVec2(static_cast<float>(bar.m_width), static_cast<float>(bar.m_height)), place);
      bar.m_placeChanged = false;
      // Counts the pushed colours so that exactly as many are popped; an unbalanced style stack
      // would tint the bars drawn afterwards.
      int colors = 0;
      if (bar.m_colorSet)
      {
        ImVec4 color(bar.m_color[0] / 255.0f, bar.m_color[1] / 255.0f, bar.m_color[2] / 255.0f, 1.0f);
        ImVec4 dim(color.x * 0.7f, color.y * 0.7f, color.z * 0.7f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_TitleBgActive, color);
        ImGui::PushStyleColor(ImGuiCol_TitleBg, dim);
        ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, dim);
        colors = 3;
      }
      ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings;
      if (!bar.m_iconifiable)
        flags |= ImGuiWindowFlags_NoCollapse;
      std::string title = bar.m_label + "###" + bar.m_name;
      bool open = ImGui::Begin(title.c_str(), nullptr, flags);
      ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
      bar.m_windowRect[0] = pos.x;
      bar.m_windowRect[1] = pos.y;
      bar.m_windowRect[2] = pos.x + size.x;
      bar.m_windowRect[3] = pos.y + size.y;
      // The user may move and resize bars; the record follows.
      bar.m_x = static_cast<int>(pos.x);
      bar.m_y = static_cast<int>(pos.y);
      // A folded window reports the height of its title bar. Storing that would lose the size to
      // unfold to, while m_windowRect above does take it, so clicks below a folded bar pass
      // through.
      if (!ImGui::IsWindowCollapsed())
      {
        bar.m_width = static_cast<int>(size.x);
        bar.m_height = static_cast<int>(size.y);
      }
      for (Item &item : bar.m_items)
        std::fill(item.m_rect, item.m_rect + 4, 0.0f);
      if (open)
      {
        // Children of each group in drawing order. Take item 0 with no group and item 1 in
        // "Light", whose parent is "Scene": the top level gets item 0 and Scene, Scene gets Light,
        // and Light gets item 1.
        std::map<std::string, std::vector<Entry>> tree;
        std::set<std::string> placed;
        std::function<void(const std::string &, int)> place = [&](const std::string &group, int depth) {
          if (group.empty() || placed.count(group) || depth > 16)
            return;
          // Marked before climbing to the parent, so two groups naming each other as parent end
          // the recursion instead of looping.
          placed.insert(group);
          std::string parent = bar.m_groups[group].m_parent;
          if (placed.count(parent) == 0 && !parent.empty())
            place(parent, depth + 1);
          Entry entry;
          entry.m_isGroup = true;
          entry.m_group = group;
          tree[parent].push_back(entry);
        };
        for (std::size_t i = 0; i < bar.m_items.size(); ++i)
        {
          const std::string &group = bar.m_items[i].m_group;
          place(group, 0);
          Entry entry;
          entry.m_item = i;
          tree[group].push_back(entry);
        }
        DrawEntries(bar, tree, "", 0);
      }
      // Needed even when Begin returned false, as for a folded bar; ImGui pairs the two calls
      // regardless.
      ImGui::End();
      if (colors)
        ImGui::PopStyleColor(colors);
    }
  }

  void DrawBars()
  {
    s_typing.m_seen = false;
    for (auto &bar : GetState().m_bars)
      DrawBar(*bar);
    // The typed field was not drawn in this pass, so FollowTyping had no chance to notice its end.
    // The action queued here still runs in the same Draw.
    if (s_typing.m_live && !s_typing.m_seen)
      EndTyping(PressedEscape());
  }
}
