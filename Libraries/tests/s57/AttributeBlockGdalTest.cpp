// Attribute blocks built from the real records of every sample cell give the
// ATTF, NATF and ATTV values GDAL reports for the same features and
// primitives (`ogrinfo -ro -al`, with `-oo RETURN_PRIMITIVES=ON` for ATTV).
#include <s57/model/AttributeBlock.h>
#include <s57/catalogue/Catalogue.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>

#include <qvtest/s57/SampleCellRecords.h>

namespace fs = std::filesystem;
using namespace s57;
using namespace s57test;

namespace {

// Totals carried through the layers of all cells, so that the test can tell a real comparison from
// a run that found nothing to compare.
struct SCompared {
  size_t values = 0;
  size_t natf = 0;
};

// Compares GDAL's attribute fields of every feature of a layer with the
// block of the record of the same RCNM and RCID.
void CompareLayer(OGRLayerH layer, int rcnm, const std::map<std::pair<int, uint32_t>, CAttributeBlock>& blocks,
                  SCompared& compared, const std::string& where) {
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  std::vector<std::pair<int, uint16_t>> fields;  // field index, attribute code
  for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
    const char* name = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i));
    const std::wstring acronym = plat::text::FromUtf8(name);
    const AttributeCode code = CAttribute::FromAcronym(acronym);
    // A field whose name gives code 0 is not compared, and neither is RCID, which serves as the
    // look-up key below.
    if (code != 0 && std::string(name) != "RCID") fields.emplace_back(i, static_cast<uint16_t>(code));
  }
  const int rcidField = OGR_FD_GetFieldIndex(defn, "RCID");
  OGR_L_ResetReading(layer);
  while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
    const uint32_t rcid = static_cast<uint32_t>(OGR_F_GetFieldAsInteger(f, rcidField));
    const auto it = blocks.find({rcnm, rcid});
    // OGR hands over ownership of each feature it returns, so this early way out has to destroy it
    // too.
    if (it == blocks.end()) {
      ADD_FAILURE() << where << " no record " << rcnm << "/" << rcid;
      OGR_F_Destroy(f);
      continue;
    }
    for (const auto& [index, code] : fields) {
      std::wstring ours;
      const bool present = it->second.Find(code, ours);
      const std::string label = where + " " + std::to_string(rcid) + " " + OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, index));
      // GDAL has no value here. The block may either lack the attribute or hold it with an empty
      // text; both count as agreement.
      if (!OGR_F_IsFieldSetAndNotNull(f, index)) {
        EXPECT_TRUE(!present || ours.empty()) << label;
        continue;
      }
      ASSERT_TRUE(present) << label;
      switch (OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, index))) {
      case OFTInteger:
        // Numbers are compared by value, not by text, so a different spelling such as "07" for 7
        // still agrees.
        EXPECT_EQ(std::wcstol(ours.c_str(), nullptr, 10), OGR_F_GetFieldAsInteger(f, index)) << label;
        break;
      case OFTReal:
        EXPECT_DOUBLE_EQ(std::wcstod(ours.c_str(), nullptr), OGR_F_GetFieldAsDouble(f, index)) << label;
        break;
      case OFTStringList: {
        // GDAL drops the empty items of a list ("4,4," reads as 4, 4).
        std::vector<std::string> theirs, items;
        for (char** p = OGR_F_GetFieldAsStringList(f, index); p && *p; ++p) theirs.emplace_back(*p);
        std::string text = plat::text::ToUtf8(ours);
        // For "4,4," the starts are 0, 2 and 4. The last one equals the text's length, which
        // substr accepts, giving an empty item that is skipped before the loop ends for want of a
        // comma.
        for (size_t start = 0;;) {
          const size_t comma = text.find(',', start);
          const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          if (!item.empty()) items.push_back(item);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        EXPECT_EQ(items, theirs) << label;
        break;
      }
      default:
        EXPECT_EQ(plat::text::ToUtf8(ours), OGR_F_GetFieldAsString(f, index)) << label;
      }
      ++compared.values;
      // Codes 300 to 304 are the ones counted as NATF values.
      if (code >= 300 && code <= 304) ++compared.natf;
    }
    OGR_F_Destroy(f);
  }
}

} // namespace

// Reads each .000 file twice over: once into blocks with the library's own record reader, then
// through GDAL, first as features and afterwards as primitives. Both passes look their rows up in
// the same map of blocks.
TEST(AttributeBlock, SampleRecordsGiveGdalsValues) {
  SCompared compared;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SHARED_DATA) / "s57")) {
    if (!e.is_regular_file() || e.path().extension() != ".000") continue;
    const std::string where = e.path().filename().string();
    SCOPED_TRACE(where);
    const auto cell = ReadCell(e.path());
    std::map<std::pair<int, uint32_t>, CAttributeBlock> blocks;
    // The record name is part of the key because identifiers are unique only within one kind of
    // record: a feature and an edge may share an RCID.
    for (const auto& r : cell->features) blocks[{100, Rcid(*r, "FRID")}] = CAttributeBlock::FromFeatureRecord(*r);
    for (const auto& r : cell->vectors) blocks[{Rcnm(*r), Rcid(*r)}] = CAttributeBlock::FromVectorRecord(*r);

    GDALDatasetH features = OpenWithGdal(e.path(), {});
    ASSERT_NE(features, nullptr);
    for (int i = 0; i < GDALDatasetGetLayerCount(features); ++i) {
      OGRLayerH layer = GDALDatasetGetLayer(features, i);
      // DSID describes the data set and not a feature, so its row would find no block under record
      // name 100.
      if (std::string(OGR_L_GetName(layer)) != "DSID") CompareLayer(layer, 100, blocks, compared, where);
    }
    GDALClose(features);
    GDALDatasetH primitives = OpenWithGdal(e.path(), {"RETURN_PRIMITIVES=ON"});
    ASSERT_NE(primitives, nullptr);
    for (const auto& [name, rcnm] : {std::pair<const char*, int>{"IsolatedNode", 110}, {"ConnectedNode", 120}, {"Edge", 130}}) {
      // A cell need not have each kind of primitive; a layer that GDAL does not offer is passed
      // over.
      if (OGRLayerH layer = GDALDatasetGetLayerByName(primitives, name)) CompareLayer(layer, rcnm, blocks, compared, where);
    }
    GDALClose(primitives);
  }
  // Without these lower limits the test would also pass on an empty sample directory, or if no
  // field name matched an attribute.
  EXPECT_GT(compared.values, 10000u);
  EXPECT_GE(compared.natf, 1u) << "AA5C1NOO holds one NATF value";
}
