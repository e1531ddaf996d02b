// What the feature page tests share: an environment variable set for a
// scope (the folders the presentation chooses, the PATH the opener is
// found on).
#pragma once

#include <cstdlib>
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

}  // namespace pagestest
