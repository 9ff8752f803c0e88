/*
 * Wraps a stdio stream as the word and character reader and the text writer of the serializer.
 * Write formats its text and passes it to WriteRaw, which adjusts line ends and remembers a failed
 * write until Finish reports it. ReadToken, GetLine and GetUntilAny take their characters one at a
 * time from Get, while Peek and PeekToken restore what they took. Without an open stream, reads
 * find the end of the file and writes are dropped.
 */
#include "modules/serializer/file/File.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "engine/debug/Assert.h"

namespace Framework
{
  namespace
  {
    const char *const s_fileSource = "modules/serializer/file/File";
  }

  // Since '\r' counts as blank, a "\r\n" line end never becomes part of a word.
  bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

  bool File::Open(const char *path, int mode)
  {
    Close();
    const char *modes[] = {"rb", "wb", "ab"};
    if (mode < 0 || mode > 2 || !path)
    {
      AssertPrint("mode < 3", s_fileSource, __LINE__, "File pointer is null!");
      return false;
    }
    m_writeFailed = false;
    m_file = std::fopen(path, modes[mode]);
    if (!m_file || (mode == ReadMode && !Validate()))
    {
      AssertPrint("m_file", s_fileSource, __LINE__, "File pointer is null!");
      return m_file != nullptr;
    }
    return true;
  }

  bool File::Validate() const
  {
    if (!m_file)
      return false;
    // stdio shows the end of a file only once a read has hit it, so one character is read and
    // pushed back.
    int c = std::fgetc(m_file);
    if (c == EOF)
      return false;
    std::ungetc(c, m_file);
    return true;
  }

  void File::Close()
  {
    if (m_file)
      std::fclose(m_file);
    // Cleared so that a second Close, such as the destructor's, does not close the stream twice.
    m_file = nullptr;
  }

  bool File::Finish()
  {
    if (!m_file)
      return false;
    // The flush has to come before fsync, which covers only what has already left the stdio
    // buffer.
    bool whole = !m_writeFailed && std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
    // Files that cannot be synced (pipes, devices) are whole once flushed.
    if (whole && ::fsync(::fileno(m_file)) != 0 && errno != EINVAL && errno != EROFS)
      whole = false;
    // Closed even after a failure, so the stream is not leaked; the result can only turn whole to
    // false.
    if (std::fclose(m_file) != 0)
      whole = false;
    m_file = nullptr;
    m_writeFailed = false;
    return whole;
  }

  void File::Write(const char *format, ...)
  {
    if (!m_file)
      return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring the length uses up a va_list, so it works on a copy and args stays fresh for the
    // real formatting.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
    {
      va_end(args);
      return;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    WriteRaw(std::string(text.data(), static_cast<std::size_t>(length)));
  }

  void File::WriteRaw(const std::string &text)
  {
    if (!m_file)
      return;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
      // A '\r' is added only where none stands before: "a\n" becomes "a\r\n", while "a\r\n" stays
      // as it is. The check does not see the end of an earlier call's text.
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
        out += '\r';
      out += text[i];
    }
    if (std::fwrite(out.data(), 1, out.size(), m_file) != out.size())
      m_writeFailed = true;
  }

  int File::Read(const char *format, ...)
  {
    if (!m_file)
      return EOF;
    va_list args;
    va_start(args, format);
    int result = std::vfscanf(m_file, format, args);
    va_end(args);
    return result;
  }

  void File::Seek(long offset)
  {
    if (m_file)
      std::fseek(m_file, offset, SEEK_CUR);
  }

  long File::Tell() const { return m_file ? std::ftell(m_file) : -1; }

  void File::SetPosition(long position)
  {
    // Tell gives -1 when it has no position, and such a value is ignored here.
    if (m_file && position >= 0)
      std::fseek(m_file, position, SEEK_SET);
  }

  int File::Get() { return m_file ? std::fgetc(m_file) : EOF; }

  int File::Peek()
  {
    int c = Get();
    if (c != EOF)
      std::ungetc(c, m_file);
    return c;
  }

  std::string File::GetLine(char delimiter)
  {
    std::string line;
    int c;
    // fgetc gives bytes as 0 to 255, so the delimiter is cast to match even where char is signed.
    while ((c = Get()) != EOF && c != static_cast<unsigned char>(delimiter))
      line += static_cast<char>(c);
    if (delimiter == '\n' && !line.empty() && line.back() == '\r')
      line.pop_back();
    return line;
  }

  std::string File::GetUntilAny(const char *set, int *ended)
  {
    std::string text;
    int c;
    // strchr also finds the set's terminating zero, so a zero byte ends the text too.
    while ((c = Get()) != EOF && !std::strchr(set, c))
      text += static_cast<char>(c);
    if (ended)
      *ended = c;
    return text;
  }

  bool File::ReadToken(std::string &token)
  {
    token.clear();
    int c;
    while ((c = Get()) != EOF && IsBlank(c))
    {
    }
    while (c != EOF && !IsBlank(c))
    {
      token += static_cast<char>(c);
      c = Get();
    }
    // The blank that ended the word goes back, so the next read starts right behind the word.
    if (c != EOF)
      std::ungetc(c, m_file);
    return !token.empty();
  }

  bool File::PeekToken(std::string &token)
  {
    // A word can be longer than the one character ungetc is sure to take back, so the position is
    // saved and restored, which needs a seekable stream.
    long position = Tell();
    bool found = ReadToken(token);
    SetPosition(position);
    return found;
  }

  bool File::Exists(const char *path)
  {
    if (!path)
      return false;
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
      return false;
    std::fclose(file);
    return true;
  }
}
