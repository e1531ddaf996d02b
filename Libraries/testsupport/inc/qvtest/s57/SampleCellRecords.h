// The records of a sample cell read in place (data set parameters, vector
// and feature records), and GDAL opened on the same file for comparison.
#pragma once

#include <s57/records/DataRecord.h>

#include <iso8211/DataDescriptiveRecord.h>

#include <gdal.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace s57test {

using s57::CDataRecord;

// The sample cell's vector records with its COMF and SOMF.
struct SCellRecords {
  // Holds the whole file. The records are built on pointers into these bytes, so the vector must
  // not be resized once they exist; being declared first, it is also destroyed last.
  std::vector<uint8_t> image;
  std::unique_ptr<iso8211::CDataDescriptiveRecord> ddr;
  std::vector<std::unique_ptr<CDataRecord>> vectors;
  std::vector<std::unique_ptr<CDataRecord>> features;
  // These values stand when the file has no DSPM record.
  uint32_t comf = 10000000, somf = 10;
};

inline std::unique_ptr<SCellRecords> ReadCell(const std::filesystem::path& path) {
  auto cell = std::make_unique<SCellRecords>();
  std::ifstream in(path, std::ios::binary);
  cell->image.assign(std::istreambuf_iterator<char>(in), {});
  cell->ddr = std::make_unique<iso8211::CDataDescriptiveRecord>(cell->image.data(), cell->image.size());
  // A failed expectation marks the test as failed but does not stop the reading.
  EXPECT_TRUE(cell->ddr->CreateDataDescriptions());
  // The data records start right after the descriptive record, so its length is the first offset.
  uint32_t offset = 0;
  cell->ddr->GetRecordLength(offset);
  while (offset < cell->image.size()) {
    auto r = std::make_unique<CDataRecord>(cell->image.data() + offset, cell->image.size() - offset, *cell->ddr);
    uint32_t length = 0;
    // A zero length would leave the offset where it is and loop forever.
    if (!r->GetRecordLength(length) || length == 0) break;
    offset += length;
    uint32_t count = 0;
    if (r->GetFieldCount(count, "DSPM") == 9 && count > 0) {
      r->GetUInt32(cell->comf, "DSPM", 0, "COMF", 0);
      r->GetUInt32(cell->somf, "DSPM", 0, "SOMF", 0);
    }
    // The record is moved at most once, since the FRID test runs only when the VRID one failed.
    // Records with neither field are dropped.
    if (r->GetFieldCount(count, "VRID") == 9 && count > 0)
      cell->vectors.push_back(std::move(r));
    else if (r->GetFieldCount(count, "FRID") == 9 && count > 0)
      cell->features.push_back(std::move(r));
  }
  return cell;
}

// RCNM and RCID of a vector (VRID) or feature (FRID) record.
inline uint8_t Rcnm(const CDataRecord& r, const char* tag = "VRID") {
  uint8_t rcnm = 0;
  r.GetByte(rcnm, tag, 0, "RCNM", 0);
  return rcnm;
}
inline uint32_t Rcid(const CDataRecord& r, const char* tag = "VRID") {
  uint32_t rcid = 0;
  r.GetUInt32(rcid, tag, 0, "RCID", 0);
  return rcid;
}
inline bool HasField(const CDataRecord& r, const char* tag) {
  uint32_t count = 0;
  return r.GetFieldCount(count, tag) == 9 && count > 0;
}

// The options are taken by value so that the null terminator GDAL expects can be appended; callers
// must not add their own. The caller closes the returned handle, which is null when opening fails.
inline GDALDatasetH OpenWithGdal(const std::filesystem::path& path, std::vector<const char*> options) {
  GDALAllRegister();
  options.push_back("UPDATES=IGNORE");
  options.push_back(nullptr);
  const char* drivers[] = {"S57", nullptr};
  return GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options.data(), nullptr);
}

// Rounds to the nearest unit instead of truncating. 180 degrees gives 1800000000, which still fits
// in 32 bits.
inline int32_t Units(double degrees) { return static_cast<int32_t>(std::llround(degrees * 1e7)); }

} // namespace s57test
