#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace Framework
{
  // The stored files the factory reads and writes, each kind in its folder
  // under its extension; then the files the renderer and the audio system
  // read, named with their extension, in a folder of their own that the name
  // may go down from but never up out of.
  enum class ContentKind
  {
    Level,
    Space,
    Archetype,
    Snapshot,
    Texture,
    Atlas,
    Font,
    Sound,
    Bank,
    AudioList,
  };

  // The folders of the files named with their extension. The audio system's
  // folder may be given it (a test's); its files keep their place under it.
  extern const char *const CONTENT_FOLDER;
  extern const char *const FONT_FOLDER;
  extern const char *const AUDIO_FOLDER;
  extern const char *const BANK_FOLDER;

  // The longest name a texture, atlas, font, sound, bank or audio list may
  // take, folders included; no content name comes near it.
  constexpr std::size_t CONTENT_FILE_NAME_LIMIT = 1024;

  // The longest name a content file may take. A save writes "<name>.space.tmp"
  // beside the file and first backs the file up as
  // "<name>.space.<month>_<day>_<hour>_<minute>_<second>.backup", itself
  // written through "<that>.tmp"; the longest of these, with every number of
  // two digits, must stay within the 255 bytes of a file name, or a space
  // that exists could never be saved again.
  constexpr std::size_t CONTENT_NAME_LIMIT =
    255 - (sizeof(".space") - 1) - (sizeof(".11_31_23_59_59.backup") - 1) - (sizeof(".tmp") - 1);

  // Whether the name stays one file, named as asked, in its content folder:
  // not empty, not "." or ".." as a whole (dots inside a name, "Boss..v2",
  // are a plain file's), no folder separator ('/', '\\') nor drive (':'), no
  // control byte (NUL, line breaks, ESC, DEL...), no blank at its end (a
  // level's line reader drops those), at most CONTENT_NAME_LIMIT bytes.
  // Every name of a level, space, archetype or snapshot file is judged here.
  bool IsContentName(const std::string &name);

  // Why the name is refused, in the one wording every refusal uses: "the name
  // "x" can't be used as a file name: <the rule it breaks>" (the first rule it
  // breaks, read from its start); empty for a name that is accepted. Callers
  // put what does not happen in front of it.
  std::string ContentNameRefusal(const std::string &name);

  // Whether the name of a texture, atlas, font, sound, bank or audio list
  // stays in its folder. It may go down through folders below its own, with
  // '/' or '\\', and each of its parts is judged by the rule a stored file's
  // name is (not empty, not "." or "..", no drive, no control byte); the
  // whole is relative (no leading '/' or '\\') and at most
  // CONTENT_FILE_NAME_LIMIT bytes, and may end in a blank. The name is judged
  // alone, before anything is opened, so its refusal says nothing of what
  // exists outside the folder.
  bool IsContentFileName(const std::string &name);

  // Why such a name is refused: "the name "x" can't be used as a content
  // file name: <the rule it breaks>"; empty for a name that is accepted.
  std::string ContentFileNameRefusal(const std::string &name);

  // The file of that kind and name under content/ (or cache/ for snapshots),
  // or empty when the name is refused; a texture, atlas, font, sound, bank or
  // audio list is judged by IsContentFileName, the others by IsContentName.
  // The refusal is logged after `what` ("<what>: the name ... can't be used
  // as a file name ..."), or put in `refusal` for a caller that logs it under
  // a count of its own.
  std::string ContentPath(ContentKind kind, const std::string &name, const char *what,
                          std::string *refusal = nullptr);

  // Where a copy of the file at `path` goes before it is replaced, stamped
  // with the time: "backup/" + path + ".<month>_<day>_<hour>_<minute>_<second>.backup".
  std::string BackupPathOf(const std::string &path, const std::tm &time);
}
