// The codes the sample cells of ../shared/data/s57 use, read with the base
// file reader: producing agencies (DSID and FOID AGEN), object classes
// (FRID OBJL) and attributes (ATTL of ATTF, NATF and ATTV), each with one
// cell that uses it.
#pragma once

#include <s57/records/BaseFile.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace s57test {

// Each map goes from a code to the file name of the first cell, in path order, that uses it. cells
// counts the cells read, so a caller can tell an empty data folder from cells without codes.
struct SSampleCellCodes {
  std::map<uint16_t, std::string> agencies;
  std::map<uint16_t, std::string> objectClasses;
  std::map<uint16_t, std::string> attributes;
  size_t cells = 0;
};

// The cells are read on the first call and the result is kept for the life of the program.
// Initialization of a function-local static is thread-safe, and if reading throws, the next call
// starts over.
inline const SSampleCellCodes& SampleCellCodes() {
  static const SSampleCellCodes codes = [] {
    namespace fs = std::filesystem;
    SSampleCellCodes out;
    std::vector<fs::path> cells;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57"))
      if (e.is_regular_file() && e.path().extension() == ".000") cells.push_back(e.path());
    // Directory order is unspecified and emplace keeps the first name given for a code, so sorting
    // is what makes the reported cell the same on each run.
    std::sort(cells.begin(), cells.end());
    for (const fs::path& path : cells) {
      const std::string name = path.filename().string();
      s57::CBaseFile base(path.wstring(), false);
      ++out.cells;
      out.agencies.emplace(base.GetDsgi().GetAgency(), name);
      auto addAttributes = [&](const s57::CFileRecord& record) {
        // Passed to both ATTF and ATTV. Entries seen twice do no harm, as emplace ignores a code
        // it already has.
        s57::AttributeList list;
        if (const auto* attf = record.FindField("ATTF")) {
          static_cast<const s57::CBaseFile::CATTF*>(attf)->GetAttributes(list);
          for (const auto& a : list) out.attributes.emplace(a.first, name);
        }
        if (const auto* attv = record.FindField("ATTV")) {
          static_cast<const s57::CBaseFile::CATTV*>(attv)->GetAttributes(list);
          for (const auto& a : list) out.attributes.emplace(a.first, name);
        }
        if (const auto* natf = record.FindField("NATF")) {
          s57::NationalAttributeList national;
          static_cast<const s57::CBaseFile::CNATF*>(natf)->GetAttributes(national);
          for (const auto& a : national) out.attributes.emplace(a.first, name);
        }
      };
      for (const auto& feature : base.GetFeatures()) {
        // OBJL is subfield 4 of FRID and AGEN is subfield 0 of FOID, both read as 16-bit words.
        if (const auto* frid = feature->FindField("FRID")) out.objectClasses.emplace(frid->GetWord(0, 4), name);
        if (const auto* foid = feature->FindField("FOID")) out.agencies.emplace(foid->GetWord(0, 0), name);
        addAttributes(*feature);
      }
      for (const auto& vector : base.GetVectors()) addAttributes(*vector);
    }
    return out;
  }();
  return codes;
}

} // namespace s57test
