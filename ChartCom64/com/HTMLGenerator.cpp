/*
 * Turns a pick on a drawn chart into pages of feature properties by feeding one long-lived
 * processor. S57PropertiesAtPoint checks its arguments, rounds the pixel, finds its position and
 * features, and passes them to the processor, which is built with its display formats on the first
 * pick and reused by later ones. ProcessEvent and HTML only relay to that processor, so they
 * refuse to work until a pick has succeeded. Work that may throw runs inside GuardedComMethod,
 * while the plain argument checks come before it. The format makers at the top are free functions
 * and share no state with the generator.
 */
#include "com/HTMLGenerator.h"

#include "com/PixelValues.h"
#include "com/ReportComError.h"
#include "com/S57Draw.h"

#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "portrayal/LightPolicy.h"

#include <dag/LatLonFormatterDB.h>
#include <env/ContextScope.h>
#include <geo/GeoPix.h>
#include <plat/com/Variant.h>
#include <pvc/Angle.h>
#include <pvc/DateTime.h>
#include <pvc/GeoPoint.h>
#include <pvcui/BrgFormatter.h>
#include <pvcui/DateTimeFormatter.h>
#include <pvcui/DistanceFormatter.h>
#include <pvcui/LatLonFormatterDB.h>

#include <cstdint>
#include <string>
#include <vector>

namespace chartcom {

using namespace plat::com;

namespace {

// The unit name and these line numbers are passed to the context scopes and to GuardedComMethod to
// mark where a step belongs; nothing is computed from them.
constexpr const wchar_t* kHtmlGeneratorUnit = L"HTMLGenerator.cpp";
constexpr int kHtmlGeneratorLinePick = 118;
constexpr int kHtmlGeneratorLineEvent = 162;
constexpr int kHtmlGeneratorLinePage = 181;
constexpr int kHtmlGeneratorLineBearings = 52;
constexpr int kHtmlGeneratorLinePositions = 66;
constexpr int kHtmlGeneratorLineHeights = 75;
constexpr int kHtmlGeneratorLineDistances = 87;
constexpr int kHtmlGeneratorLineDateTimes = 100;

constexpr wchar_t kHtmlGeneratorNullDraw[] = L"Null S57Draw parameter";
constexpr wchar_t kHtmlGeneratorNullPixel[] = L"Null PixelPoint parameter";
constexpr wchar_t kHtmlGeneratorOffSurface[] = L"PixelPoint not on drawing surface";
constexpr wchar_t kHtmlGeneratorNoPick[] = L"Do S57PropertiesAtPoint first";
constexpr wchar_t kHtmlGeneratorDrawing[] =
    L"The S57Draw object is drawing: no pick can be made from its OnDrawLayer event";

constexpr wchar_t kHtmlGeneratorScopeBearings[] = L"Setting display formats for light sector bearings";
constexpr wchar_t kHtmlGeneratorScopePositions[] = L"Setting formats for latlon positions";
constexpr wchar_t kHtmlGeneratorScopeHeights[] = L"Setting formats for heights";
constexpr wchar_t kHtmlGeneratorScopeDistances[] = L"Setting formats for distances";
constexpr wchar_t kHtmlGeneratorScopeDateTimes[] = L"Setting editor formats for datetimes";

// Distance formats: resolution class, significance class, "." and rounding
// half away from zero.
constexpr int kHtmlGeneratorHeightResolution = 1;
constexpr int kHtmlGeneratorHeightSignificance = 1;
constexpr int kHtmlGeneratorDistanceResolution = 1;
constexpr int kHtmlGeneratorDistanceSignificance = 0;

// All refusals that carry error information and E_INVALIDARG go through here, so they name the
// same class and interface.
HRESULT HtmlGeneratorError(const wchar_t* text)
{
    return ReportComError(CLSID_HTMLGenerator, std::wstring(text), IID_IHTMLGenerator, E_INVALIDARG);
}

// Half away from zero, then truncated towards zero: 10.5 is 11, -0.5 is -1.
int32_t HtmlGeneratorRound(float value)
{
    // The sum is made in double because a float near the top of its range has no room for the
    // half.
    const double shifted = value >= 0 ? double(value) + 0.5 : double(value) - 0.5;
    // The test is written as a negation so that NaN, for which both comparisons are false, also
    // ends in INT32_MIN. The bounds leave room for truncation: 2147483647.5 still becomes
    // 2147483647, whereas converting anything larger to int32_t would be undefined.
    if (!(shifted > double(INT32_MIN) - 1.0 && shifted < double(INT32_MAX) + 1.0))
        return INT32_MIN; // no pixel of any surface
    return int32_t(shifted);
}

// Builds one unsigned format per unit, all with the same resolution and significance, in the order
// of the list. The selected unit should be one of those listed, since nothing here checks it.
std::shared_ptr<pvcui::CDistanceFormatterDB> HtmlGeneratorDistanceTable(int resolution, int significance,
                                                                         std::initializer_list<pvc::DistanceUnit> units,
                                                                         pvc::DistanceUnit selected)
{
    std::vector<std::shared_ptr<pvcui::CDistanceFormatter>> formats;
    for (const pvc::DistanceUnit unit : units)
        formats.push_back(std::make_shared<pvcui::CDistanceFmtUnsigned>(
            resolution, significance, unit, L'.', pvcui::CDistanceFormatter::HalfAwayFromZero));
    auto table = std::make_shared<pvcui::CDistanceFormatterDB>(formats);
    // The selection is set on the finished table, so it does not depend on which unit comes first
    // in the list.
    table->SelectedUnit = selected;
    return table;
}

} // namespace

// Makes nine entries, three angle units for each of 0, 1 and 2 decimals. Each call builds a new
// table, so changing one does not affect another.
std::shared_ptr<pvcui::CBrgFormatterAbsDB> MakeSectorBearingFormats()
{
    env::CContextScope scope(kHtmlGeneratorScopeBearings, std::wstring(), kHtmlGeneratorUnit,
                             kHtmlGeneratorLineBearings);
    // Each format is filed under its kind and number of decimals; the
    // table's own selection (no decimals, kind 1) is the one used.
    std::vector<pvcui::CBrgFormatterAbsDB::Entry> entries;
    for (int decimals = 0; decimals <= 2; ++decimals) {
        entries.emplace_back(pvc::AngleUnits::Degrees, std::make_shared<pvcui::CBrgFmtAbsDegs>(decimals, 1));
        entries.emplace_back(pvc::AngleUnits::Minutes, std::make_shared<pvcui::CBrgFmtAbsDegs>(decimals, 1));
        entries.emplace_back(pvc::AngleUnits::Mils, std::make_shared<pvcui::CBrgFmtAbsMils>(decimals));
    }
    return std::make_shared<pvcui::CBrgFormatterAbsDB>(entries);
}

// The empty lists are the grids, datums and codes that this database goes without; the library
// core fills the same places when it builds its own database.
std::shared_ptr<dag::CLatLonFormatterDB> MakePagePositionFormats()
{
    env::CContextScope scope(kHtmlGeneratorScopePositions, std::wstring(), kHtmlGeneratorUnit,
                             kHtmlGeneratorLinePositions);
    // The six geodetic formats with ".", "'" and '"' after the fraction,
    // numbers 2, 0, 5, 1, 6, 3 in that order; no grids, WGS84 only; the
    // table's own selection (2) is the one used.
    return std::make_shared<dag::CLatLonFormatterDB>(pvcui::MakeGeodeticFormatters(false, false),
                                                     std::vector<std::pair<dag::CLatLonFormatterDB::FormatterPtr, bool>>(),
                                                     std::vector<dag::CLatLonFormatterDB::FormatterPtr>(),
                                                     dag::HorDatumList(), std::vector<std::wstring>());
}

// Metres and feet are both in the table, with metres selected. The scope lasts until the return,
// so the whole making of the table falls under its text.
std::shared_ptr<pvcui::CDistanceFormatterDB> MakeHeightFormats()
{
    env::CContextScope scope(kHtmlGeneratorScopeHeights, std::wstring(), kHtmlGeneratorUnit,
                             kHtmlGeneratorLineHeights);
    return HtmlGeneratorDistanceTable(kHtmlGeneratorHeightResolution, kHtmlGeneratorHeightSignificance,
                                      {pvc::DistanceUnits::Metres, pvc::DistanceUnits::Feet},
                                      pvc::DistanceUnits::Metres);
}

// Works as MakeHeightFormats does, but with the other significance class and three units, of which
// nautical miles are selected.
std::shared_ptr<pvcui::CDistanceFormatterDB> MakeDistanceFormats()
{
    env::CContextScope scope(kHtmlGeneratorScopeDistances, std::wstring(), kHtmlGeneratorUnit,
                             kHtmlGeneratorLineDistances);
    return HtmlGeneratorDistanceTable(
        kHtmlGeneratorDistanceResolution, kHtmlGeneratorDistanceSignificance,
        {pvc::DistanceUnits::NauticalMiles, pvc::DistanceUnits::StatuteMiles, pvc::DistanceUnits::Kilometres},
        pvc::DistanceUnits::NauticalMiles);
}

CHTMLGenerator::CHTMLGenerator() = default;
CHTMLGenerator::~CHTMLGenerator() = default;

// The checks run from cheap to costly: null pointers, foreign objects, a draw in progress, and
// only then the pick itself. The processor member changes on the last step, so a first pick that
// fails leaves it empty and the other two methods keep asking for a pick.
HRESULT CHTMLGenerator::S57PropertiesAtPoint(IS57Draw* S57Draw, IPixelPoint* pixelPt)
{
    if (!S57Draw)
        return HtmlGeneratorError(kHtmlGeneratorNullDraw);
    if (!pixelPt)
        return HtmlGeneratorError(kHtmlGeneratorNullPixel);
    // Resolve leads from the interface to this server's own object, whose members beyond the
    // interface are needed below. An object of another server gives null and is refused without
    // error text.
    CS57Draw* draw = atlx::Resolve<CS57Draw>(S57Draw);
    const CPixelPoint* point = atlx::Resolve<CPixelPoint>(pixelPt);
    if (!draw || !point)
        return E_INVALIDARG;
    // This is tested before the view mapping and the features are touched, because a handler of
    // the drawing event can call back into here while the picture is still being made.
    if (draw->IsDrawing())
        return ReportComError(CLSID_HTMLGenerator, std::wstring(kHtmlGeneratorDrawing), IID_IHTMLGenerator, E_FAIL);
    const plat::gdi::Point pixel{HtmlGeneratorRound(point->Value().X), HtmlGeneratorRound(point->Value().Y)};
    return GuardedComMethod(
        CLSID_HTMLGenerator, IID_IHTMLGenerator, kHtmlGeneratorUnit, kHtmlGeneratorLinePick, ComErrorText::Problem,
        E_FAIL, [&]() -> HRESULT {
            pvc::CGeoPos position;
            // The sentinel from rounding is caught before the mapping is asked. The rounded pixel
            // is used here and for the features, so both describe the same point: a client's 10.5
            // is looked up as 11 in each.
            if (pixel.X == INT32_MIN || pixel.Y == INT32_MIN ||
                !draw->ViewMapping().PixelToGeoPos(position, plat::gdi::PointF{float(pixel.X), float(pixel.Y)}))
                return HtmlGeneratorError(kHtmlGeneratorOffSurface);
            // Everything is made before anything is kept, so that a failure
            // leaves the generator as it was.
            std::shared_ptr<s57::CFeaturePropertiesHtmlProcessor> processor = m_processor;
            // Only the first pick pays for the formats; later ones put new features into the
            // processor already there, so pages and events go on with the same object.
            if (!processor) {
                auto bearings = MakeSectorBearingFormats();
                auto positions = MakePagePositionFormats();
                auto heights = MakeHeightFormats();
                auto distances = MakeDistanceFormats();
                std::shared_ptr<pvcui::CDateTimeFormatterDB> dateTimes;
                {
                    // The inner block closes this scope as soon as the date and time table exists,
                    // so the making of the processor does not run under its text.
                    env::CContextScope scope(kHtmlGeneratorScopeDateTimes, std::wstring(), kHtmlGeneratorUnit,
                                             kHtmlGeneratorLineDateTimes);
                    dateTimes = std::make_shared<pvcui::CDateTimeFormatterDB>();
                }
                processor = std::make_shared<s57::CFeaturePropertiesHtmlProcessor>(
                    dateTimes, heights, distances, positions, bearings, nullptr,
                    std::make_shared<s57::CLightPolicy>(), nullptr, nullptr, nullptr);
            }
            const std::vector<s57::SFeatureInfo> features = draw->FeaturesAtPixel(pixel);
            // Shared, not owned: the draw object's manager owns the SENC.
            const std::shared_ptr<s57::CSenc> owned = draw->GetSenc();
            // The aliasing constructor with an empty owner gives a pointer that keeps no count.
            // The processor therefore cannot prolong the SENC's life, and its pointer dangles once
            // the real owner lets go; the local variable above holds the SENC only for this call.
            std::shared_ptr<s57::CSenc> senc(std::shared_ptr<void>(), owned.get());
            processor->SetFeaturesAtPoint(features, senc, 0, 0, 0, pvc::CDateTime::Now(),
                                          pvc::CGeoPoint::FromPos(position), draw->UseSimplifiedSymbols(),
                                          draw->UseSymbolisedAreaBoundaries());
            // Nothing after this can fail. On a later pick it puts back the same pointer.
            m_processor = std::move(processor);
            return S_OK;
        });
}

// The pick is checked before the out pointer, so a null action before any pick gives the error
// about the pick and not E_POINTER.
HRESULT CHTMLGenerator::ProcessEvent(BSTR sEvent, HTMLAction* action)
{
    if (!m_processor)
        return HtmlGeneratorError(kHtmlGeneratorNoPick);
    if (!action)
        return E_POINTER;
    return GuardedComMethod(CLSID_HTMLGenerator, IID_IHTMLGenerator, kHtmlGeneratorUnit, kHtmlGeneratorLineEvent,
                            ComErrorText::Problem, E_FAIL, [&]() -> HRESULT {
                                *action = HTMLAction(m_processor->ProcessEvent(FromBstr(sEvent)));
                                return S_OK;
                            });
}

// The order is the reverse of ProcessEvent's: the out pointer comes first because it is cleared
// before anything else, so that a caller finds null there after a refusal.
HRESULT CHTMLGenerator::HTML(BSTR sUrl, BSTR* pHtml)
{
    if (!pHtml)
        return E_INVALIDARG;
    *pHtml = nullptr;
    if (!m_processor)
        return HtmlGeneratorError(kHtmlGeneratorNoPick);
    return GuardedComMethod(CLSID_HTMLGenerator, IID_IHTMLGenerator, kHtmlGeneratorUnit, kHtmlGeneratorLinePage,
                            ComErrorText::Problem, E_FAIL, [&]() -> HRESULT {
                                // A URL without a page is no failure: the client gets S_OK and an
                                // empty text. The local pointer keeps the page alive while its
                                // text is copied.
                                const std::shared_ptr<mfcx::CHtmlPage> page = m_processor->GetPage(FromBstr(sUrl));
                                *pHtml = ToBstr(page ? page->GetText() : std::wstring());
                                return S_OK;
                            });
}

} // namespace chartcom
