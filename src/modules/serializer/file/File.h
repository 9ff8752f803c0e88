#pragma once

#include <cstdio>
#include <string>

namespace Framework
{
  // The stream every level, space and archetype file is read and written
  // through. Files are binary streams, so the stored "\r\n" line ends are
  // written on every platform; readers treat '\r' as white space.
  class File
  {
  public:
    File() = default;
    ~File() { Close(); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // A File opens nothing itself: it reads a file opened (and judged) by
    // the one open every content file takes, or writes the new file made by
    // the one function that makes the files the program writes. The File
    // closes it.
    void Adopt(std::FILE *file)
    {
      Close();
      m_file = file;
      m_writeFailed = false;
    }
    // Open and not at its end.
    bool Validate() const;
    void Close();
    // Ends a written file: flushes it, has the system put it on the disk and
    // closes it. False when any write, the flush or the close failed (a full
    // disk often shows only here), so a caller never takes a partly written
    // file for a whole one.
    bool Finish();
    // Whether a write has failed since the file was opened.
    bool WriteFailed() const { return m_writeFailed; }

    // printf-style; every "\n" in the result is written as "\r\n".
    void Write(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the text as it is.
    void WriteRaw(const std::string &text);
    // scanf-style.
    int Read(const char *format, ...) __attribute__((format(scanf, 2, 3)));
    void Seek(long offset);
    long Tell() const;
    void SetPosition(long position);

    // Characters up to the delimiter or the end; the delimiter is consumed.
    std::string GetLine(char delimiter);
    // The same with any character of the set ending the text; `ended` gets
    // the character that ended it (EOF at the end of the file).
    std::string GetUntilAny(const char *set, int *ended = nullptr);
    // The next blank-separated word, of any length; false at the end.
    bool ReadToken(std::string &token);
    // The next word without consuming it.
    bool PeekToken(std::string &token);
    int Get();
    int Peek();

    std::FILE *m_file = nullptr;

  private:
    bool m_writeFailed = false;
  };

  bool IsBlank(int c);
}
