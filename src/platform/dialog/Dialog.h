#pragma once

#include <functional>
#include <string>
#include <vector>

// The open and save file dialogs: a modal picker of our own, drawn by the
// tweak module's frame, usable with the mouse (click to pick, double-click to
// open a folder or take a file) and the keyboard (type a name, Up/Down to walk
// the list, Enter to take, Escape to cancel). While it is open it takes every
// click and key.
namespace Platform::Dialog
{
  struct FileRequest
  {
    bool m_save = false;
    std::string m_title;
    std::string m_filterName;        // e.g. "Vantor Levels"
    std::string m_pattern = "*";     // e.g. "*.level"
    std::string m_initialDirectory;  // relative to the working folder, '/' or '\' separated
    bool m_fileMustExist = false;
    bool m_pathMustExist = false;
    // Asked with the path about to be taken: a non-empty answer is shown as
    // the dialog's error and the dialog stays open, so a name the caller
    // could not use is typed again here instead of failing after it closes.
    std::function<std::string(const std::string &path)> m_refusal;
  };

  // Called with the chosen path after the frame's widget pass; never called
  // when the dialog is cancelled.
  using Chosen = std::function<void(const std::string &path)>;

  // False when a dialog is open already or the tweak module is not started.
  bool Open(const FileRequest &request, Chosen chosen);
  bool IsOpen();
  void Cancel();

  // What the open dialog shows: its folder and entries (folders end in '/').
  std::string CurrentDirectory();
  std::vector<std::string> Entries();
  std::string CurrentName();
  std::string LastError();
}
