// The derived attributes of a real cell built from its base file: the NOAA
// harbour cell US5HA24M (counts of M_COVR and DEPCNT features from GDAL's
// ogrinfo, data/README.md).
#include <s57/model/Cell.h>

#include <s57/records/CellUpdateLogAndCheckSettings.h>
#include <s57/model/FeatureGeometry.h>
#include <s57/model/Vector_Edge.h>

#include <qvx/ProgressMonitor.h>

#include "CellDeriveFixture.h"
#include "S57TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

using namespace s57test;

// Loads one real cell and reads back what its build derived, without starting the derivation
// itself. One pass over the features checks the coverage facts and collects the edges, with the
// values that contours could have given them. The edge texts are checked only after that pass,
// because a shared edge can be judged only once every contour on it is known. The collected edge
// pointers belong to the cell, which must stay alive until the end.
TEST(CellDeriveSample, HarbourCellCoverageFactsAndContourEdges)
{
    const auto image = s57test::ReadBytes(std::filesystem::path(QV_SHARED_DATA) /
                                          "s57/noaa_US5HA24M/US5HA24M/US5HA24M.000");
    ASSERT_FALSE(image.empty());
    qvx::CProgressMonitor monitor;
    s57::CCell cell;
    // The coverage features are expected to carry the cell name passed here.
    cell.LoadFromMemoryImage(image.data(), uint32_t(image.size()), false, monitor, nullptr,
                             s57::CCellUpdateLogAndCheckSettings::Defaults(), L"US5HA24M", 0.00003);

    int coverage = 0, contours = 0;
    // The contour values (one decimal, "V") each contour edge may carry: the
    // last contour met on a shared edge sets it.
    std::map<const s57::CVector_Edge*, std::set<std::wstring>> contourValues;
    // A set, so an edge shared by several features is checked and counted once.
    std::set<const s57::CVector_Edge*> allEdges;
    for (s57::CCell::CFeatureIterator it(cell, false); it.Next();) {
        const s57::CFeature& f = *it.Current();
        if (f.ObjectCode() == 302) {
            ++coverage;
            EXPECT_EQ(DerivedValue(f.Attributes(), s57::kAttrCompilationScale), L"15000");
            EXPECT_EQ(DerivedValue(f.Attributes(), s57::kAttrOfficial), L"1");
            EXPECT_EQ(DerivedValue(f.Attributes(), s57::kAttrCellName), L"US5HA24M");
            EXPECT_EQ(DerivedCount(f.Attributes(), s57::kAttrCellName), 1);
        }
        // Features that hold no edges give null here and are passed over.
        if (const auto* edges = dynamic_cast<const s57::CFeatureEdges*>(&f))
            allEdges.insert(edges->Edges().begin(), edges->Edges().end());
        // The geometry check is what makes the static cast to a line below valid.
        if (f.ObjectCode() == 43 && f.Geometry() == s57::FG_Line) {
            ++contours;
            double valdco = 0;
            f.GetAttributeDouble(174, valdco);
            char text[32];
            // A value of 5.5 becomes "5.5V", the form in which an edge text starts.
            std::snprintf(text, sizeof text, "%.1fV", valdco);
            for (const s57::CVector_Edge* e : static_cast<const s57::CFeature_Line&>(f).Edges())
                contourValues[e].insert(std::wstring(text, text + std::char_traits<char>::length(text)));
        }
    }
    EXPECT_EQ(coverage, 2);
    EXPECT_EQ(contours, 166);
    ASSERT_FALSE(contourValues.empty());
    for (const auto& [edge, values] : contourValues) {
        const std::wstring text = DerivedValue(edge->Attributes(), s57::kAttrEdgeDepths);
        bool found = false;
        // rfind from position 0 is a prefix test: "10.0V5.0A10.0BDX" passes for "10.0V".
        for (const auto& v : values)
            found = found || text.rfind(v, 0) == 0;
        EXPECT_TRUE(found) << std::string(text.begin(), text.end());
        EXPECT_EQ(DerivedCount(edge->Attributes(), s57::kAttrEdgeDepths), 1);
        EXPECT_EQ(DerivedCount(edge->Attributes(), s57::kAttrMidPoint), 1);
    }
    // Every edge text of the cell keeps its form.
    const std::wregex form(LR"(^(-?\d+\.\dV|v)(-?\d+\.\dA|a)(-?\d+\.\dB|b)[WD]Xp?l?s?$)");
    int texts = 0;
    for (const s57::CVector_Edge* e : allEdges) {
        std::wstring text;
        // An edge may go without a text; only those that have one must match the form.
        if (!e->Attributes().Find(s57::kAttrEdgeDepths, text))
            continue;
        ++texts;
        EXPECT_TRUE(std::regex_match(text, form)) << std::string(text.begin(), text.end());
    }
    // Each contour edge was found to have a text, so fewer matches than contour edges would mean
    // the loop had skipped some.
    EXPECT_GE(texts, int(contourValues.size()));
}
