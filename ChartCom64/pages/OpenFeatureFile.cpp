/*
 * Derives file names from a feature's attributes and decides whether the target of a link may be
 * opened. OpenableFeatureFile works from the record towards the target: it builds the paths the
 * record's attributes lead to, and the target has to equal one of them. A refusal at whatever step
 * comes back as an empty string, so callers have one case to test.
 */
#include "pages/OpenFeatureFile.h"

#include "pages/FeatureFiles.h"

#include "senc/SencIteratorLookup.h"

#include <env/Exception.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <filesystem>

namespace s57 {

namespace {

constexpr uint16_t kOpenTxtdsc = 158;
constexpr uint16_t kOpenNtxtds = 304;
constexpr uint16_t kOpenPicrep = 120;

// The extension of a name, lower-cased, dot included; empty without one.
std::wstring LowerOpenExtension(const std::wstring& name)
{
  const size_t slash = name.find_last_of(L"/\\");
  const size_t dot = name.rfind(L'.');
  // A dot before the last separator belongs to a folder name: "a.b/c" has no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return plat::text::ToLower(name.substr(dot));
}

}  // namespace

std::wstring FeatureFileName(const CFeature& feature, uint16_t attributeCode)
{
  std::wstring value;
  if (!feature.FindAttribute(attributeCode, value) || value.empty()) return {};
  if (value.find_first_of(L"/\\:") != std::wstring::npos || value == L".." || value == L".") return {};
  // A picture name stays as it is, while a text name without a dot, such as "NOTE1", becomes
  // "NOTE1.txt".
  if (attributeCode != kOpenPicrep && value.find(L'.') == std::wstring::npos) value += L".txt";
  return value;
}

bool IsOpenableDocument(const std::wstring& name)
{
  const std::wstring extension = LowerOpenExtension(name);
  for (const wchar_t* allowed : {L".pdf", L".jpg", L".jpeg", L".png", L".gif", L".bmp", L".tif", L".tiff"})
    if (extension == allowed) return true;
  return false;
}

std::string OpenableFeatureFile(const CHtmlPresentation& presentation, const CHtmlPresentation::SFeatureNode& record,
                                const std::wstring& target)
{
  const CFeature* feature = presentation.FindRecordFeature(record);
  if (feature == nullptr || !presentation.GetSencState()) return {};
  const CSencState& state = *presentation.GetSencState();
  std::wstring folder;
  try {
    folder = AuxiliaryFolderOfCell(state, record.identifier.cell).AsString();
  } catch (const env::CExceptionBase&) {
    return {};
  }
  // The file as the pages find it: the name as given, else ignoring case.
  bool named = false;
  for (const uint16_t code : {kOpenTxtdsc, kOpenNtxtds, kOpenPicrep}) {
    const std::wstring path = FeatureAuxiliaryFile(state, record.identifier.cell, FeatureFileName(*feature, code));
    // An empty path must not count as a match, or an empty target would pass for an attribute that
    // leads to no file.
    named = named || (!path.empty() && path == target);
  }
  if (!named || !IsOpenableDocument(target)) return {};
  const std::string real = RealPathInsideFolder(folder, target);
  // The resolved file is tested by its own name as well, because a link called "a.pdf" may lead to
  // a file with another extension.
  if (real.empty() || !IsOpenableDocument(plat::text::FromUtf8(std::filesystem::path(real).filename().string())))
    return {};
  return real;
}

}  // namespace s57
