#include "platform/dialog/Dialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "platform/tweak/TweakInternal.h"

namespace Platform::Dialog
{
  namespace
  {
    namespace fs = std::filesystem;

    struct DialogState
    {
      bool m_open = false;
      bool m_justOpened = false;
      // The name field shows a picked entry only after it lets go of its own copy.
      bool m_refocus = false;
      FileRequest m_request;
      Chosen m_chosen;
      std::string m_directory;
      std::vector<std::string> m_entries;
      int m_selected = -1;
      std::string m_name;
      std::string m_error;
      float m_rect[4] = {0, 0, 0, 0};
    };

    DialogState &Dlg()
    {
      static DialogState s_dialog;
      return s_dialog;
    }

    std::string Slashes(std::string path)
    {
      std::replace(path.begin(), path.end(), '\\', '/');
      while (path.size() > 1 && path.back() == '/')
        path.pop_back();
      return path.empty() ? "." : path;
    }

    bool Matches(const std::string &name, const std::string &pattern)
    {
      if (pattern.empty() || pattern == "*" || pattern == "*.*")
        return true;
      if (pattern.size() > 1 && pattern[0] == '*')
      {
        std::string suffix = pattern.substr(1);
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
      }
      return name == pattern;
    }

    std::string Extension(const std::string &pattern)
    {
      if (pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' && pattern.find('*', 1) == std::string::npos)
        return pattern.substr(1);
      return "";
    }

    void ReadDirectory()
    {
      DialogState &d = Dlg();
      d.m_entries.clear();
      d.m_selected = -1;
      std::vector<std::string> folders, files;
      std::error_code error;
      for (fs::directory_iterator it(d.m_directory, error), end; !error && it != end; it.increment(error))
      {
        std::string name = it->path().filename().string();
        if (it->is_directory(error))
          folders.push_back(name + "/");
        else if (Matches(name, d.m_request.m_pattern))
          files.push_back(name);
      }
      std::sort(folders.begin(), folders.end());
      std::sort(files.begin(), files.end());
      if (d.m_directory != "." && !d.m_directory.empty())
        d.m_entries.push_back("../");
      d.m_entries.insert(d.m_entries.end(), folders.begin(), folders.end());
      d.m_entries.insert(d.m_entries.end(), files.begin(), files.end());
    }

    void Enter(const std::string &folder)
    {
      DialogState &d = Dlg();
      if (folder == "../")
      {
        fs::path parent = fs::path(d.m_directory).parent_path();
        d.m_directory = parent.empty() ? "." : parent.generic_string();
      }
      else
        d.m_directory = d.m_directory == "." ? folder.substr(0, folder.size() - 1)
                                              : d.m_directory + "/" + folder.substr(0, folder.size() - 1);
      d.m_name.clear();
      // A refusal shown was of a name in the folder left; the field is empty.
      d.m_error.clear();
      // The name field takes the keyboard again, so a name typed after a
      // folder's is written in the folder just entered.
      d.m_refocus = true;
      ReadDirectory();
    }

    void Close()
    {
      DialogState &d = Dlg();
      d.m_open = false;
      d.m_chosen = nullptr;
      ImGui::CloseCurrentPopup();
    }

    std::string Trimmed(std::string name)
    {
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.erase(name.begin());
      return name;
    }

    // What taking the name in the dialog's folder would do, judged without
    // doing it: nothing (no name), walk into the folder of that name, or
    // take the path unless a refusal says why not.
    struct Judgement
    {
      enum Kind
      {
        None,
        Folder,
        Path
      } m_kind = None;
      std::string m_path;
      std::string m_refusal;
    };

    Judgement Judge(const std::string &typed)
    {
      DialogState &d = Dlg();
      Judgement judged;
      const std::string name = Trimmed(typed);
      if (name.empty())
        return judged;
      std::string path = d.m_directory == "." ? name : d.m_directory + "/" + name;
      std::error_code error;
      if (fs::is_directory(path, error))
      {
        judged.m_kind = Judgement::Folder;
        judged.m_path = name + "/";
        return judged;
      }
      judged.m_kind = Judgement::Path;
      std::string extension = Extension(d.m_request.m_pattern);
      if (!extension.empty() && fs::path(path).extension().string() != extension && !fs::exists(path, error))
        path += extension;
      judged.m_path = path;
      fs::path parent = fs::path(path).parent_path();
      if (d.m_request.m_fileMustExist && !fs::is_regular_file(path, error))
        judged.m_refusal = "The file \"" + path + "\" does not exist.";
      else if (d.m_request.m_pathMustExist && !parent.empty() && !fs::is_directory(parent, error))
        judged.m_refusal = "The folder \"" + parent.generic_string() + "\" does not exist.";
      else if (d.m_request.m_refusal)
        judged.m_refusal = d.m_request.m_refusal(path);
      return judged;
    }

    // While a refusal is shown, the name is judged again as it is edited:
    // the red line goes once the name would be taken (or names a folder to
    // walk into, or is gone), and says why while it would still be refused.
    void JudgeAgain()
    {
      DialogState &d = Dlg();
      if (d.m_error.empty())
        return;
      Judgement judged = Judge(d.m_name);
      d.m_error = judged.m_kind == Judgement::Path ? judged.m_refusal : std::string();
    }

    // Takes the typed name (or the selected entry): checks the request's
    // must-exist rules and hands the path on after the widget pass.
    void Accept()
    {
      DialogState &d = Dlg();
      Judgement judged = Judge(d.m_name);
      if (judged.m_kind == Judgement::None)
      {
        if (d.m_selected >= 0 && d.m_selected < static_cast<int>(d.m_entries.size()) &&
            d.m_entries[d.m_selected].back() == '/')
          Enter(d.m_entries[d.m_selected]);
        else
          // Enter in the field lets go of the keyboard; the field takes it back.
          d.m_refocus = true;
        return;
      }
      if (judged.m_kind == Judgement::Folder)
      {
        Enter(judged.m_path);
        return;
      }
      if (!judged.m_refusal.empty())
      {
        d.m_error = std::move(judged.m_refusal);
        // Enter in the field (or a click on Save) let go of the keyboard:
        // the field takes it back, so the name is mended by typing at once.
        d.m_refocus = true;
        return;
      }
      Chosen chosen = d.m_chosen;
      const std::string path = judged.m_path;
      Close();
      if (chosen)
        Tweak::GetState().m_deferred.push_back([chosen, path]() { chosen(path); });
    }

    void Select(int index)
    {
      DialogState &d = Dlg();
      if (index < 0 || index >= static_cast<int>(d.m_entries.size()))
        return;
      d.m_selected = index;
      if (d.m_entries[index].back() != '/')
      {
        d.m_name = d.m_entries[index];
        d.m_refocus = true;
        JudgeAgain();
      }
    }
  }

  bool Open(const FileRequest &request, Chosen chosen)
  {
    DialogState &d = Dlg();
    if (d.m_open || !Tweak::IsStarted())
      return false;
    d.m_open = true;
    d.m_justOpened = true;
    d.m_request = request;
    d.m_chosen = std::move(chosen);
    d.m_directory = Slashes(request.m_initialDirectory);
    std::error_code error;
    if (!fs::is_directory(d.m_directory, error))
      d.m_directory.assign(1, '.');
    d.m_name.clear();
    d.m_error.clear();
    ReadDirectory();
    return true;
  }

  bool IsOpen() { return Dlg().m_open; }

  void Cancel()
  {
    Dlg().m_open = false;
    Dlg().m_chosen = nullptr;
  }

  std::string CurrentDirectory() { return Dlg().m_directory; }
  std::vector<std::string> Entries() { return Dlg().m_entries; }
  std::string CurrentName() { return Dlg().m_name; }
  std::string LastError() { return Dlg().m_error; }

  bool ConsumesInput() { return Dlg().m_open; }

  bool ContainsPoint(float x, float y)
  {
    const float *r = Dlg().m_rect;
    return Dlg().m_open && x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
  }

  void DrawInFrame()
  {
    DialogState &d = Dlg();
    if (!d.m_open)
      return;
    const char *id = "###QuorvikFileDialog";
    if (!ImGui::IsPopupOpen(id))
      ImGui::OpenPopup(id);
    ImGuiIO &io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(620.0f, 440.0f), ImGuiCond_Always);
    std::string title = (d.m_request.m_title.empty() ? (d.m_request.m_save ? "Save" : "Open") : d.m_request.m_title) +
                        std::string(id);
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize))
      return;
    ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    d.m_rect[0] = pos.x;
    d.m_rect[1] = pos.y;
    d.m_rect[2] = pos.x + size.x;
    d.m_rect[3] = pos.y + size.y;

    ImGui::Text("Folder: %s", d.m_directory.c_str());
    ImGui::TextDisabled("%s (%s)", d.m_request.m_filterName.c_str(), d.m_request.m_pattern.c_str());
    int activate = -1;
    if (ImGui::BeginChild("entries", ImVec2(0.0f, -90.0f), true))
    {
      for (int i = 0; i < static_cast<int>(d.m_entries.size()); ++i)
      {
        if (ImGui::Selectable(d.m_entries[i].c_str(), d.m_selected == i, ImGuiSelectableFlags_AllowDoubleClick))
        {
          Select(i);
          if (ImGui::IsMouseDoubleClicked(0))
            activate = i;
        }
      }
    }
    ImGui::EndChild();

    bool accept = false;
    ImGui::TextUnformatted("File name:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (d.m_refocus)
    {
      ImGui::ClearActiveID();
      d.m_refocus = false;
      d.m_justOpened = true;
    }
    if (d.m_justOpened)
    {
      ImGui::SetKeyboardFocusHere();
      d.m_justOpened = false;
    }
    const std::string typed = d.m_name;
    if (ImGui::InputText("##name", &d.m_name, ImGuiInputTextFlags_EnterReturnsTrue))
      accept = true;
    // Enter takes the name also while the field is not being edited (after walking the list).
    else if (!ImGui::IsItemActive() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
      accept = true;
    if (d.m_name != typed)
      JudgeAgain();
    if (ImGui::Button(d.m_request.m_save ? "Save" : "Open", ImVec2(120.0f, 0.0f)))
      accept = true;
    ImGui::SameLine();
    bool cancel = ImGui::Button("Cancel", ImVec2(120.0f, 0.0f));
    if (!d.m_error.empty())
      ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.3f, 1.0f), "%s", d.m_error.c_str());

    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
      cancel = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow)))
      Select(std::min(d.m_selected + 1, static_cast<int>(d.m_entries.size()) - 1));
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow)))
      Select(std::max(d.m_selected - 1, 0));

    if (cancel)
      Close();
    else if (activate >= 0)
    {
      if (d.m_entries[activate].back() == '/')
        Enter(d.m_entries[activate]);
      else
        Accept();
    }
    else if (accept)
      Accept();
    ImGui::EndPopup();
  }
}
