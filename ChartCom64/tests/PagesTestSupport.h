// What the feature page tests share: an environment variable set for a
// scope (the folders the presentation chooses, the PATH the opener is
// found on), the user's data folder moved into the tests' own, a page
// rendered by a real browser into a picture, and a distance formatter that
// shows the metres behind a value; and a page's markup as libxml2's HTML
// parser reads it.
#pragma once

#include "pages/PageText.h"

#include <pvcui/DistanceFormatter.h>

#include <plat/Process.h>
#include <plat/Text.h>
#include <plat/gdi/Bitmap.h>

#include <gtest/gtest.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace pagestest {

// Writes the metres it is given with six decimals in brackets ("[4.572000]"),
// so that a test reads the number behind a line.
class CMetresEcho : public pvcui::CDistanceFormatter {
public:
  explicit CMetresEcho(pvc::DistanceUnit unit) : CDistanceFormatter(1, 2, unit, L'.', HalfAwayFromZero) {}
  void Layout(CA&) const override {}
  std::wstring& Format(std::wstring& text, const double& metres) const override
  {
    text = L"[" + Fixed(metres) + L"]";
    return text;
  }
  static std::wstring Fixed(double metres)
  {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, metres, std::chars_format::fixed, 6);
    return plat::text::FromUtf8(std::string(buffer, result.ptr));
  }
};

// A table of formatters of the units: CMetresEcho, or unsigned formatters
// to 0.3 m with five digits.
inline std::shared_ptr<pvcui::CDistanceFormatterDB> DistanceTable(bool echo, const std::vector<pvc::DistanceUnit>& units)
{
  std::vector<std::shared_ptr<pvcui::CDistanceFormatter>> formatters;
  for (const pvc::DistanceUnit unit : units) {
    if (echo)
      formatters.push_back(std::make_shared<CMetresEcho>(unit));
    else
      formatters.push_back(std::make_shared<pvcui::CDistanceFmtUnsigned>(
          1, 2, unit, L'.', pvcui::CDistanceFormatter::HalfAwayFromZero));
  }
  return std::make_shared<pvcui::CDistanceFormatterDB>(formatters);
}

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

// Whether a program of that name lies on PATH.
inline bool ProgramOnPath(const std::string& name)
{
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string list = path;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The page file rendered by headless Chromium into the PNG, at the window
// size, with a browser profile of its own that is removed afterwards. The
// browser is killed after the time limit. Empty on success, else what
// went wrong.
inline std::string RenderPageWithBrowser(const std::filesystem::path& page, const std::filesystem::path& png,
                                         int width = 1000, int height = 1400,
                                         std::chrono::seconds limit = std::chrono::seconds(90))
{
  std::string profile = (std::filesystem::path(testing::TempDir()) / "qv_page_browser-XXXXXX").string();
  if (::mkdtemp(profile.data()) == nullptr) return "no folder for the browser profile";
  std::filesystem::remove(png);
  plat::proc::StartInfo info;
  info.program = "chromium";
  info.searchPath = true;
  info.arguments = {"--headless", "--disable-gpu", "--screenshot=" + png.string(),
                    "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                    "--user-data-dir=" + profile, "--log-level=3"};
  // The browser refuses to run as root inside its sandbox.
  if (::geteuid() == 0) info.arguments.push_back("--no-sandbox");
  info.arguments.push_back(plat::text::ToUtf8(s57::FileUrl(plat::text::FromUtf8(std::filesystem::absolute(page).string()))));
  std::string why;
  try {
    plat::proc::CProcess browser = plat::proc::CProcess::Start(info);
    // Its messages go to the test's own output.
    const std::optional<int> code = browser.Wait(limit);
    if (!code) {
      browser.Kill();
      browser.Wait();
      why = "the browser did not end in time";
    } else if (*code != 0) {
      why = "the browser ended with " + std::to_string(*code);
    }
  } catch (const std::exception& e) {
    why = std::string("the browser did not start: ") + e.what();
  }
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
  if (why.empty() && !std::filesystem::exists(png)) why = "the browser wrote no picture";
  return why;
}

// The distinct colours of a picture file (at most `enough` counted); empty
// when it cannot be read.
inline std::set<uint32_t> PictureColours(const std::filesystem::path& png, size_t enough = 16)
{
  plat::gdi::Status status{};
  const auto bitmap = plat::gdi::Bitmap::FromFile(png.string(), status);
  std::set<uint32_t> colours;
  if (!bitmap || bitmap->GetStatus() != plat::gdi::Status::Ok) return colours;
  for (int y = 0; y < bitmap->Height() && colours.size() < enough; ++y)
    for (int x = 0; x < bitmap->Width() && colours.size() < enough; ++x) {
      plat::gdi::ARGB c = 0;
      bitmap->GetPixel(x, y, c);
      colours.insert(c);
    }
  return colours;
}

// A page as a browser reads it (libxml2's HTML parser): how often each
// element occurs, every attribute's name, and the texts of its scripts.
struct SParsedPage {
  std::map<std::string, int> elements;
  std::vector<std::string> attributes;
  std::string scripts;

  int Count(const std::string& element) const
  {
    const auto it = elements.find(element);
    return it == elements.end() ? 0 : it->second;
  }
};
inline SParsedPage ParsePage(const std::wstring& html)
{
  const std::string bytes = plat::text::ToUtf8(html);
  htmlDocPtr document = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "page.html", "UTF-8",
                                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  SParsedPage page;
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(document)};
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    if (node == nullptr) continue;
    if (node->type == XML_ELEMENT_NODE) {
      // The parser gives HTML names in lower case.
      const std::string name = reinterpret_cast<const char*>(node->name);
      ++page.elements[name];
      for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next)
        page.attributes.push_back(reinterpret_cast<const char*>(a->name));
      if (name == "script") {
        xmlChar* text = xmlNodeGetContent(node);
        if (text != nullptr) page.scripts += reinterpret_cast<const char*>(text);
        xmlFree(text);
      }
    }
    for (xmlNodePtr child = node->last; child != nullptr; child = child->prev) stack.push_back(child);
  }
  xmlFreeDoc(document);
  return page;
}

}  // namespace pagestest
