// A chart draw's cell query as the display settings and the machine
// settings fill it: the factors read from "S57 Chart Settings" (and written
// back), the zoom, bands, light-sector flag and filters taken from the
// settings record, and the classes the cell scale classifier then gives.
#include "portrayal/CellSelection.h"

#include <s57/store/CellDirectory.h>
#include <s57/store/SencState.h>

#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cell_selection_test {

using s57::CCellQuery;
using s57::CChartDisplaySettings;

uint16_t Enc(uint8_t usage) { return static_cast<uint16_t>(0x100 | usage); }

s57::CCellDirectoryEntry Entry(const wchar_t* name, uint16_t productAndUsage, uint32_t scale) {
  s57::CCellDirectoryEntry e;
  e.identifier = s57::SCellIdentifier(name, productAndUsage);
  e.compilationScale = scale;
  return e;
}

std::string Bands(const CCellQuery& q) {
  std::string out;
  for (const s57::SCellQueryBand& b : q.bands) {
    if (!out.empty()) out += ", ";
    out += std::to_string(b.productAndUsage >> 8) + "/" + std::to_string(b.productAndUsage & 0xFF) + "(" +
           std::to_string(b.kind) + ")";
  }
  return out;
}

// Machine settings of their own for each test.
class CellSelection : public testing::Test {
protected:
  void SetUp() override {
    if (const char* previous = std::getenv("QV_REGISTRY_MACHINE_DIR")) m_previous = previous;
    std::string pattern = (std::filesystem::temp_directory_path() / "cell-selection-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    setenv("QV_REGISTRY_MACHINE_DIR", m_folder.c_str(), 1);
    qvx::SetApplicationRegistryKey(L"Quarvane", L"CellSelectionTest");
  }
  void TearDown() override {
    if (m_previous.empty())
      unsetenv("QV_REGISTRY_MACHINE_DIR");
    else
      setenv("QV_REGISTRY_MACHINE_DIR", m_previous.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  static double Stored(const wchar_t* name) {
    qvx::CProfileLocalMachine settings(L"S57 Chart Settings");
    return settings.GetDouble(name, -1.0, false);
  }
  static void Store(const wchar_t* name, double value) {
    qvx::CProfileLocalMachine settings(L"S57 Chart Settings");
    settings.SetDouble(name, value);
  }

  static CCellQuery DrawQuery(const CChartDisplaySettings& settings, uint32_t scale,
                              const s57::SChartSettings& factors = {}) {
    CCellQuery q;
    s57::SetUpQuery(q, nullptr, pvc::CGeoRect::WholeWorld(), scale, false, false, settings, factors);
    return q;
  }

  std::string m_folder;
  std::string m_previous;
};

TEST_F(CellSelection, ReadChartSettingsReadsAndWritesBackBothFactors) {
  EXPECT_EQ(Stored(L"Group 1 Zoom Factor"), -1.0);
  const s57::SChartSettings defaults = s57::ReadChartSettings();
  EXPECT_EQ(defaults.group1Factor, 4.0);
  EXPECT_EQ(defaults.coverageFactor, 400.0);
  EXPECT_EQ(Stored(L"Group 1 Zoom Factor"), 4.0) << "the default is written back";
  EXPECT_EQ(Stored(L"Coverage Zoom Factor"), 400.0);

  Store(L"Group 1 Zoom Factor", 2.5);
  Store(L"Coverage Zoom Factor", 100.0);
  const s57::SChartSettings stored = s57::ReadChartSettings();
  EXPECT_EQ(stored.group1Factor, 2.5);
  EXPECT_EQ(stored.coverageFactor, 100.0);
  EXPECT_EQ(Stored(L"Coverage Zoom Factor"), 100.0);

  // Without rights to the machine hive the defaults still read.
  setenv("QV_REGISTRY_MACHINE_DIR", "/dev/null/machine", 1);
  const s57::SChartSettings unwritable = s57::ReadChartSettings();
  EXPECT_EQ(unwritable.group1Factor, 4.0);
  EXPECT_EQ(unwritable.coverageFactor, 400.0);
}

TEST_F(CellSelection, SetUpQueryFillsTheQueryFromTheSettings) {
  CChartDisplaySettings settings;
  settings.FullLengthLightSectorLines = true;
  CCellQuery q;
  q.mode = 3;
  q.bands = {{0x0101, 0}};
  s57::CSencAreaInterest owner;
  s57::CSencAreaInterest* const interest = &owner;
  const pvc::CGeoRect area(510000000, 500000000, 20000000, 10000000);
  s57::SetUpQuery(q, interest, area, 50000, true, true, settings, {2.0, 300.0});
  EXPECT_EQ(q.interest, interest);
  EXPECT_EQ(q.mode, 1);
  EXPECT_TRUE(q.lightSectors);
  EXPECT_EQ(q.area, area);
  EXPECT_EQ(q.scale, 50000u);
  EXPECT_TRUE(q.primary);
  EXPECT_TRUE(q.showPreviousCells);
  EXPECT_DOUBLE_EQ(q.zoom, 25.0 / 9.0);
  EXPECT_EQ(q.group1Factor, 2.0);
  EXPECT_EQ(q.coverageFactor, 300.0);
  // The default usages are the chart bands: ENC 6 down to 1 among them,
  // each walked again after the two smaller ones.
  CCellQuery expected;
  s57::BuildBandList(expected, s57::SencBandList());
  EXPECT_EQ(Bands(q), Bands(expected));
  EXPECT_NE(Bands(q).find("1/6(2)"), std::string::npos);
  // Empty filters leave the query on the shared empty sets.
  EXPECT_EQ(q.cellFilter, &CCellQuery::EmptyCellFilter());
  EXPECT_EQ(q.featureFilter, &CCellQuery::EmptyFeatureFilter());
  EXPECT_FALSE(q.cellFilterInclusive);
  EXPECT_FALSE(q.featureFilterInclusive);
  // Light sectors drawn full length: class 4 in place of 3.
  const auto cell = Entry(L"AA5C1ABC", Enc(5), 22000);
  EXPECT_EQ(s57::CCellScaleClassifier(q).RateCell(&cell), 4);
}

// 10.103's cases that go through the settings record and the machine
// settings: zoom factors 1 and 10, usages from the record, and a Group 1
// factor of 0 read from "S57 Chart Settings".
TEST_F(CellSelection, ClassesThroughSettingsAndMachineSettings) {
  const auto cell = Entry(L"US5HA24M", Enc(5), 22000);
  struct Row {
    int32_t zoomFactor;
    uint32_t scale;
    int cls;
    const char* why;
  };
  const Row rows[] = {
      {1, 21999, 3, "zoom 1: full up to the compilation scale"},
      {1, 22000, 2, "zoom 1: T0 22,000"},
      {1, 87999, 2, "zoom 1: T2 88,000"},
      {1, 88000, 1, "zoom 1: beyond T2"},
      {1, 8799999, 1, "zoom 1: T1 8,800,000"},
      {1, 8800000, 0, "zoom 1: beyond T1"},
      {10, 219999, 3, "zoom 10: T0 220,000"},
      {10, 220000, 2, "zoom 10: beyond T0"},
      {10, 879999, 2, "zoom 10: T2 880,000"},
      {10, 87999999, 1, "zoom 10: T1 88,000,000"},
      {10, 88000000, 0, "zoom 10: beyond T1"},
      {5, 50000, 3, "defaults at 1:50,000"},
      {5, 100000, 2, "defaults at 1:100,000"},
      {5, 1000000, 1, "defaults at 1:1,000,000"},
      {5, 30000000, 0, "defaults at 1:30,000,000"},
  };
  for (const Row& row : rows) {
    CChartDisplaySettings settings;
    settings.CompilationScaleZoomFactor = row.zoomFactor;
    const CCellQuery q = DrawQuery(settings, row.scale, s57::ReadChartSettings());
    EXPECT_EQ(q.zoom, s57::CompilationScaleZoom(row.zoomFactor)) << row.why;
    EXPECT_EQ(s57::CCellScaleClassifier(q).RateCell(&cell), row.cls) << row.why;
  }

  // Usages 6 down to 1 from the record; disabled entries make no band.
  CChartDisplaySettings settings;
  settings.SetUsages({{s57::SProductAndUsage(1, 6), true}, {s57::SProductAndUsage(25, 1), false},
                      {s57::SProductAndUsage(1, 5), true}, {s57::SProductAndUsage(1, 4), true},
                      {s57::SProductAndUsage(1, 3), true}, {s57::SProductAndUsage(1, 2), true},
                      {s57::SProductAndUsage(1, 1), true}});
  EXPECT_EQ(Bands(DrawQuery(settings, 50000)),
            "1/6(2), 1/5(2), 1/4(2), 1/6(1), 1/3(2), 1/5(1), 1/2(2), 1/4(1), 1/1(0), 1/3(1), 1/2(1)");
  settings.SetUsages({{s57::SProductAndUsage(1, 3), true}, {s57::SProductAndUsage(1, 5), false}});
  EXPECT_EQ(Bands(DrawQuery(settings, 50000)), "1/3(0)");
  settings.SetUsages({});
  EXPECT_EQ(Bands(DrawQuery(settings, 50000)), "");

  // "Group 1 Zoom Factor" 0: T2 0, so the chart draw never gives class 2.
  Store(L"Group 1 Zoom Factor", 0.0);
  const s57::SChartSettings factors = s57::ReadChartSettings();
  EXPECT_EQ(factors.group1Factor, 0.0);
  for (uint32_t scale : {61111u, 100000u, 244443u, 1000000u}) {
    const CCellQuery q = DrawQuery(CChartDisplaySettings(), scale, factors);
    EXPECT_EQ(s57::T2(q, 22000), 0u);
    EXPECT_EQ(s57::CCellScaleClassifier(q).RateCell(&cell), 1) << scale;
  }
  EXPECT_EQ(s57::CCellScaleClassifier(DrawQuery(CChartDisplaySettings(), 61110, factors)).RateCell(&cell), 3);
}

TEST_F(CellSelection, FiltersReachTheQuery) {
  const s57::SCellIdentifier a(L"AA5C1ABC", Enc(5)), b(L"AA4C1XMS", Enc(4));
  CChartDisplaySettings settings;
  settings.SetCellFilter({a});
  settings.CellFilterInclusive = true;
  settings.SetFeatureFilter({{a, {550, 7, 1}}, {a, {550, 9, 1}}});
  settings.FeatureFilterInclusive = true;
  const CCellQuery q = DrawQuery(settings, 50000);
  EXPECT_EQ(q.cellFilter, &settings.CellFilter);
  EXPECT_TRUE(q.cellFilterInclusive);
  EXPECT_EQ(q.featureFilter, &settings.FeatureFilter);
  EXPECT_TRUE(q.featureFilterInclusive);
  EXPECT_TRUE(s57::PassesCellFilter(q, a));
  EXPECT_FALSE(s57::PassesCellFilter(q, b));
  EXPECT_EQ(s57::FeatureFilterForCell(q, a), (s57::FeatureIdentifierSet{{550, 7, 1}, {550, 9, 1}}));
  EXPECT_EQ(&s57::FeatureFilterForCell(q, b), &CCellQuery::EmptyFeatureIdentifiers());

  // An empty inclusive cell filter draws no cell; an empty exclusive one all.
  CChartDisplaySettings none;
  none.CellFilterInclusive = true;
  EXPECT_FALSE(s57::PassesCellFilter(DrawQuery(none, 50000), a));
  EXPECT_TRUE(s57::PassesCellFilter(DrawQuery(CChartDisplaySettings(), 50000), a));
}

} // namespace cell_selection_test
