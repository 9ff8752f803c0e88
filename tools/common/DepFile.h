#pragma once

// The content tools tell the build which files they make as a make rule,
// "stamp: file file ...", which Ninja reads back after the run. The build then
// runs a tool again only when the tool changed or one of its files changed or
// went missing; an unchanged tree starts without it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ContentTool
{
  // A path as a make rule writes it: blanks, '#' and '$' would end or bend it.
  inline std::string DepFilePath(const std::string &path)
  {
    std::string out;
    for (char c : path)
    {
      if (c == ' ' || c == '#')
        out.push_back('\\');
      if (c == '$')
        out.push_back('$');
      out.push_back(c);
    }
    return out;
  }

  // Writes "target: files..." through a temporary file and a rename.
  inline bool WriteDepFile(const std::string &depFile, const std::string &target,
                           const std::vector<std::filesystem::path> &files)
  {
    const std::string temporary = depFile + ".tmp" + std::to_string(getpid());
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << DepFilePath(target) << ":";
      for (const std::filesystem::path &file : files)
        out << " \\\n  " << DepFilePath(std::filesystem::absolute(file).lexically_normal().string());
      out << "\n";
      if (!out)
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, depFile, error);
    if (error)
    {
      std::filesystem::remove(temporary, error);
      return false;
    }
    return true;
  }
}
