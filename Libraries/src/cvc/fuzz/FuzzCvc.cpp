// Fuzz entry point of the shoreline file reader: the input is a whole file
// image. The directory is opened over it, queried for the whole world and
// for a small rectangle across 180 degrees, and every feature found is read:
// its identifier, and the positions of its lines, outlines and rings. Then
// the shoreline is drawn through a small world view and a view across 180
// degrees at each level's scale.
#include <cvc/FeatureHandle.h>
#include <cvc/SpatialIndex.h>
#include <cvc/WvsDrawingList.h>
#include <plat/gdi/DeviceContext.h>
#include <vc/GeoPix_MercatorWGS84.h>

#include <env/Exception.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>

namespace {

// Positions drained per input, so that one input cannot run for long.
constexpr int64_t kFuzzCvcPositionBudget = 200000;

template <class TEnumeration>
int64_t FuzzCvcDrain(TEnumeration* e, int64_t budget)
{
    if (!e || !e->pEnumerator)
        return budget;
    pvc::CGeoPos p;
    while (budget > 0 && e->pEnumerator->Next(p))
        --budget;
    return budget;
}

int64_t FuzzCvcFeature(const cvc::CFeatureHandle& fh, const cvc::CReader& cell, int64_t budget)
{
    (void)fh.IdAsString();
    (void)fh.ObjectClass();
    const pvc::CGeoRect clip = fh.Bounds();
    const cvc::CCylindricalPositionReader positions(cell);
    if (fh.Primitive() == 2) {
        cvc::CFeatureHandle::CLine line(fh, positions);
        while (budget > 0 && line.NextPart())
            budget = FuzzCvcDrain(line.CreateVertexEnumerator(clip), budget - 1);
    } else if (fh.Primitive() == 3) {
        cvc::CFeatureHandle::CAreaOutline outline(fh, positions);
        while (budget > 0 && outline.NextPart())
            budget = FuzzCvcDrain(outline.CreateVertexEnumerator(clip), budget - 1);
        cvc::CFeatureHandle::CArea area(fh, positions);
        while (budget > 0 && area.NextRing())
            budget = FuzzCvcDrain(area.CreateVertexEnumerator(clip, clip, clip), budget - 1);
    }
    return budget;
}

void FuzzCvcQuery(const cvc::CDirectory& dir, const pvc::CGeoRect& query, int64_t& budget)
{
    cvc::CDirectory::CIterator it(dir, query);
    while (budget > 0 && it.NextCellSet()) {
        while (budget > 0 && it.NextCell()) {
            while (budget > 0 && it.NextFeature()) {
                try {
                    budget = FuzzCvcFeature(it.Feature(), it.Cell(), budget - 1);
                } catch (const env::CExceptionUser&) {
                    // a damaged feature ends its own reading only
                }
            }
        }
    }
}

void FuzzCvcDraw(const cvc::CDirectory& dir)
{
    constexpr int kSide = 48;
    cvc::CWvsDrawingList list;
    list.SetDirectory(std::shared_ptr<const cvc::CDirectory>(std::shared_ptr<void>(), &dir));
    CWvsDisplaySettingsData settings;
    settings.backgroundColour = 0xFF000080;
    list.SetSettings(settings);
    const auto dc = plat::gdi::DeviceContext::CreateImage(kSide, kSide);
    // The whole world, across 180 degrees at a middle level, the finest
    // level at the equator and in the Antarctic.
    for (const auto& [lat, lon, scale] : {std::tuple{0.0, 0.0, 200000000u}, std::tuple{0.0, 180.0, 10000000u},
                                          std::tuple{0.0, 0.0, 900000u}, std::tuple{-65.0, 10.0, 900000u}}) {
        vc::CGeoPix_MercatorWGS84 view;
        view.SetSize(plat::gdi::Size{kSide, kSide});
        view.SetDisplayScale(scale, plat::gdi::Point{-1, -1});
        view.SetPosition(pvc::CGeoPoint(lat, lon), plat::gdi::Point{-1, -1});
        try {
            list.Draw(*dc, plat::gdi::RectL{0, 0, kSide, kSide}, view);
        } catch (const env::CExceptionUser&) {
            // a damaged cell ends this drawing
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    try {
        const cvc::CDirectory dir(data, static_cast<uint32_t>(size));
        int64_t budget = kFuzzCvcPositionBudget;
        FuzzCvcQuery(dir, pvc::CGeoRect::WholeWorld(), budget);
        FuzzCvcQuery(dir, pvc::CGeoRect::FromAngles(10, -10, -175, 175), budget);
        if (budget > 0)
            FuzzCvcDraw(dir);
    } catch (const env::CExceptionUser&) {
        // refused files and damaged cells end the reading
    }
    return 0;
}
