#pragma once

#include <cstdarg>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/debug/RepeatReport.h"
#include "modules/meta/TypeInfo.h"
#include "modules/serializer/file/File.h"

namespace Framework
{
  class GameObject;
  class GameSpace;
  class GameComponent;

  // What the factory hands the space writer through the context.
  struct SaveOptions
  {
    bool m_fullObjects = true;
  };

  // The shared state of the text format: the brace depth and what the value
  // being written belongs to (the save options while a space is written, the
  // object's space while an object is written).
  class Serializer
  {
  public:
    int m_depth = 0;
    void *m_context = nullptr;

    static void Indent(File *file, int n);
    // Null when the block ends, the file ends or the name is not registered.
    const TypeInfo *ReadType(File *file, int level);
    // The same, but gives the raw word; false when the block or the file ends.
    bool ReadTypeName(File *file, int level, std::string &name);
    const Member *ReadMember(File *file, const TypeInfo *type, int level);
    // A member of `type` when the next word (after any "{") names one; the
    // word stays unread otherwise.
    const Member *ReadMemberIfNext(File *file, const TypeInfo *type);

    // The default object form, written under `name`.
    void WriteBlock(File *file, const char *name, const TypeInfo *type, const void *data);
    // The default member loop on a value whose type word was already read.
    void ReadMembers(File *file, const TypeInfo *type, void *data);
    // Skips the block that starts at the next "{" (nothing when the next word is not one).
    void SkipBlock(File *file);

    static void Serialize(File *file, Variable variable);
    static void Deserialize(File *file, Variable variable);

    // What a reader skips because it cannot be read as what it should be is
    // reported once per file read: one log line naming the file being read
    // (the innermost, when reading one file reads another) and the first
    // thing wrong in it. Nothing is reported outside a file read.
    void Malformed(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // What a file can repeat for every block it holds (a component that
    // cannot be made, a second one of a type) is logged in full the first
    // few times of each kind in one file read, naming the file; when the
    // read ends one line gives the count of the rest. Outside a file read
    // (a script asking, in a loop or every frame) the engine's count of
    // repeated lines holds them the same way.
    void Repeated(int level, const char *kind, const char *format, ...) __attribute__((format(printf, 4, 5)));
    // The same for a line that names one thing of many (a broken file, by
    // its path), so that each is named: in a file read a key's line is
    // written once, the first time the read comes to it, and not again in
    // that read; past s_keysPerRead keys a read's lines of them share their
    // kind's count. Outside a file read the engine's count keeps the lines
    // of each key apart.
    void RepeatedKeyed(int level, const char *kind, const std::string &key, const char *format, ...)
      __attribute__((format(printf, 5, 6)));
    static constexpr std::size_t s_keysPerRead = 64;
    // Counts one of the kind as Repeated does, for a caller that writes its
    // own line (an assert): true when it is to be written.
    bool TakeRepeated(int level, const char *kind);
    bool TakeRepeated(int level, const char *kind, const std::string &key);
    // Whether a file is being read, whose count holds what Repeated reports.
    bool Reading() const { return !m_reading.empty(); }

    // Marks a file read from construction to destruction.
    class ReadingFile
    {
    public:
      ReadingFile(const std::string &path, const char *kind);
      ~ReadingFile();
      ReadingFile(const ReadingFile &) = delete;
      ReadingFile &operator=(const ReadingFile &) = delete;
    };

  private:
    struct Repeats
    {
      int m_level = 0;
      RepeatReport m_report;
    };
    struct FileRead
    {
      std::string m_path;
      const char *m_kind;
      bool m_reported;
      std::map<std::string, Repeats> m_repeats;
      // The kinds and keys whose line this read has written.
      std::set<std::pair<std::string, std::string>> m_keysWritten;
    };
    void Write(int level, const char *format, va_list args);
    std::vector<FileRead> m_reading;
  };

  extern Serializer g_Serializer;

  // The default writer and reader become the fallback of every record.
  void InstallSerializerDefaults();

  // The hooks of the basic types.
  void SerializeInt(File *file, Variable variable);
  void DeserializeInt(File *file, Variable variable);
  void SerializeUnsigned(File *file, Variable variable);
  void DeserializeUnsigned(File *file, Variable variable);
  void SerializeFloat(File *file, Variable variable);
  void DeserializeFloat(File *file, Variable variable);
  void SerializeBool(File *file, Variable variable);
  void DeserializeBool(File *file, Variable variable);
  void SerializeString(File *file, Variable variable);
  void DeserializeString(File *file, Variable variable);
  void SerializeIntVector(File *file, Variable variable);
  void DeserializeIntVector(File *file, Variable variable);
  void SerializeHandle(File *file, Variable variable);
  void SerializeGameObject(File *file, Variable variable);
  void DeserializeGameObject(File *file, Variable variable);
  void SerializeGameSpace(File *file, Variable variable);
  void DeserializeGameSpace(File *file, Variable variable);
  void SerializeTransform(File *file, Variable variable);
  void DeserializeTransform(File *file, Variable variable);

  // The text form of a string: quotes around, '"' and '\' escaped.
  std::string QuoteText(const std::string &text);
  // Reads a quoted text from the file (after the type word).
  std::string ReadQuotedText(File *file);

  // Whether two values of `type` hold the same reflected content.
  bool SameValue(const TypeInfo *type, const void *a, const void *b);
}
