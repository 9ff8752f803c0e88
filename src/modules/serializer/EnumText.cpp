/*
 * Registers the enumerations with text hooks built from templates, one pair per enumeration. The
 * registry calls a hook with a File, while the enum routines want a text sink or source, so each
 * hook wraps the File in a small adapter that lives only for that call and does not own it.
 */
#include "modules/serializer/EnumText.h"

#include "modules/meta/Enums.h"
#include "modules/meta/TextStream.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/serializer/Serializer.h"

namespace Framework
{
  namespace
  {
    // The enum text routines work on text streams; these adapt the File.
    class FileTextSink : public TextSink
    {
    public:
      explicit FileTextSink(File *file) : m_file(file) {}
      void Write(const char *text, std::size_t length) override { m_file->WriteRaw(std::string(text, length)); }
      using TextSink::Write;

    private:
      File *m_file;
    };

    class FileTextSource : public TextSource
    {
    public:
      explicit FileTextSource(File *file) : m_file(file) {}
      int Get() override { return m_file->Get(); }

    private:
      File *m_file;
    };

    template <typename E>
    void EnumSerialize(File *file, Variable variable)
    {
      FileTextSink sink(file);
      SerializeEnum<E>(sink, variable);
    }

    template <typename E>
    void EnumDeserialize(File *file, Variable variable)
    {
      std::string header;
      // The first token is read and dropped, so the enum reader starts with the text after it.
      file->ReadToken(header);
      FileTextSource source(file);
      DeserializeEnum<E>(source, variable);
    }

    template <typename E>
    void RegisterEnum(const char *name, const char *metatable)
    {
      // The size is fixed at 4 rather than taken from E, so an enumeration added here needs a
      // four-byte underlying type.
      TypeInfo *type = TypeRegistry::RegisterType<E>(4, name, metatable, false);
      type->SetSerializeHook(&EnumSerialize<E>);
      type->SetDeserializeHook(&EnumDeserialize<E>);
    }
  }

  void RegisterEnumTypes()
  {
    RegisterEnum<EGenerics>("EGenerics", "__EGenerics_MT");
    RegisterEnum<EWeapons>("EWeapons", "__EWeapons_MT");
    RegisterEnum<EPowerUps>("EPowerUps", "__EPowerUps_MT");
    RegisterEnum<EComponent>("EComponent", "__EComponent_MT");
  }
}
