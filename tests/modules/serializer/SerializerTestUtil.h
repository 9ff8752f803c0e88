/*
 * Passes serializer text through a temporary file: Write hands a callback an open File and returns
 * the bytes that reached the disk, and Read stores given bytes and hands over a File to read them
 * from. Both first set the shared serializer depth to 0, so an earlier test cannot shift this one.
 */
#pragma once

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "modules/serializer/Serializer.h"
#include "modules/serializer/file/File.h"
#include "support/FileRoutes.h"

namespace Framework::Testing
{
  // Text written through File and read back as bytes, or read from given bytes.
  class TextFile
  {
  public:
    // Process id and counter keep the paths apart.
    TextFile() : m_path(std::string("/tmp/quorvik_serializer_") + std::to_string(::getpid()) + "_" +
                        std::to_string(s_counter++) + ".txt")
    {
    }
    ~TextFile() { std::remove(m_path.c_str()); }

    template <typename Fn>
    std::string Write(Fn &&write)
    {
      File file;
      TestSupport::OpenToWrite(file, m_path);
      g_Serializer.m_depth = 0;
      write(file);
      // Closed before Bytes opens the same path, so nothing is left in a buffer.
      file.Close();
      return Bytes();
    }

    std::string Bytes() const
    {
      std::ifstream in(m_path, std::ios::binary);
      std::stringstream out;
      out << in.rdbuf();
      return out.str();
    }

    template <typename Fn>
    void Read(const std::string &bytes, Fn &&read)
    {
      {
        std::ofstream out(m_path, std::ios::binary);
        out << bytes;
      }
      File file;
      TestSupport::OpenToRead(file, m_path);
      g_Serializer.m_depth = 0;
      read(file);
    }

    const std::string &Path() const { return m_path; }

  private:
    static inline int s_counter = 0;
    std::string m_path;
  };

  // Expects plain "\n": an existing "\r\n" would become "\r\r\n".
  inline std::string Crlf(const std::string &text)
  {
    std::string out;
    for (char c : text)
    {
      if (c == '\n')
        out += '\r';
      out += c;
    }
    return out;
  }
}
