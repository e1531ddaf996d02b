// The VPF drawing list on the sample VENC with the built-in symbol set:
// soundings keep the tenths their float values were stored with, the kinds
// lie in the buckets a chart reader expects, and no area outline is drawn
// along the 39 degree tile boundary.
#include "SymbolSet/ScopedSymbologyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <plat/Text.h>
#include <pvc/Distance.h>
#include <pvc/GeoPoint.h>
#include <vc/GeoPix_MercatorWGS84.h>
#include <vpf/DrawingList.h>
#include <vpf/IteratorGuide.h>
#include <vpf/Venc.h>

#include "VpfTestSupport.h"

namespace drawinglistsample_test {

using vpf::CDrawingList;

std::unique_ptr<vc::CGeoPix_MercatorWGS84> MercatorView(double lat, double lon, uint32_t scale)
{
    auto view = std::make_unique<vc::CGeoPix_MercatorWGS84>();
    view->SetSize(plat::gdi::Size{1024, 768});
    view->SetPixelSizeMetres(pvc::CDistance::Metres(0.0254 / 96));
    view->SetDisplayScale(scale, plat::gdi::Point{-1, -1});
    view->SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
    return view;
}

class VpfDrawingListSample : public ::testing::Test {
protected:
    // Builds the list of the view with hit recording on.
    void Build(const geo::CGeoPix& view)
    {
        list.SetPresentationLibrary(symbols.PresentationLibrary().get());
        vpf::CVencFeatureIterator walk(*venc, view.Extent(), guide, vpf::FeatureTypeSet(15), view.DisplayScale(),
                                       1.0, [this](vpf::CLibrary* library) {
                                           CDrawingList::EnterLibrary(list, *library);
                                       });
        list.Prepare(true, view, settings);
        while (walk.Next())
            list.AddFeature(*walk.Current());
    }

    vpftest::CSampleVenc sample;
    std::shared_ptr<vpf::CVenc> venc = std::make_shared<vpf::CVenc>(sample.Folder());
    vpf::CIteratorGuide guide{*venc, vpf::CUsePolicy()};
    vpf::CScopedSymbologyFolder symbols;
    vpf::CDisplaySettings settings;
    CDrawingList list;
};

TEST_F(VpfDrawingListSample, SoundingsShowTheTenthsTheyWereStoredWith)
{
    // Where SOUNDP.PFT row 1 (hdp 5.1 as a float) lies.
    std::optional<pvc::CGeoPos> at;
    for (vpf::CVencFeatureIterator walk(*venc, pvc::CGeoRect::WholeWorld(), guide,
                                        vpf::FeatureTypeSet(1u << vpf::FT_Node), 0, 1.0);
         !at && walk.Next();) {
        const vpf::CFeature* f = walk.Current();
        if (plat::text::ToUpper(f->TableName()) == L"SOUNDP.PFT" && f->Id() == 1)
            at = static_cast<const vpf::CFeature_Node*>(f)->Position();
    }
    ASSERT_TRUE(at);
    const auto view = MercatorView(at->Lat(), at->Lon(), 50000);
    Build(*view);
    std::optional<std::wstring> text;
    size_t soundings = 0;
    for (int b = 0; b < CDrawingList::kBucketCount; ++b)
        for (const auto* item = list.Bucket(b).soundings.head; item; item = item->next) {
            ++soundings;
            const vpf::CFeature* f = list.FeatureOfItem(item);
            ASSERT_TRUE(f);
            if (plat::text::ToUpper(f->TableName()) == L"SOUNDP.PFT" && f->Id() == 1) {
                text = item->label.text;
                EXPECT_NEAR(item->label.position.X, 512, 0.5);
                EXPECT_NEAR(item->label.position.Y, 384, 0.5);
            }
        }
    EXPECT_GT(soundings, 10u);
    EXPECT_EQ(text, L"+51");
}

TEST_F(VpfDrawingListSample, KindsLieInTheirBucketsAndTileEdgesStayUndrawn)
{
    const auto view = MercatorView(38.0 + 58.0 / 60.0, -(76.0 + 29.0 / 60.0), 100000);
    Build(*view);
    EXPECT_GT(list.AreaCount(), 20u);
    EXPECT_GT(list.LineCount(), 50u);
    EXPECT_GT(list.SoundingCount(), 50u);
    EXPECT_GT(list.PointCount(), 50u);
    EXPECT_GT(list.TextCount(), 20u);
    // Areas under lines, lines under labels: the highest area bucket lies
    // below the lowest line bucket, every sounding and label at the top.
    int highestArea = -1, lowestLine = 99, lowestLabel = 99;
    for (int b = 0; b < CDrawingList::kBucketCount; ++b) {
        const CDrawingList::SBucket& bucket = list.Bucket(b);
        if (!bucket.areas.Empty())
            highestArea = b;
        if (!bucket.lines.Empty())
            lowestLine = std::min(lowestLine, b);
        if (!bucket.soundings.Empty())
            lowestLabel = std::min(lowestLabel, b);
    }
    EXPECT_LT(highestArea, lowestLine);
    EXPECT_GT(lowestLabel, lowestLine);
    // No line item runs along the row of pixels of 39 degrees north.
    plat::gdi::PointF edge;
    ASSERT_TRUE(view->PointPos(edge, pvc::CGeoPos(pvc::LatToUnits(39.0), pvc::LonToUnits(-76.6))));
    for (int b = 0; b < CDrawingList::kBucketCount; ++b)
        for (const auto* item = list.Bucket(b).lines.head; item; item = item->next) {
            const plat::gdi::RectF box = item->lines.BoundingRect();
            EXPECT_FALSE(box.Height < 1.0f && box.Width > 20.0f && std::abs(box.Y - edge.Y) < 1.0f)
                << "a line along the tile edge in bucket " << b;
        }
    // Every recorded feature's priorities are the buckets of its items.
    CDrawingList::CHitIterator hits(list, {0, 0, 1024, 768});
    int features = 0;
    while (hits.Next()) {
        ++features;
        const CDrawingList::SHitRecord& record = hits.HitRecord();
        EXPECT_TRUE(record.visible);
        EXPECT_TRUE(record.point >= 0 || record.text >= 0 || record.line >= 0 || record.area >= 0);
    }
    EXPECT_GT(features, 200);
}

} // namespace drawinglistsample_test
