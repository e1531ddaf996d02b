// Page processors: a page is one HTML text; a processor answers the events
// a page raises with what the client should do next, and URLs with pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mfcx {

// What the client does after an event (the type library's HTMLAction).
enum HTMLAction : int32_t {
  SHA_DoNothing = 0,
  SHA_MightBeUrl = 1,
  SHA_GoHome = 2,
  SHA_GoBack = 3,
  SHA_GoForward = 4,
  SHA_UpdatePages = 5,
  SHA_UpdatePagesAndReloadCurrentPage = 6,
  SHA_UpdatePagesAndGoHome = 7,
};

// One complete page; two pages are equal when their texts are.
class CHtmlPage {
public:
  CHtmlPage() = default;
  explicit CHtmlPage(std::wstring text) : m_text(std::move(text)) {}
  const std::wstring& GetText() const { return m_text; }
  friend bool operator==(const CHtmlPage&, const CHtmlPage&) = default;

private:
  std::wstring m_text;
};

// One entry of a processor's option list.
struct SHtmlOption {
  std::wstring caption;
  std::wstring command;
  bool enabled = false;
  bool checked = false;
  friend bool operator==(const SHtmlOption&, const SHtmlOption&) = default;
};

class CHtmlProcessor {
public:
  virtual ~CHtmlProcessor() = default;
  virtual HTMLAction ProcessEvent(const std::wstring& event) = 0;
  virtual std::shared_ptr<CHtmlPage> GetPage(const std::wstring& url) = 0;
  virtual std::vector<SHtmlOption> GetOptions() = 0;
};

}  // namespace mfcx
