// The world shoreline, graticule and VPF display settings objects and the
// grid pens as the SDK makes them (drawing objects make one of each; clients
// never create them): their defaults, values stored as given, pens and
// feature sets held by reference, and copies that read every field back
// equal or are refused.
#include "ComTestSupport.h"

#include "com/GridDisplaySettings.h"
#include "com/GridPen.h"
#include "com/VPFDisplaySettings.h"
#include "com/VPFFeatureSet.h"
#include "com/WVSDisplaySettings.h"

#include <plat/com/ErrorInfo.h>
#include <plat/com/Variant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace com_chart_overlay_settings_test {

using namespace plat::com;
using chartcom::CGridDisplaySettings;
using chartcom::CGridPen;
using chartcom::CVPFDisplaySettings;
using chartcom::CVPFFeatureSet;
using chartcom::CWVSDisplaySettings;

// A NaN never compares equal, not even to itself, so a copy that is checked by comparing fields
// cannot pass. The tests use it to make a Copy be refused.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The text in brackets stands in when no error information was left, so a call that set none shows
// up as a readable mismatch instead of an access to an empty optional.
std::wstring LastErrorText()
{
    const std::optional<CErrorInfo> info = GetErrorInfo();
    return info ? info->description : std::wstring(L"(no error information)");
}

// The check is EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so
// cannot be used in a function that returns one. After a failed Create the test goes on with
// whatever pointer is held.
template <class T, class Itf>
CComPtr<Itf> Made()
{
    CComPtr<Itf> made;
    EXPECT_EQ(T::Create(&made), S_OK);
    return made;
}

// A static_cast checks nothing: T must be the class that really stands behind the interface, as it
// is for objects from Made. The reference adds no count, so the CComPtr must outlive it.
template <class T, class Itf>
T& ObjectOf(const CComPtr<Itf>& itf)
{
    return *static_cast<T*>(itf.Get());
}

// The copy as ICloneable::Clone hands it out.
template <class Itf>
CComPtr<Itf> Cloned(IUnknown& object, const GUID& iid)
{
    CComPtr<ICloneable> cloneable;
    EXPECT_EQ(object.QueryInterface(IID_ICloneable, cloneable.Out()), S_OK);
    CComPtr<Itf> copy;
    // Without ICloneable there is nothing to call, so a null pointer goes back and the caller has
    // to test for it.
    if (!cloneable)
        return copy;
    CComVariant clone;
    EXPECT_EQ(cloneable->Clone(&clone), S_OK);
    // Clone answers in a VARIANT and the object is expected there as VT_UNKNOWN. With another type
    // or a null pointer the copy stays null and nothing fails here, so the callers check the
    // result themselves.
    if (clone.vt == VT_UNKNOWN && clone.punkVal) {
        EXPECT_EQ(clone.punkVal->QueryInterface(iid, copy.Out()), S_OK);
    }
    return copy;
}

using OverlaySettingsTest = com_test_support::ComRegistryTest;

// --- world shoreline

struct SWvsField {
    // One row is a property as a pair of member pointers with the value to put. The same table
    // drives the writing and the reading back, so a property added to it is covered in the
    // original, the copy and the clone at once.
    const char* name;
    HRESULT (IWVSDisplaySettings::*put)(uint32_t);
    HRESULT (IWVSDisplaySettings::*get)(uint32_t*);
    uint32_t value;
};

// The float counterpart of SWvsField, separate because the member pointer types differ.
struct SWvsWidth {
    const char* name;
    HRESULT (IWVSDisplaySettings::*put)(float);
    HRESULT (IWVSDisplaySettings::*get)(float*);
    float value;
};

TEST_F(OverlaySettingsTest, ShorelineSettingsStartFromTheValueObjectDefaultsAndCopyEveryField)
{
    CComPtr<IWVSDisplaySettings> wvs = Made<CWVSDisplaySettings, IWVSDisplaySettings>();
    // The three variables start at values other than the expected defaults, so a getter that
    // answers S_OK without writing is noticed.
    uint32_t colour = 0;
    float width = 0;
    VARIANT_BOOL show = VARIANT_FALSE;
    ASSERT_EQ(wvs->get_LandColour(&colour), S_OK);
    EXPECT_EQ(colour, 0xFFC4FFC4u);
    ASSERT_EQ(wvs->get_BorderColour(&colour), S_OK);
    // With alpha in the top byte, as in the colours below, the border starts at 0x7F, about half
    // transparent, while land starts opaque at 0xFF.
    EXPECT_EQ(colour, 0x7FC4C4C4u);
    ASSERT_EQ(wvs->get_RiverWidth(&width), S_OK);
    EXPECT_EQ(width, 2.0f);
    ASSERT_EQ(wvs->get_Show(&show), S_OK);
    EXPECT_EQ(show, VARIANT_TRUE);
    EXPECT_EQ(wvs->get_LandColour(nullptr), E_POINTER);

    // Every field changed, to values no check refuses: alpha 0, a negative width.
    const SWvsField colours[] = {
        {"LandColour", &IWVSDisplaySettings::put_LandColour, &IWVSDisplaySettings::get_LandColour, 0x00123456},
        {"LandOutlineColour", &IWVSDisplaySettings::put_LandOutlineColour, &IWVSDisplaySettings::get_LandOutlineColour,
         0x01020304},
        {"LakeColour", &IWVSDisplaySettings::put_LakeColour, &IWVSDisplaySettings::get_LakeColour, 0x11111111},
        {"BorderColour", &IWVSDisplaySettings::put_BorderColour, &IWVSDisplaySettings::get_BorderColour, 0x22222222},
        {"RiverColour", &IWVSDisplaySettings::put_RiverColour, &IWVSDisplaySettings::get_RiverColour, 0x33333333},
        {"LakeOutlineColour", &IWVSDisplaySettings::put_LakeOutlineColour, &IWVSDisplaySettings::get_LakeOutlineColour,
         0x44444444},
        {"AntarcticaColour", &IWVSDisplaySettings::put_AntarcticaColour, &IWVSDisplaySettings::get_AntarcticaColour,
         0x55555555},
        {"AntarcticaOutlineColour", &IWVSDisplaySettings::put_AntarcticaOutlineColour,
         &IWVSDisplaySettings::get_AntarcticaOutlineColour, 0x66666666},
    };
    // The values differ from row to row, so two fields swapped in a copy would be seen. All four
    // are exact in binary, which allows the comparison without a tolerance.
    const SWvsWidth widths[] = {
        {"LandOutlineWidth", &IWVSDisplaySettings::put_LandOutlineWidth, &IWVSDisplaySettings::get_LandOutlineWidth,
         -1.5f},
        {"BorderWidth", &IWVSDisplaySettings::put_BorderWidth, &IWVSDisplaySettings::get_BorderWidth, 0.25f},
        {"RiverWidth", &IWVSDisplaySettings::put_RiverWidth, &IWVSDisplaySettings::get_RiverWidth, 7.0f},
        {"LakeOutlineWidth", &IWVSDisplaySettings::put_LakeOutlineWidth, &IWVSDisplaySettings::get_LakeOutlineWidth,
         3.5f},
    };
    for (const SWvsField& f : colours)
        ASSERT_EQ((wvs.Get()->*f.put)(f.value), S_OK) << f.name;
    for (const SWvsWidth& f : widths)
        ASSERT_EQ((wvs.Get()->*f.put)(f.value), S_OK) << f.name;
    // 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). It has to read back as VARIANT_TRUE
    // below, so a nonzero flag is brought to the proper value and not handed back raw.
    ASSERT_EQ(wvs->put_Show(2), S_OK);

    CComPtr<IWVSDisplaySettings> copy;
    ASSERT_EQ(wvs->Copy(&copy), S_OK);
    const CComPtr<IWVSDisplaySettings> clone = Cloned<IWVSDisplaySettings>(*wvs.Get(), IID_IWVSDisplaySettings);
    // The original goes through the same reads first. A put that stored the wrong value therefore
    // fails on the first pass and is not taken for a copying error.
    for (IWVSDisplaySettings* read : {wvs.Get(), copy.Get(), clone.Get()}) {
        ASSERT_NE(read, nullptr);
        for (const SWvsField& f : colours) {
            ASSERT_EQ((read->*f.get)(&colour), S_OK);
            EXPECT_EQ(colour, f.value) << f.name;
        }
        for (const SWvsWidth& f : widths) {
            ASSERT_EQ((read->*f.get)(&width), S_OK);
            EXPECT_EQ(width, f.value) << f.name;
        }
        ASSERT_EQ(read->get_Show(&show), S_OK);
        EXPECT_EQ(show, VARIANT_TRUE);
    }
    // Equal values would also be read if Copy handed out the same object again, so the identity is
    // checked too.
    EXPECT_NE(copy.Get(), wvs.Get());

    // The put accepts NaN like any other width; it is the comparison after copying that refuses
    // it.
    ASSERT_EQ(wvs->put_BorderWidth(kNaN), S_OK);
    // The raw pointer starts non-null on purpose: finding it null afterwards proves that Copy
    // wrote to it. It owns no reference, so overwriting it takes nothing away from the copy.
    IWVSDisplaySettings* failed = copy.Get();
    EXPECT_EQ(wvs->Copy(&failed), E_FAIL);
    EXPECT_EQ(failed, nullptr) << "a copy that is not exact is released";
    EXPECT_EQ(LastErrorText(), L"Failed to copy WVS display settings exactly (contact Quarvane)");
    // A null out pointer gives E_INVALIDARG from Copy but E_POINTER from the getters.
    EXPECT_EQ(wvs->Copy(nullptr), E_INVALIDARG);
}

// --- graticule

CComPtr<IGridPen> PenIn(IGridDisplaySettings& grid, int place)
{
    // Places count from 1, and a place other than 1 or 2 means the third pen.
    CComPtr<IGridPen> pen;
    EXPECT_EQ(place == 1 ? grid.get_GridPen1(&pen) : place == 2 ? grid.get_GridPen2(&pen) : grid.get_GridPen3(&pen),
              S_OK);
    return pen;
}

TEST_F(OverlaySettingsTest, GridSettingsFilledFromARecordReadItsValuesAndPens)
{
    GridDrawSettingsData record;
    record.show = false;
    record.showLabels = false;
    record.labelColour = 0xFF000000;
    // A default pen record is what the loop below reads back from the three places: opaque black,
    // width 1, solid and shown.
    record.primary = record.secondary = record.tertiary = GridPenData();
    CComPtr<IGridDisplaySettings> grid = Made<CGridDisplaySettings, IGridDisplaySettings>();
    ObjectOf<CGridDisplaySettings>(grid).FromRecord(record);

    // The flag starts true and the style below starts dashed, the opposite of what is expected, so
    // an unwritten result cannot pass.
    VARIANT_BOOL flag = VARIANT_TRUE;
    ASSERT_EQ(grid->get_Show(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    ASSERT_EQ(grid->get_ShowLabels(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    uint32_t colour = 0;
    ASSERT_EQ(grid->get_LabelColour(&colour), S_OK);
    EXPECT_EQ(colour, 0xFF000000u);
    for (int place : {1, 2, 3}) {
        CComPtr<IGridPen> pen = PenIn(*grid.Get(), place);
        float width = 0;
        PenStyle style = PS_Dashed;
        ASSERT_EQ(pen->get_Colour(&colour), S_OK);
        ASSERT_EQ(pen->get_Width(&width), S_OK);
        ASSERT_EQ(pen->get_Style(&style), S_OK);
        ASSERT_EQ(pen->get_Show(&flag), S_OK);
        EXPECT_EQ(colour, 0xFF000000u) << place;
        EXPECT_EQ(width, 1.0f) << place;
        EXPECT_EQ(style, PS_Solid) << place;
        EXPECT_EQ(flag, VARIANT_TRUE) << place;
        EXPECT_EQ(PenIn(*grid.Get(), place).Get(), pen.Get()) << "the held pen itself, each time";
    }

    CComPtr<IGridPen> pen = PenIn(*grid.Get(), 1);
    // The style 2 is accepted with S_OK but not kept: the pen reads back as solid. This differs
    // from the line types of the geographic shapes, which are stored unchecked.
    ASSERT_EQ(pen->put_Style(static_cast<PenStyle>(2)), S_OK);
    PenStyle style = PS_Dashed;
    ASSERT_EQ(pen->get_Style(&style), S_OK);
    EXPECT_EQ(style, PS_Solid);
    ASSERT_EQ(pen->put_Style(PS_Dashed), S_OK);
    ASSERT_EQ(pen->get_Style(&style), S_OK);
    EXPECT_EQ(style, PS_Dashed);
}

TEST_F(OverlaySettingsTest, GridPensAreHeldByReferenceAndTheRecordReadsThePensHeldNow)
{
    CComPtr<IGridDisplaySettings> grid = Made<CGridDisplaySettings, IGridDisplaySettings>();
    // The second place's pen is taken and then put into the first place as well, which drops the
    // pen that was there. From here on, one change to this object shows in two places.
    CComPtr<IGridPen> secondary = PenIn(*grid.Get(), 2);
    ASSERT_EQ(grid->put_GridPen1(secondary.Get()), S_OK);
    EXPECT_EQ(PenIn(*grid.Get(), 1).Get(), secondary.Get()) << "both places hold one object";
    ASSERT_EQ(secondary->put_Colour(0xFF00FF00), S_OK);
    // The colour was changed after the pen was put in place. The record still shows it, because
    // ToRecord reads the pens at the time of the call and not at the time of the put.
    GridDrawSettingsData record = ObjectOf<CGridDisplaySettings>(grid).ToRecord();
    EXPECT_EQ(record.primary.colour, 0xFF00FF00u);
    EXPECT_EQ(record.secondary.colour, 0xFF00FF00u);
    // The third place still has its own pen, so it keeps the default black.
    EXPECT_EQ(record.tertiary.colour, 0xFF000000u);

    EXPECT_EQ(grid->put_GridPen1(nullptr), E_INVALIDARG);
    EXPECT_EQ(PenIn(*grid.Get(), 1).Get(), secondary.Get()) << "a refused put keeps the pen";

    // From a record: each pen record goes into the pen held in its place.
    record.primary.width = 3.0f;
    record.secondary.width = 4.0f; // the same object: the later place wins
    record.tertiary.dashed = true;
    record.labelColour = 0x80004000;
    record.show = true;
    // Places one and two hold the same pen, so FromRecord writes width 3 into it for the primary
    // and then 4 for the secondary. Filling the places in another order would change the result.
    ObjectOf<CGridDisplaySettings>(grid).FromRecord(record);
    float width = 0;
    ASSERT_EQ(secondary->get_Width(&width), S_OK);
    EXPECT_EQ(width, 4.0f);
    // Reading back gives 4 for the primary too, although its record said 3. With a shared pen, a
    // record does not come back as it went in.
    const GridDrawSettingsData back = ObjectOf<CGridDisplaySettings>(grid).ToRecord();
    EXPECT_EQ(back.primary.width, 4.0f);
    EXPECT_TRUE(back.tertiary.dashed);
    EXPECT_EQ(back.labelColour, 0x80004000u);
    EXPECT_TRUE(back.show);
}

TEST_F(OverlaySettingsTest, GridCopiesHaveTheirOwnPensAndOnlyThePensCopyIsChecked)
{
    CComPtr<IGridDisplaySettings> grid = Made<CGridDisplaySettings, IGridDisplaySettings>();
    ASSERT_EQ(grid->put_Show(VARIANT_TRUE), S_OK);
    ASSERT_EQ(grid->put_ShowLabels(VARIANT_TRUE), S_OK);
    ASSERT_EQ(grid->put_LabelColour(0x12345678), S_OK);
    // A different property is changed in each of the three pens, so a copy that mixed up the
    // places or left a pen at its defaults would not compare equal.
    ASSERT_EQ(PenIn(*grid.Get(), 2)->put_Width(2.5f), S_OK);
    ASSERT_EQ(PenIn(*grid.Get(), 3)->put_Style(PS_Dashed), S_OK);
    ASSERT_EQ(PenIn(*grid.Get(), 1)->put_Show(VARIANT_FALSE), S_OK);

    CComPtr<IGridDisplaySettings> copy;
    ASSERT_EQ(grid->Copy(&copy), S_OK);
    const CComPtr<IGridDisplaySettings> clone = Cloned<IGridDisplaySettings>(*grid.Get(), IID_IGridDisplaySettings);
    for (IGridDisplaySettings* read : {copy.Get(), clone.Get()}) {
        ASSERT_NE(read, nullptr);
        // The records are compared by value and include the three pens; the loop after it shows
        // that the pen objects behind the equal values are separate ones.
        EXPECT_TRUE(static_cast<CGridDisplaySettings*>(read)->ToRecord() == ObjectOf<CGridDisplaySettings>(grid).ToRecord());
        for (int place : {1, 2, 3})
            EXPECT_NE(PenIn(*read, place).Get(), PenIn(*grid.Get(), place).Get()) << place;
    }
    ASSERT_EQ(PenIn(*copy.Get(), 2)->put_Width(9.0f), S_OK);
    float width = 0;
    ASSERT_EQ(PenIn(*grid.Get(), 2)->get_Width(&width), S_OK);
    EXPECT_EQ(width, 2.5f) << "changing the copy's pen leaves the original's";

    // A pen copy is checked; the pen's own Copy fails, the settings' does not.
    CComPtr<IGridPen> pen = PenIn(*grid.Get(), 3);
    CComPtr<IGridPen> penCopy;
    ASSERT_EQ(pen->Copy(&penCopy), S_OK);
    EXPECT_TRUE(ObjectOf<CGridPen>(penCopy).Data() == ObjectOf<CGridPen>(pen).Data());
    EXPECT_TRUE(Cloned<IGridPen>(*pen.Get(), IID_IGridPen));
    // This is the pen held in the settings' third place, so the NaN reaches both the pen's own
    // Copy here and the settings' Copy further down.
    ASSERT_EQ(pen->put_Width(kNaN), S_OK);
    IGridPen* failed = pen.Get();
    EXPECT_EQ(pen->Copy(&failed), E_FAIL);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(LastErrorText(), L"Failed to copy grid pen settings exactly (contact Quarvane)");
    CComPtr<IGridDisplaySettings> withNaN;
    // The settings are copied with S_OK although one pen could not be copied exactly on its own. A
    // client that needs exact pens has to check them itself.
    EXPECT_EQ(grid->Copy(&withNaN), S_OK);
    ASSERT_TRUE(withNaN);
    ASSERT_EQ(PenIn(*withNaN.Get(), 3)->get_Width(&width), S_OK);
    // An equality check would fail even for a correctly carried NaN, hence isnan.
    EXPECT_TRUE(std::isnan(width));
    EXPECT_EQ(grid->Copy(nullptr), E_INVALIDARG);
    EXPECT_EQ(pen->Copy(nullptr), E_INVALIDARG);
}

// --- VPF

TEST_F(OverlaySettingsTest, VpfSettingsDefaultsZoomFactorRangeAndFeatureSetByReference)
{
    CComPtr<IVPFDisplaySettings> vpf = Made<CVPFDisplaySettings, IVPFDisplaySettings>();
    VARIANT_BOOL flag = VARIANT_TRUE;
    // The three getters have the same signature, which is what lets the braced list deduce one
    // element type.
    for (auto get : {&IVPFDisplaySettings::get_SimplifiedSymbols, &IVPFDisplaySettings::get_ShallowPattern,
                     &IVPFDisplaySettings::get_TwoColourShadingForDepthZones}) {
        ASSERT_EQ((vpf.Get()->*get)(&flag), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    double value = 0;
    ASSERT_EQ(vpf->get_SafetyContourMetres(&value), S_OK);
    EXPECT_EQ(value, 10.0);
    ASSERT_EQ(vpf->get_ShallowContourMetres(&value), S_OK);
    EXPECT_EQ(value, 5.0);
    ASSERT_EQ(vpf->get_DeepContourMetres(&value), S_OK);
    EXPECT_EQ(value, 30.0);
    ASSERT_EQ(vpf->get_CompilationScaleZoomFactor(&value), S_OK);
    EXPECT_EQ(value, 1.0);
    // New settings already hold a feature set, an empty one, so the mask is 0.
    EXPECT_EQ(ObjectOf<CVPFDisplaySettings>(vpf).FeatureTypes(), 0u);

    // Both ends of the range are inclusive. 2.5 has to stay last, because the refusals below
    // expect it to be the factor still stored.
    for (double accepted : {0.001, 10.0, 2.5}) {
        ASSERT_EQ(vpf->put_CompilationScaleZoomFactor(accepted), S_OK);
        ASSERT_EQ(vpf->get_CompilationScaleZoomFactor(&value), S_OK);
        EXPECT_EQ(value, accepted);
    }
    // NaN needs a row of its own: a test written as "below 0.001 or above 10" is false twice for
    // NaN and would let it in.
    for (double refused : {0.0009, 10.0001, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(vpf->put_CompilationScaleZoomFactor(refused), E_INVALIDARG) << refused;
        EXPECT_EQ(LastErrorText(), L"Expecting a CompilationScaleZoomFactor value of 0.001..10");
        ASSERT_EQ(vpf->get_CompilationScaleZoomFactor(&value), S_OK);
        EXPECT_EQ(value, 2.5) << "the old factor is kept";
    }

    // Contours as given, negative or unordered.
    ASSERT_EQ(vpf->put_SafetyContourMetres(-4.0), S_OK);
    // Shallow 50 lies above deep 1 here. Nothing sorts or clamps the contours, so code that uses
    // them cannot rely on their order.
    ASSERT_EQ(vpf->put_ShallowContourMetres(50.0), S_OK);
    ASSERT_EQ(vpf->put_DeepContourMetres(1.0), S_OK);
    ASSERT_EQ(vpf->get_SafetyContourMetres(&value), S_OK);
    EXPECT_EQ(value, -4.0);
    ASSERT_EQ(vpf->get_ShallowContourMetres(&value), S_OK);
    EXPECT_EQ(value, 50.0);

    CComPtr<IVPFFeatureSet> held, again;
    ASSERT_EQ(vpf->get_FeatureSet(&held), S_OK);
    ASSERT_EQ(vpf->get_FeatureSet(&again), S_OK);
    EXPECT_EQ(held.Get(), again.Get());
    // The set from the getter is the one the settings use, so adding to it changes the mask
    // without a put: FT_Edge sets the bit with value 4.
    ASSERT_EQ(held->Add(FT_Edge), S_OK);
    EXPECT_EQ(ObjectOf<CVPFDisplaySettings>(vpf).FeatureTypes(), 4u);

    CComPtr<IVPFFeatureSet> clients = Made<CVPFFeatureSet, IVPFFeatureSet>();
    ASSERT_EQ(vpf->put_FeatureSet(clients.Get()), S_OK);
    // The edge added to the former set is gone from the mask, since put_FeatureSet exchanges the
    // whole set and does not merge the two.
    EXPECT_EQ(ObjectOf<CVPFDisplaySettings>(vpf).FeatureTypes(), 0u) << "a set without Add selects nothing";
    ASSERT_EQ(clients->Add(FT_Node), S_OK);
    EXPECT_EQ(ObjectOf<CVPFDisplaySettings>(vpf).FeatureTypes(), 1u) << "later changes to the set are seen";
    EXPECT_EQ(vpf->put_FeatureSet(nullptr), E_INVALIDARG);
    CComPtr<IVPFFeatureSet> kept;
    ASSERT_EQ(vpf->get_FeatureSet(&kept), S_OK);
    EXPECT_EQ(kept.Get(), clients.Get());
    EXPECT_EQ(vpf->get_FeatureSet(nullptr), E_POINTER);
}

// One row changes fresh settings in one way. The change runs as a void callable, so an ASSERT
// inside it ends that callable and not the whole test.
struct SVpfChange {
    const char* name;
    std::function<void(IVPFDisplaySettings&)> change;
};

TEST_F(OverlaySettingsTest, VpfCopiesReadEveryFieldBackEqualWithAFeatureSetOfTheirOwn)
{
    const SVpfChange changes[] = {
        {"defaults", [](IVPFDisplaySettings&) {}},
        {"switches",
         [](IVPFDisplaySettings& s) {
             ASSERT_EQ(s.put_SimplifiedSymbols(VARIANT_TRUE), S_OK);
             ASSERT_EQ(s.put_ShallowPattern(1), S_OK);
             ASSERT_EQ(s.put_TwoColourShadingForDepthZones(VARIANT_TRUE), S_OK);
         }},
        {"contours and factor",
         [](IVPFDisplaySettings& s) {
             ASSERT_EQ(s.put_SafetyContourMetres(12.25), S_OK);
             ASSERT_EQ(s.put_ShallowContourMetres(-3.0), S_OK);
             // One third has no exact binary form, so it reads back equal only if the double is
             // carried whole, without passing through a float or rounded text.
             ASSERT_EQ(s.put_DeepContourMetres(1.0 / 3.0), S_OK);
             ASSERT_EQ(s.put_CompilationScaleZoomFactor(0.001), S_OK);
         }},
        {"nodes and faces",
         [](IVPFDisplaySettings& s) {
             CComPtr<IVPFFeatureSet> set;
             ASSERT_EQ(s.get_FeatureSet(&set), S_OK);
             ASSERT_EQ(set->Add(FT_Node), S_OK);
             ASSERT_EQ(set->Add(FT_Face), S_OK);
             // A value outside the enumeration is added on purpose, so that the copy has to carry
             // the bit such values share and not just the named types.
             ASSERT_EQ(set->Add(static_cast<VPFFeatureType>(99)), S_OK);
         }},
    };
    for (const SVpfChange& c : changes) {
        SCOPED_TRACE(c.name);
        CComPtr<IVPFDisplaySettings> vpf = Made<CVPFDisplaySettings, IVPFDisplaySettings>();
        c.change(*vpf.Get());
        CComPtr<IVPFDisplaySettings> copy;
        ASSERT_EQ(vpf->Copy(&copy), S_OK);
        const CComPtr<IVPFDisplaySettings> clone = Cloned<IVPFDisplaySettings>(*vpf.Get(), IID_IVPFDisplaySettings);
        const CVPFDisplaySettings& original = ObjectOf<CVPFDisplaySettings>(vpf);
        for (IVPFDisplaySettings* read : {copy.Get(), clone.Get()}) {
            ASSERT_NE(read, nullptr);
            const CVPFDisplaySettings& made = *static_cast<CVPFDisplaySettings*>(read);
            EXPECT_TRUE(made.Settings() == original.Settings());
            // The selection is compared as a mask, and the check after it demands two different
            // set objects. Otherwise an Add on the copy would change the original as well.
            EXPECT_EQ(made.FeatureTypes(), original.FeatureTypes());
            CComPtr<IVPFFeatureSet> mine, theirs;
            ASSERT_EQ(vpf->get_FeatureSet(&mine), S_OK);
            ASSERT_EQ(read->get_FeatureSet(&theirs), S_OK);
            EXPECT_NE(mine.Get(), theirs.Get());
        }
    }
    CComPtr<IVPFDisplaySettings> vpf = Made<CVPFDisplaySettings, IVPFDisplaySettings>();
    EXPECT_EQ(vpf->Copy(nullptr), E_INVALIDARG);
}

TEST_F(OverlaySettingsTest, FeatureSetTypesShareOneBitForValuesOutsideTheEnumeration)
{
    CComPtr<IVPFFeatureSet> set = Made<CVPFFeatureSet, IVPFFeatureSet>();
    CVPFFeatureSet& object = ObjectOf<CVPFFeatureSet>(set);
    // The mask is the whole selection expected after the step, so the rows depend on one another
    // and cannot be reordered.
    struct Step {
        bool add;
        int32_t type;
        uint32_t mask;
    };
    // Adding FT_Face twice leaves 8, and FT_Node makes it 9. Removing FT_Face leaves 1, and
    // removing FT_Text, which was not in, changes nothing. 7 adds the shared bit 0x20, giving
    // 0x21, and -1 finds it already set. Removing 42 clears it although 42 was never added, and 4
    // sets it again.
    for (const Step& s : {Step{true, FT_Face, 8}, Step{true, FT_Face, 8}, Step{true, FT_Node, 9},
                          Step{false, FT_Face, 1}, Step{false, FT_Text, 1}, Step{true, 7, 0x21},
                          Step{true, -1, 0x21}, Step{false, 42, 1}, Step{true, 4, 0x21}}) {
        const auto type = static_cast<VPFFeatureType>(s.type);
        ASSERT_EQ(s.add ? set->Add(type) : set->Remove(type), S_OK);
        EXPECT_EQ(object.Mask(), s.mask) << (s.add ? "Add " : "Remove ") << s.type;
    }
    VARIANT_BOOL in = VARIANT_FALSE;
    // 9 was never added, yet it counts as contained, because the last step left the shared bit
    // set.
    ASSERT_EQ(set->Contains(static_cast<VPFFeatureType>(9), &in), S_OK);
    EXPECT_EQ(in, VARIANT_TRUE);
    ASSERT_EQ(set->Contains(FT_Edge, &in), S_OK);
    EXPECT_EQ(in, VARIANT_FALSE);
    EXPECT_EQ(set->Contains(FT_Node, nullptr), E_POINTER);
}

} // namespace com_chart_overlay_settings_test
