#pragma once

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Framework::Testing
{
  // Runs a test inside a fresh folder holding an empty content/data tree, so
  // saves and loads never touch the live content; the working folder comes back after.
  class TempContent
  {
  public:
    TempContent()
    {
      m_previous = boost::filesystem::current_path();
      m_root = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvik-editor-%%%%%%%%");
      for (const char *folder : {"content/data/levels", "content/data/spaces", "content/data/archetypes"})
        boost::filesystem::create_directories(m_root / folder);
      boost::filesystem::current_path(m_root);
    }
    ~TempContent()
    {
      boost::filesystem::current_path(m_previous);
      boost::system::error_code error;
      boost::filesystem::remove_all(m_root, error);
    }

    static std::string Read(const std::string &path)
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }

    boost::filesystem::path m_previous;
    boost::filesystem::path m_root;
  };
}
