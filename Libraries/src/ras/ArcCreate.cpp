// The chart writer's Create and the default hooks.
#include <ras/ArcCreate.h>

#include <ras/ArcMultiFile.h>
#include <ras/CodeTables.h>
#include <ras/RencFolderName.h>
#include <ras/StubFileChartData.h>
#include <ras/StubFilePanelData.h>

#include <env/Exception.h>
#include <geo/GeoArea_Rhumb.h>
#include <geo/GeoLine_GreatCircle.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>
#include <qvx/PlanePolygon.h>
#include <qvx/ProfilePrivate.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ras {

namespace {

constexpr const wchar_t* kArcCreateSource = L"ArcCreate";
constexpr int kArcCreateLineAntimeridian = 986;
constexpr int kArcCreateLineFields = 612;
// Angles in arc-seconds: 180 × 3600 = 648000, 360 × 3600 = 1296000 and 90 × 3600 = 324000. The
// geographic side of the polynomials uses the same unit.
constexpr double kHalfTurnSeconds = 648000.0;
constexpr double kFullTurnSeconds = 1296000.0;
constexpr double kQuarterTurnSeconds = 324000.0;
constexpr double kArcCreatePi = 3.14159265358979323846;

// Does not return. The detail names the field and its value, for example "scale(100000000)".
[[noreturn]] void RefuseChartField(const std::wstring& what, int64_t value)
{
    throw env::CExceptionUser(L"The chart cannot be written: a value does not fit its record field",
                              what + L"(" + std::to_wstring(value) + L")", kArcCreateSource, kArcCreateLineFields);
}

// Both limits are allowed values.
void RequireFieldRange(const std::wstring& what, int64_t value, int64_t low, int64_t high)
{
    if (value < low || value > high)
        RefuseChartField(what, value);
}

// Direction differences along a pixel outline, in degrees; true when they
// add up to one positive turn (clockwise on the screen, counter-clockwise
// on the ground). A point where the outline folds back is left out of the
// sum; an outline of four or fewer points that folds is not a turn.
bool TurnsOncePositively(std::vector<plat::gdi::Point> points)
{
    for (;;) {
        const size_t n = points.size();
        if (n < 3)
            return false;
        double sum = 0.0;
        size_t fold = n;
        for (size_t i = 0; i < n && fold == n; ++i) {
            const auto& prev = points[(i + n - 1) % n];
            const auto& cur = points[i];
            const auto& next = points[(i + 1) % n];
            const double in = std::atan2(double(cur.Y) - prev.Y, double(cur.X) - prev.X) * 180.0 / kArcCreatePi;
            const double out = std::atan2(double(next.Y) - cur.Y, double(next.X) - cur.X) * 180.0 / kArcCreatePi;
            double diff = out - in;
            // Brings the turn into ±180. From direction 180 to -90 the difference is -270, which
            // becomes +90, the real turn at that corner.
            while (diff > 180.0)
                diff -= 360.0;
            while (diff < -180.0)
                diff += 360.0;
            // A turn of about 180 degrees either way is a fold; its sign would be arbitrary, so it
            // cannot be summed.
            if (std::fabs(std::fabs(diff) - 180.0) <= 0.1)
                fold = i;
            else
                sum += diff;
        }
        if (fold == n)
            return sum > 359.0 && sum < 361.0;
        if (n <= 4)
            return false;
        points.erase(points.begin() + static_cast<long>(fold));
    }
}

// Arc-seconds to a geodetic point: longitude brought into ±180°, latitude
// clamped to ±90°.
pvc::CGeoPoint PointFromSeconds(double lonSeconds, double latSeconds)
{
    if (lonSeconds > kHalfTurnSeconds)
        lonSeconds -= kFullTurnSeconds;
    else if (lonSeconds < -kHalfTurnSeconds)
        lonSeconds += kFullTurnSeconds;
    latSeconds = std::clamp(latSeconds, -kQuarterTurnSeconds, kQuarterTurnSeconds);
    pvc::CGeoPoint p;
    p.Set(latSeconds / 3600.0, lonSeconds / 3600.0);
    return p;
}

int32_t RoundPixelHalfAway(double v)
{
    return static_cast<int32_t>(std::round(v));
}

// Used while another exception may be on its way, so a failure to remove the file is swallowed and
// does not replace the real cause.
void RemoveContainerQuietly(const std::wstring& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove(plat::text::ToUtf8(path), ignored);
}

} // namespace

// --- default hooks

void CArcCreate::GetDayPalette(std::vector<uint32_t>& colours)
{
    colours = {0x000000, 0xFFFFFF};
}

void CArcCreate::GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& outline)
{
    const int32_t w = m_width, h = m_height;
    // Up to 1:3,500,000 the four corners are enough. For smaller scales each edge gets two points
    // in between, so the outline follows the image edge more closely on the ground. With w = 100
    // they lie at 33 and 66. Both lists run clockwise on the screen, the order CollectSubPanel
    // wants.
    if (GetScale(panel, subPanel) < 3500001) {
        outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        return;
    }
    outline = {{0, 0},         {w / 3, 0},     {2 * w / 3, 0}, {w, 0},         {w, h / 3}, {w, 2 * h / 3},
               {w, h},         {2 * w / 3, h}, {w / 3, h},     {0, h},         {0, 2 * h / 3}, {0, h / 3}};
}

dag::CHorDatumID CArcCreate::GetHorizontalDatum(int, int)
{
    return dag::FindHorDatumIdentity(L"UND");
}

pvc::CGeoPoint CArcCreate::GetManualWGS84Shift(int, int)
{
    pvc::CGeoPoint p;
    p.Set(0.0, 0.0);
    return p;
}

// Number 0 stands for the main panel and for the first sub-panel. (0,0) gives " (Main panel)",
// (0,1) " (Main panel:1)", (2,0) " (Panel 2)" and (2,1) " (Panel 2:1)".
std::wstring CArcCreate::GetPanelName(const std::wstring& title, int panel, int subPanel)
{
    wchar_t text[64];
    if (panel > 0 && subPanel > 0)
        std::swprintf(text, 64, L" (Panel %i:%i)", panel, subPanel);
    else if (panel > 0)
        std::swprintf(text, 64, L" (Panel %i)", panel);
    else if (subPanel > 0)
        std::swprintf(text, 64, L" (Main panel:%i)", subPanel);
    else
        std::swprintf(text, 64, L" (Main panel)");
    return title + text;
}

void CArcCreate::GetPolynomials(int panel, int subPanel, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel)
{
    pvc::CGeoPoint reference;
    double rotation = 0.0;
    double scale = 0.0;
    GetLinearReference(panel, subPanel, reference, rotation, scale);
    // An unset reference gives polynomials of no number: the outline then
    // has no position and Create ends with false.
    const double nan = std::nan("");
    const double lon0 = reference.IsUndefined() ? nan : reference.Lon() * 3600.0;
    const double lat0 = reference.IsUndefined() ? nan : reference.Lat() * 3600.0;
    const double pixel = GetPixelSize();
    // Metres on the ground per pixel, from a pixel size in micrometres: 50 at 1:50000 gives 2.5 m.
    // With 1852 m to a minute of latitude, k is then about 12.35 pixels per arc-second of
    // latitude, and s is the same for longitude, shortened by the cosine of the latitude.
    const double ground = pixel * scale / 1e6;
    const double k = ground != 0.0 ? (1852.0 / 60.0) / ground : 0.0;
    const double s = k * std::cos(lat0 / 3600.0 * kArcCreatePi / 180.0);
    const double t = rotation * kArcCreatePi / 180.0;
    const double c = std::cos(t), n = std::sin(t);
    const double h = m_height;

    // The reference position falls on pixel (0, height), the lower left corner. Without rotation x
    // grows by s per second of longitude, and y shrinks by k per second of latitude because rows
    // count downwards.
    geoToPixel.Clear();
    geoToPixel.SetShift(true, lon0, lat0);
    geoToPixel.SetShift(false, 0.0, h);
    geoToPixel.SetCoefficient(0, 1, c * s);
    geoToPixel.SetCoefficient(0, 2, -n * k);
    geoToPixel.SetCoefficient(1, 1, -n * s);
    geoToPixel.SetCoefficient(1, 2, -c * k);
    geoToPixel.SetValid();

    // The exact inverse of the pair above, with the two shifts exchanged. Both must be changed
    // together, or pixels will not return to where they came from.
    pixelToGeo.Clear();
    pixelToGeo.SetShift(true, 0.0, h);
    pixelToGeo.SetShift(false, lon0, lat0);
    pixelToGeo.SetCoefficient(0, 1, c / s);
    pixelToGeo.SetCoefficient(0, 2, -n / s);
    pixelToGeo.SetCoefficient(1, 1, -n / k);
    pixelToGeo.SetCoefficient(1, 2, -c / k);
    pixelToGeo.SetValid();
}

bool CArcCreate::GetOutputFolder(std::wstring& folder, const std::wstring&)
{
    // With the error code, an unreadable current folder gives an empty path and no exception.
    // Create accepts that and uses bare, relative file names.
    std::error_code error;
    folder = plat::text::FromUtf8(std::filesystem::current_path(error).string());
    return true;
}

// --- Create

bool CArcCreate::Create()
{
    std::wstring folder;
    if (!GetOutputFolder(folder, m_chartName))
        return false;
    // File names are appended directly to the folder, so it has to end in a slash.
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    // Cleared first, so that a second Create on the same object does not keep the marker path of
    // an earlier store.
    m_markerPath.clear();
    const CRencFolderName store{file::CFolderName(folder)};
    if (!folder.empty() && store.IsRenc()) {
        m_markerPath = store.GetMarkerFile().AsString();
        // Inside such a store the files go to its charts folder and not to the folder the hook
        // named.
        folder = store.GetChartsFolder().AsString();
        std::error_code ignored;
        std::filesystem::create_directories(plat::text::ToUtf8(folder), ignored);
    }
    m_outputFolder = folder;
    m_containerPath = folder + m_chartName + L".ras";

    const std::string containerUtf8 = plat::text::ToUtf8(m_containerPath);
    std::error_code existsError;
    if (std::filesystem::exists(containerUtf8, existsError)) {
        // A refusal ends the run with the old container untouched. After consent it is removed
        // before anything is written, so a run that then fails leaves neither the old nor a new
        // container.
        if (!ConfirmOverwrite(m_containerPath))
            return false;
        try {
            plat::fs::RemoveFile(containerUtf8);
        } catch (const plat::fs::CFileError& e) {
            // Converted so that the failure carries the container's path along with its cause.
            throw plat::mfc::CFileException(plat::mfc::CFileException::ErrnoToCause(e.Error()), e.Error(),
                                            m_containerPath);
        }
    }

    bool written = false;
    try {
        written = CreateChart();
    } catch (...) {
        // A container without stub data is listed as unreadable by every
        // later scan: remove what was started.
        RemoveContainerQuietly(m_containerPath);
        throw;
    }
    if (!written)
        RemoveContainerQuietly(m_containerPath);
    return written;
}

// Collects the chart's data from the hooks and writes it: palettes, tiles, header, then two files
// for each panel, and the stub data at the end. False or an exception may come midway, when files
// already exist; Create then removes the container.
bool CArcCreate::CreateChart()
{
    CStubFileChartData stub;
    stub.m_nativeFormat = GetNativeFormat();

    m_country = GetCountry();
    // An empty answer from the hook falls back to the profile's country setting.
    if (m_country.empty())
        m_country = qvx::CProfilePrivate(L"ARCS Defaults").GetString(L"Country of origin", L"United Kingdom", true);
    m_issueDate = GetIssueDate();
    m_editionDate = GetEditionDate();

    std::vector<int32_t> subPanelCounts;
    GetSubPanelCounts(subPanelCounts);
    const int32_t panels = static_cast<int32_t>(subPanelCounts.size());
    // At most 100 panels, so the number minus one that is passed to the files stays within two
    // digits.
    RequireFieldRange(L"panels", panels, 1, 100);
    for (int32_t count : subPanelCounts)
        RequireFieldRange(L"subPanels", count, 1, 9);

    // Goes before the checks and the progress total, which use the tile counts and the reduction.
    SetImageGeometry();
    RequireFieldRange(L"overviewTilesAcross", m_overviewAcross, 0, 99);
    RequireFieldRange(L"overviewTilesDown", m_overviewDown, 0, 99);
    const int pixelSize = GetPixelSize();
    RequireFieldRange(L"pixelSize", pixelSize, 0, 999);
    // Multiplied in 64 bits so that a large product is refused by the check and cannot overflow
    // before it.
    RequireFieldRange(L"overviewPixelSize", int64_t(pixelSize) * m_reduction, 0, 9999);

    // One step for each tile plus the creator's own: 4 × 3 overview tiles, 16 × 12 tiles and 5
    // extra steps make 209.
    StartProgress(GetExtraProgressSteps() + m_overviewAcross * m_overviewDown + m_tilesAcross * m_tilesDown,
                  m_chartName);

    std::vector<uint32_t> day;
    GetDayPalette(day);
    // Dusk and night start as copies of the day palette, so a hook that changes nothing leaves the
    // day colours. More than 128 colours in any of the three ends the run before the first file is
    // written.
    std::vector<uint32_t> dusk = day;
    GetDuskPalette(dusk);
    std::vector<uint32_t> night = day;
    GetNightPalette(night);
    if (day.size() > 128 || dusk.size() > 128 || night.size() > 128)
        return false;

    const int32_t panelsMinusOne = panels - 1;
    CFilePAL(m_chartName, m_country, panelsMinusOne, m_editionDate, m_issueDate).Write(m_outputFolder, day, dusk, night);
    SetColourCount(static_cast<int32_t>(day.size()));

    // One counter runs through both calls, the overview first. If the overview fails, the second
    // call is not made.
    int32_t tiles = 0;
    if (!WriteTiles(true, m_outputFolder, tiles) || !WriteTiles(false, m_outputFolder, tiles))
        return false;

    const std::wstring title = GetTitle();
    CFileHDR(m_chartName, m_country, panelsMinusOne, m_editionDate, m_issueDate)
        .Write(m_outputFolder, title, GetPixelSize(), GetPixelSize() * m_reduction, m_tilesAcross, m_tilesDown,
               m_overviewAcross, m_overviewDown);

    for (int32_t p = 0; p < panels; ++p) {
        CFileNxx(m_chartName, p, m_country, panelsMinusOne, m_editionDate, m_issueDate).Write(m_outputFolder);
        const int32_t count = subPanelCounts[static_cast<size_t>(p)];
        CFilePxx data(m_chartName, p, count, m_country, panelsMinusOne, m_editionDate, m_issueDate);
        // Each sub-panel fills its place in the panel's record and adds a panel to the stub. The
        // record is written only after all of its sub-panels have succeeded.
        for (int32_t q = 0; q < count; ++q)
            if (!CollectSubPanel(p, q, count, title, data.subPanels[static_cast<size_t>(q)], stub))
                return false;
        data.Write(m_outputFolder);
    }

    stub.m_chartNumber = plat::text::ToUpper(m_chartName);
    stub.m_description = title;
    stub.m_internationalChartNumber = plat::text::ToUpper(GetInternationalNumber());
    stub.m_countryOfOrigin.Set(m_country);
    stub.m_editionDate = m_editionDate;
    stub.m_rasterIssueDate = m_issueDate;
    stub.m_installationDisc = GetInstallationDisc();
    stub.m_complete = true;
    // The drawing then shows the whole image, also where its last columns
    // or rows are dark (which it would take for an ARCS tile margin).
    stub.SetRecordedImageSize(m_width, m_height);
    // The creator's last chance to change the stub data before it is stored. OnFinished follows
    // only when storing has not thrown.
    OnStubData(stub);
    stub.StoreToContainer(m_containerPath);
    OnFinished();
    return true;
}

// Fills the record s for sub-panel q of panel p and adds the matching panel to the stub. False
// means that the outline gives no usable area on the ground; values that do not fit and panels
// across 180° throw.
bool CArcCreate::CollectSubPanel(int p, int q, int count, const std::wstring& title, CSubPanel& s,
                                 CStubFileChartData& stub)
{
    s.name = GetPanelName(title, p, q);
    GetDepthDatum(p, q, s.depthDatum, s.depthUnits);
    GetHeightDatum(p, q, s.heightDatum, s.heightUnits);
    const dag::CHorDatumID datum = GetHorizontalDatum(p, q);
    s.datumCode = datum.Code();
    s.datumLetter = datum.SubAreaLetter();
    s.manualShift = GetManualWGS84Shift(p, q);
    GetEllipsoid(p, q, s.ellipsoidName, s.semiMajorAxis, s.eccentricitySquared);
    // A projection number outside 0 to 4 is recorded as "ZZ". Cases 2 and 3 ask the creator for no
    // parameters.
    switch (GetProjection(p, q)) {
    case 0:
        s.projectionCode = L"MC";
        GetMercatorParameters(p, q, s.projectionReference, s.skewAngle);
        break;
    case 1:
        s.projectionCode = L"TC";
        GetTransverseMercatorParameters(p, q, s.extraParameter, s.projectionReference, s.skewAngle);
        break;
    case 2: s.projectionCode = L"PH"; break;
    case 3: s.projectionCode = L"LE"; break;
    case 4:
        s.projectionCode = L"PG";
        GetPolarStereographicParameters(p, q, s.projectionReference);
        break;
    default: s.projectionCode = L"ZZ"; break;
    }

    // Creators are handed cleared pairs: only the base default fills them.
    s.wgs84PixelToGeo.Clear();
    s.wgs84GeoToPixel.Clear();
    GetPolynomials(p, q, s.wgs84PixelToGeo, s.wgs84GeoToPixel);
    // The native pair starts as a copy of the WGS84 pair, so a creator with only one set need not
    // supply it twice. One that gives only native polynomials leaves the WGS84 pair invalid, and
    // the native one is chosen below.
    s.nativePixelToGeo = s.wgs84PixelToGeo;
    s.nativeGeoToPixel = s.wgs84GeoToPixel;
    GetNativePolynomials(p, q, s.nativePixelToGeo, s.nativeGeoToPixel);

    std::vector<plat::gdi::Point> outline;
    GetPanelOutline(p, q, outline);
    // A closing point equal to the first is dropped; it would add an edge of no length.
    if (outline.size() >= 3 && outline.front() == outline.back())
        outline.pop_back();
    if (!TurnsOncePositively(outline))
        std::reverse(outline.begin(), outline.end());

    const bool wgs84 = s.wgs84PixelToGeo.IsValid() && s.wgs84GeoToPixel.IsValid();
    const CArcPolyCoef& chosen = wgs84 ? s.wgs84PixelToGeo : s.nativePixelToGeo;

    // The scale, or when the creator gives none the estimate from the first
    // outline edge (ground distance over paper length); the estimate also
    // sets the antimeridian margin.
    const int pixelSize = GetPixelSize();
    int64_t scale = GetScale(p, q);
    if (outline.size() >= 2) {
        // Transform gives the longitude with false and the latitude with true, both in
        // arc-seconds.
        const pvc::CGeoPoint a = PointFromSeconds(s.nativePixelToGeo.Transform(outline[0].X, outline[0].Y, false),
                                                  s.nativePixelToGeo.Transform(outline[0].X, outline[0].Y, true));
        const pvc::CGeoPoint b = PointFromSeconds(s.nativePixelToGeo.Transform(outline[1].X, outline[1].Y, false),
                                                  s.nativePixelToGeo.Transform(outline[1].X, outline[1].Y, true));
        const double metres = geo::CGeoLine_GreatCircle::CalculateLengthAndBearings(a, b).length.GetMetres();
        const double paper = std::hypot(double(outline[1].X) - outline[0].X, double(outline[1].Y) - outline[0].Y) *
                             pixelSize / 1e6;
        // An edge of 1000 pixels of 50 micrometres is 0.05 m on paper; if it spans 2500 m on the
        // ground, the scale is 50000. Two equal first points give no paper length and an estimate
        // of 0.
        const double estimate = paper != 0.0 && std::isfinite(metres) ? std::round(metres / paper) : 0.0;
        // A positive scale from the creator is kept. The upper limit keeps the conversion to an
        // integer within range.
        if (scale <= 0 && std::isfinite(estimate) && std::fabs(estimate) < 1e12)
            scale = static_cast<int64_t>(estimate);
    }
    if (scale < 0)
        scale = 0;
    RequireFieldRange(L"scale", scale, 0, 99999999);

    // A small distance inside 180°, in arc-seconds, taken from the scale settled above. At 1:50000
    // it is 20 m on the ground, or about 0.65 seconds.
    const double margin = 2.0 * static_cast<double>(scale) * 0.0002 * 60.0 / 1852.0;
    for (auto& point : outline) {
        double lon = s.nativePixelToGeo.Transform(point.X, point.Y, false);
        const double lat = s.nativePixelToGeo.Transform(point.X, point.Y, true);
        // A point on or beyond ±180° is put back just inside on its own side, provided its pixel
        // moves by no more than 20 (20² = 400). A longer move means the panel really crosses the
        // line.
        if (std::fabs(lon) >= kHalfTurnSeconds) {
            lon = lon > 0 ? kHalfTurnSeconds - margin : margin - kHalfTurnSeconds;
            const double x = s.nativeGeoToPixel.Transform(lon, lat, false);
            const double y = s.nativeGeoToPixel.Transform(lon, lat, true);
            const double dx = x - point.X, dy = y - point.Y;
            // Written as a negation so that a distance that is not a number is refused as well.
            if (!(dx * dx + dy * dy <= 400.0))
                throw env::CExceptionUser(L"Found a panel that crosses 180\u00B0 longitude", L"", kArcCreateSource,
                                          kArcCreateLineAntimeridian);
            point = {RoundPixelHalfAway(x), RoundPixelHalfAway(y)};
        }
    }

    // Two outlines from the same pixels, after any shift at 180°: the record takes native
    // positions, while the stub takes WGS84 ones where that pair is valid.
    std::vector<pvc::CGeoPoint> stubOutline;
    s.outline.clear();
    for (const auto& point : outline) {
        s.outline.push_back(PointFromSeconds(s.nativePixelToGeo.Transform(point.X, point.Y, false),
                                             s.nativePixelToGeo.Transform(point.X, point.Y, true)));
        stubOutline.push_back(PointFromSeconds(chosen.Transform(point.X, point.Y, false),
                                               chosen.Transform(point.X, point.Y, true)));
    }
    s.scale = static_cast<int32_t>(scale);
    GetReferencePoints(p, q, s.referencePositions, s.referencePixels);

    const geo::CGeoArea_Rhumb area(stubOutline);
    // Polynomials without a reference arrive here as positions that are not numbers. They are
    // turned away before a panel is made from them.
    bool usable = area.arcs.size() >= 3;
    for (const auto& position : stubOutline)
        if (position.IsUndefined() || std::isnan(position.Lat() + position.Lon()))
            usable = false;
    if (!usable)
        return false;

    // The panel is told whether its positions are native ones. The sub-panel number is given only
    // when there are at least two, otherwise -1.
    auto panel = std::make_shared<CStubFilePanelData>(area, qvx::CPlanePolygon(outline), !wgs84, s.name,
                                                      s.scale, p, count >= 2 ? q : -1);
    panel->SetHeightDatumAndUnits(s.heightDatum, s.heightUnits);
    panel->SetDepthDatumAndUnits(s.depthDatum, s.depthUnits);
    panel->m_projectionName.Set(GetCodeDescription(kCodeTableProjections, s.projectionCode));
    panel->m_horizontalDatum = datum;
    panel->m_manualShift = s.manualShift;
    stub.AddPanel(std::move(panel));
    return true;
}

} // namespace ras
