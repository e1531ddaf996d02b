// The classes the chart draw gives the ECDIS Chart 1 cells (thirteen
// harbour cells compiled at 1:14,000, usage 5, and the approach cell
// AA4C1XMS at 1:60,000, usage 4) of a SENC that the importer's tool
// installs, with the default display and machine settings, walked as the
// chart draw walks them.
#include "portrayal/CellSelection.h"

#include "senc/SencIterator.h"

#include <s57/store/CellDirectory.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "SencIteratorTestSupport.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cell_selection_sample_test {

class ChartOneSenc : public testing::Test {
protected:
  static void SetUpTestSuite() {
    senc = new sencstatetest::CTestSenc("qv_cellselection_chart1");
    const std::string folder = plat::text::ToUtf8(senc->Folder().AsString());
    const std::filesystem::path data = std::filesystem::path(QV_SHARED_DATA) / "s57" / "ecdis_chart1";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", folder, data.string()}));
  }
  static void TearDownTestSuite() {
    delete senc;
    senc = nullptr;
  }

  // Cell name to class, as the chart draw rates each cell its SENC iterator
  // gives for a whole-world query at the scale.
  static std::map<std::wstring, int> ClassesAt(uint32_t scale, std::map<std::wstring, uint32_t>* scales = nullptr) {
    const auto state = std::make_shared<s57::CSencState>(senc->Folder(), L"", 0);
    const s57::CChartDisplaySettings settings;
    s57::CCellQuery query;
    s57::SetUpQuery(query, nullptr, pvc::CGeoRect::WholeWorld(), scale, false, false, settings,
                    s57::ReadChartSettings());
    const s57::CCellScaleClassifier classifier(query);
    std::map<std::wstring, int> classes;
    s57::CSencSpatialIterator it(state, query);
    while (it.Next())
      for (s57::CSpatialIterator_Cells& c = it.Cells(); c.Next();) {
        const s57::CCellDirectoryEntry& entry = c.Current();
        classes[entry.identifier.name] = classifier.RateCell(&entry);
        if (scales != nullptr) (*scales)[entry.identifier.name] = entry.compilationScale;
      }
    return classes;
  }

  static sencstatetest::CTestSenc* senc;
};

sencstatetest::CTestSenc* ChartOneSenc::senc = nullptr;

TEST_F(ChartOneSenc, ClassesByScale) {
  std::map<std::wstring, uint32_t> scales;
  const std::map<std::wstring, int> at14000 = ClassesAt(14000, &scales);
  ASSERT_EQ(at14000.size(), 14u);
  for (const auto& [name, scale] : scales)
    EXPECT_EQ(scale, name == L"AA4C1XMS" ? 60000u : 14000u) << plat::text::ToUtf8(name);

  // Usage-5 cells: T0 38,888, T2 155,555, T1 15,555,555; AA4C1XMS: T0
  // 166,666, T2 666,666, T1 66,666,666.
  struct Row {
    uint32_t scale;
    int harbour;
    int approach;
  };
  const Row rows[] = {
      {14000, 3, 3},   {38887, 3, 3},     {38888, 2, 3},     {100000, 2, 3},       {155555, 1, 3},
      {166666, 1, 2},  {1000000, 1, 1},   {15555554, 1, 1},  {15555555, 0, 1},     {66666666, 0, 0},
      {70000000, 0, 0},
  };
  for (const Row& row : rows) {
    const std::map<std::wstring, int> classes = row.scale == 14000 ? at14000 : ClassesAt(row.scale);
    ASSERT_EQ(classes.size(), 14u) << row.scale;
    for (const auto& [name, cls] : classes)
      EXPECT_EQ(cls, name == L"AA4C1XMS" ? row.approach : row.harbour)
          << plat::text::ToUtf8(name) << " at 1:" << row.scale;
  }
}

} // namespace cell_selection_sample_test
