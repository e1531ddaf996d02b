// What the feature page tests share: an environment variable set for a
// scope (the folders the presentation chooses, the PATH the opener is
// found on), and the user's data folder moved into the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pagestest {

class CEnvironment {
public:
  CEnvironment(const char* name, const std::string& value) : m_name(name)
  {
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (m_had) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~CEnvironment()
  {
    if (m_had)
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  CEnvironment(const CEnvironment&) = delete;
  CEnvironment& operator=(const CEnvironment&) = delete;

private:
  std::string m_name;
  bool m_had = false;
  std::string m_old;
};

// The user's data folder inside the tests' temporary folder, so that the
// presentations a test makes keep their private folders out of the home.
class CTestDataHome {
public:
  CTestDataHome() : m_set("XDG_DATA_HOME", Folder()) {}

private:
  static std::string Folder()
  {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qv_pages_data_home";
    std::filesystem::create_directories(folder);
    return folder.string();
  }
  CEnvironment m_set;
};

}  // namespace pagestest
