#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Framework
{
  // The smallest reader and writer the value text forms need, so they can be
  // written and read from a std::string, a FILE* or the serializer's File.
  class TextSource
  {
  public:
    virtual ~TextSource() = default;
    // The next character as an unsigned char, or EOF at the end.
    virtual int Get() = 0;
  };

  class TextSink
  {
  public:
    virtual ~TextSink() = default;
    virtual void Write(const char *text, std::size_t length) = 0;
    void Write(const std::string &text) { Write(text.data(), text.size()); }
    // Ends the line as the stored files do.
    virtual void EndLine() { Write("\r\n", 2); }
  };

  class StringSource : public TextSource
  {
  public:
    explicit StringSource(const std::string &text, std::size_t position = 0) : m_text(text), m_position(position) {}
    int Get() override
    {
      return m_position < m_text.size() ? static_cast<unsigned char>(m_text[m_position++]) : EOF;
    }
    std::size_t Position() const { return m_position; }

  private:
    const std::string &m_text;
    std::size_t m_position;
  };

  class FileSource : public TextSource
  {
  public:
    explicit FileSource(std::FILE *file) : m_file(file) {}
    int Get() override { return m_file ? std::fgetc(m_file) : EOF; }

  private:
    std::FILE *m_file;
  };

  class StringSink : public TextSink
  {
  public:
    explicit StringSink(std::string &out, const char *lineEnd = "\r\n") : m_out(out), m_lineEnd(lineEnd) {}
    void Write(const char *text, std::size_t length) override { m_out.append(text, length); }
    void EndLine() override { m_out += m_lineEnd; }

  private:
    std::string &m_out;
    const char *m_lineEnd;
  };

  class FileSink : public TextSink
  {
  public:
    explicit FileSink(std::FILE *file) : m_file(file) {}
    void Write(const char *text, std::size_t length) override
    {
      if (m_file)
        std::fwrite(text, 1, length, m_file);
    }

  private:
    std::FILE *m_file;
  };
}
