/*
 * Turns one panel of a BSB chart into a chart file through the hooks of CArcCreate. The
 * constructor does the whole job: it finds the panel's KAP through the documentation file, ReadKap
 * fills the palettes, reduction and decoded image, and Create then writes the chart. The hooks
 * work from that shared state, and those that need header values search the KAP's text header
 * afresh, limited by m_headerLength. So ReadKap must finish before Create runs. A refusal by the
 * writer is only remembered in m_created, and RequireCreated turns it into an exception when the
 * caller asks.
 */
#include "bsb/ChartCreate_BSB.h"

#include "bsb/DocumentationFile.h"

#include <ras/ArcMultiFile.h>
#include <ras/BsbChartName.h>
#include <ras/BsbHeaderField.h>
#include <ras/BsbRecordReader.h>
#include <ras/StubFileChartData.h>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileMapping.h>
#include <qvx/ProgressMonitor.h>

#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/MfcException.h>
#include <plat/Text.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ras {

namespace {

// These numbers go with the unit name into each exception and context scope to tell the places
// apart. They are fixed values, not positions in the source, so moving code does not change them.
const wchar_t* const kChartCreateBsbUnit = L"ChartCreate_BSB";
constexpr int kCreateLineScope = 60;
constexpr int kCreateLineReading = 70;
constexpr int kCreateLineKey = 75;
constexpr int kCreateLineReadingKap = 80;
constexpr int kCreateLineUnsafeFile = 85;
constexpr int kCreateLineVersion = 95;
constexpr int kCreateLineGeneral = 105;
constexpr int kCreateLineSize = 150;
constexpr int kCreateLineRefused = 160;
constexpr int kCreateLinePolynomials = 200;
constexpr int kCreateLineRange = 210;
constexpr int kCreateLineOutline = 220;
constexpr int kCreateLinePanel = 90;

// The record readers are told that a KAP keyword has three characters, as in "BSB", "KNP" or
// "PLY".
constexpr size_t kKapKeywordLength = 3;

constexpr const wchar_t* kReadProblem = L"Unable to read the file correctly";

// A row pairs the header's spelling with the text the chart takes. LookUpBsbText compares keys
// exactly, so a key must be spelled and cased as the header has it.
struct SBsbTextMap {
    const wchar_t* key;
    const wchar_t* text;
};

// Used for the "GD" of a "KNP" record alone; the "GD" of a "KNQ" record is passed on without
// translation.
constexpr SBsbTextMap kBsbDatumCodes[] = {
    {L"NAD27", L"NAS"}, {L"NAD83", L"NAR"}, {L"WGS84", L"WGE"}, {L"UNKNOWN", L"UND"}};

// Several header spellings may lead to one unit: "METRES", "METRIC" and "METERS AND DECIMETERS"
// all become "Metres".
constexpr SBsbTextMap kBsbDepthUnits[] = {
    {L"FATHOMS", L"Fathoms"}, {L"FEET", L"Feet"}, {L"METRES", L"Metres"}, {L"METRIC", L"Metres"},
    {L"METERS AND DECIMETERS", L"Metres"}, {L"FATHOMS AND FEET", L"Fathoms and Feet"}};

// Mostly a change of case, but some rows map to a different name, such as "LOWER LOW WATER LARGE
// TIDE" to "Low Water Springs", so the table cannot be replaced by a case conversion.
constexpr SBsbTextMap kBsbSoundingDatums[] = {
    {L"UNSPECIFIED", L"Unspecified"},
    {L"APPROX LOW WATER SPRINGS", L"Approx Low Water Springs"},
    {L"APPROX MEAN LOWER LOW WATER", L"Approx Mean Lower Low Water"},
    {L"APPROX MEAN LOW WATER", L"Approx Mean Low Water"},
    {L"APPROX MEAN LOW WATER SPRINGS", L"Approx Mean Low Water Springs"},
    {L"APPROX MEAN SEA LEVEL", L"Approx Mean Sea Level"},
    {L"HIGH WATER", L"High Water"},
    {L"HIGH WATER SPRINGS", L"High Water Springs"},
    {L"HIGHER HIGH WATER", L"Higher High Water"},
    {L"HIGHEST ASTRONOMICAL TIDE", L"Highest Astronomical Tide"},
    {L"APPROX INDIAN SPRING LOW WATER", L"Approx Indian Spring Low Water"},
    {L"APPROX LOWEST ASTRONOMICALTIDE", L"Approx Lowest AstronomicalTide"},
    {L"LOWEST LOW WATER", L"Lowest Low Water"},
    {L"LOWEST LOW WATER SPRINGS", L"Lowest Low Water Springs"},
    {L"LOW WATER", L"Low Water"},
    {L"LOW WATER SPRINGS", L"Low Water Springs"},
    {L"MEAN HIGH WATER", L"Mean High Water"},
    {L"MEAN HIGH WATER NEAPS", L"Mean High Water Neaps"},
    {L"MEAN HIGH WATER SPRINGS", L"Mean High Water Springs"},
    {L"MEAN HIGHER HIGH WATER", L"Mean Higher High Water"},
    {L"MHHW OR MHWS", L"MHHW or MHWS"},
    {L"MEAN HIGHER HIGH WATER SPRINGS", L"Mean Higher High Water Springs"},
    {L"MEAN HIGHER LOW WATER", L"Mean Higher Low Water"},
    {L"MEAN LOW WATER", L"Mean Low Water"},
    {L"MEAN LOW WATER NEAPS", L"Mean Low Water Neaps"},
    {L"MEAN LOW WATER SPRINGS", L"Mean Low Water Springs"},
    {L"MEAN LOWER HIGH WATER", L"Mean Lower High Water"},
    {L"MEAN LOWER LOW WATER", L"Mean Lower Low Water"},
    {L"MEAN LOWER LOW WATER SPRINGS", L"Mean Lower Low Water Springs"},
    {L"MEAN SEA LEVEL", L"Mean Sea Level"},
    {L"MEAN TIDE LEVEL", L"Mean Tide Level"},
    {L"SPECIAL OR MULTIPLE", L"Special or Multiple"},
    {L"LOWER LOW WATER LARGE TIDE", L"Low Water Springs"},
    {L"APPROX LOWEST ASTRONOMICAL TIDE", L"Approx Lowest AstronomicalTide"},
    {L"HUDSON RIVER DATUM", L"Hudson River"},
    {L"LOW LAKE LEVEL - LAKE CHAMPLAIN", L"Low lake level, Lake Champlain"},
};

// The text is a single digit because GetProjection takes the number from its first character; a
// number of two digits would be cut to its first.
constexpr SBsbTextMap kBsbProjections[] = {{L"MERCATOR", L"0"},
                                           {L"UNIVERSAL TRANSVERSE MERCATOR", L"1"},
                                           {L"POLYCONIC", L"2"},
                                           {L"LAMBERT CONFORMAL CONIC", L"3"},
                                           {L"UNKNOWN", L"6"}};

// The array's length is deduced, so a table can grow without a count to update. The first matching
// row wins and nullptr means no match, which callers must test before using the result.
template <size_t N>
const wchar_t* LookUpBsbText(const SBsbTextMap (&table)[N], const std::wstring& key)
{
    for (const auto& row : table)
        if (key == row.key)
            return row.text;
    return nullptr;
}

[[noreturn]] void ThrowBsbProblem(const std::wstring& problem, const std::wstring& detail, int line)
{
    throw env::CExceptionUser(problem, detail, kChartCreateBsbUnit, line);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The cast is defined only for results
// that fit 32 bits, so the caller checks the range first.
int32_t RoundHalfAway(double value)
{
    return static_cast<int32_t>(std::round(value));
}

} // namespace

// Header coefficients take degrees and give source pixels, while the chart's take arcseconds and
// give reduced pixels. A term of degree d is therefore divided by 3600 to the power d for its
// input and by r for its output. Term 4 is of degree 2, so with r = 2 its factor is 1 / (12960000
// * 2).
double CChartCreate_BSB::WorldToPixelScale(int term, int32_t r)
{
    const int degree = term == 0 ? 0 : term <= 2 ? 1 : term <= 5 ? 2 : term <= 9 ? 3 : term == 10 ? 4 : 5;
    return 1.0 / (std::pow(3600.0, degree) * r);
}

// The inverse direction: the input is a reduced pixel, which stands for r source pixels, and the
// output goes from degrees to arcseconds. Term 4 with r = 2 gets 3600 * 2 * 2 = 14400, while the
// constant term 0 gets 3600 whatever r is.
double CChartCreate_BSB::PixelToWorldScale(int term, int32_t r)
{
    const int degree = term == 0 ? 0 : term <= 2 ? 1 : term <= 5 ? 2 : term <= 9 ? 3 : term == 10 ? 4 : 5;
    return 3600.0 * std::pow(static_cast<double>(r), degree);
}

// Both folders pass through CFolderName first because file names are later appended to the output
// folder with no separator added. Failures to find or read the input leave as exceptions, but a
// chart the writer refused still yields a constructed object; the caller learns of it through
// RequireCreated.
CChartCreate_BSB::CChartCreate_BSB(qvx::CProgressMonitor& monitor, const std::wstring& chartKey,
                                   const std::wstring& outputFolder, const std::wstring& sourceFolder,
                                   bool scaleTo200Microns, bool antiAlias)
    : CArcCreate(chartKey), m_monitor(monitor), m_outputFolder(file::CFolderName(outputFolder).AsString()),
      m_sourceFolder(file::CFolderName(sourceFolder).AsString()), m_scaleOption(scaleTo200Microns),
      m_antiAliasOption(antiAlias)
{
    env::CContextScope scope(L"Creating BSB chart", chartKey, kChartCreateBsbUnit, kCreateLineScope);

    // 1. The key names the documentation file and the panel in it.
    std::wstring chartNumber;
    uint32_t panelIndex = 0;
    // The parser is given a full file name, so the extension is added to the key. The chart number
    // is checked before it becomes part of a path in the source folder.
    if (!ParseBsbChartName(chartKey + L".ras", chartNumber, panelIndex) || !IsSafeBsbFileName(chartNumber))
        ThrowBsbProblem(L"The BSB chart name is not valid", chartKey, kCreateLineKey);
    const std::wstring documentationPath = FindFileIgnoringCase(m_sourceFolder, chartNumber + L".bsb");

    // 2. Dates and the panel file from the documentation file.
    std::wstring kapPath;
    {
        env::CContextScope reading(L"Reading " + documentationPath, L"", kChartCreateBsbUnit, kCreateLineReading);
        CDocumentationFile documentation(documentationPath);
        // Without an edition date in the documentation file the current time stands in; the file
        // date below falls back the same way when the file's status cannot be read.
        if (!documentation.GetEditionDate(m_editionDate))
            m_editionDate = pvc::CDateTime::Now();
        plat::fs::CFileStatus status;
        m_fileDate = plat::fs::GetFileStatus(documentation.Path(), status)
                         ? pvc::CDateTime::FromFileTime(status.m_mtime.ToFileTimeTicks())
                         : pvc::CDateTime::Now();
        // The panel index counts from 0, so a file listing three panels accepts 0 to 2. The test
        // comes before the list is indexed.
        std::vector<std::wstring> panelFiles;
        documentation.GetPanelFiles(panelFiles);
        if (panelIndex >= panelFiles.size())
            ThrowBsbProblem(L"The BSB chart name is not valid",
                            chartKey + L": " + documentationPath + L" lists " + std::to_wstring(panelFiles.size()) +
                                L" panels",
                            kCreateLinePanel);
        const std::wstring& panelFile = panelFiles[panelIndex];
        // The panel's name comes from the content of the documentation file, so it is checked
        // before it is joined to a folder.
        if (!IsSafeBsbFileName(panelFile))
            ThrowBsbProblem(L"The BSB panel file name is not valid", panelFile, kCreateLineUnsafeFile);
        // The KAP is looked for beside the documentation file that was found.
        kapPath = FindFileIgnoringCase(file::CFileName(documentationPath).GetFolderName().AsString(), panelFile);
    }
    {
        // A failure names the panel's KAP, not the documentation file: its
        // header, palettes, image and the chart made from them all come from
        // it, and a chart of several panels has one KAP each.
        env::CContextScope reading(L"Reading " + kapPath, L"", kChartCreateBsbUnit, kCreateLineReadingKap);
        // Only the writer's out-of-range exception is translated here. Other exceptions pass
        // through with their own detail, under the context that names the KAP.
        try {
            m_imageFile = std::make_unique<CBsbImageFile>(kapPath);
            // Set before ReadKap because the messages raised from there on, such as that of
            // CheckImageSize, quote this path.
            m_kapPath = kapPath;
            ReadKap();
            // 11. The image entry's chunks are zipped on the workers while
            // this thread writes the chart's tiles.
            m_image->ZipAhead();
            // Create calls back into the hooks of this class while its constructor is still
            // running. Virtual calls then stop at this class, so a class derived from it could not
            // override the hooks for this call.
            m_created = Create();
            // When the writer refuses the chart, no image entry will be written and the zipped
            // chunks have no use, so the work ahead is stopped.
            if (!m_created)
                m_image->StopZipAhead();
        } catch (const plat::mfc::CInvalidArgException&) {
            // The writer's refusal of a value out of its range says nothing
            // a user could act on: name what it came from.
            ThrowBsbProblem(kReadProblem, kapPath + L": a value of its header is out of range", kCreateLineRange);
        }
    }

    // 12.
    if (m_created)
        WriteExtraEntries(documentationPath);
}

void CChartCreate_BSB::ReadKap()
{
    // 3. Every header read is limited to the text header.
    m_headerLength = CImageBSB::HeaderLength(m_imageFile->GetData(), m_imageFile->GetLength());

    // 4. Format version.
    if (!HeaderDouble(L"VER", L"", m_formatVersion))
        ThrowBsbProblem(kReadProblem, L"'VER' (format version)", kCreateLineVersion);

    // 5. Palette and map.
    CBsbPaletteBuilder builder(m_palette, m_map);
    // The builder holds references to m_palette and m_map and fills them here, so the largest
    // index and the lighting palettes are asked for afterwards.
    builder.Build(m_imageFile->GetData(), m_headerLength);
    m_largestKapIndex = builder.GetLargestKapIndex();
    // Dusk and night begin as copies of the day palette, so an entry that BuildLighting does not
    // write keeps its day colour. The copies must be taken after Build, and before the filter
    // below is handed m_palette.
    m_duskPalette = m_palette;
    m_nightPalette = m_palette;
    builder.BuildLighting(m_imageFile->GetData(), m_headerLength, L"DSK", m_duskPalette);
    builder.BuildLighting(m_imageFile->GetData(), m_headerLength, L"NGT", m_nightPalette);

    // 6, 7. Pixel size and reduction.
    m_pixelSize = ReadPixelSize(m_imageFile->GetData(), m_headerLength);
    // The reduction is worked out from the size read from the header, so it must come before that
    // size is replaced by 200.
    m_reduction = ReductionFor(m_pixelSize, m_scaleOption);
    if (m_reduction >= 2)
        m_pixelSize = 200;

    // 8 to 10.
    m_overviewFactor = GetOverviewReduction();
    // Needs m_reduction, since the limit applies to the reduced image, and must come before the
    // CImageBSB below is made.
    CheckImageSize();
    m_image = std::make_shared<CImageBSB>(*m_imageFile, m_largestKapIndex, m_map);
    if (m_antiAliasOption)
        m_antiAlias =
            std::make_shared<CChartAntiAlias<CImageBSB>>(*m_image, m_palette, m_overviewFactor, m_scaleOption);
}

CChartCreate_BSB::~CChartCreate_BSB() = default;

// Gives the palette for one lighting, with as many entries as m_palette. The first ones are copied
// from the KAP's own colours. Those beyond were added as mixtures, so the day pair behind each is
// searched for and the same pair is mixed again in the lit colours.
std::vector<uint32_t> CChartCreate_BSB::LightingPalette(const std::vector<uint32_t>& kapColours) const
{
    const auto channel = [](uint32_t colour, int c) { return static_cast<int>((colour >> (8 * c)) & 0xFF); };
    // Each of the three colour bytes is mixed on its own and cut to a whole number. From light 255
    // and dark 0, a share of 0.333 gives 170.085, stored as 170, and 0.666 gives 85.17, stored as
    // 85.
    const auto blend = [&](uint32_t light, uint32_t dark, double q) {
        uint32_t mixed = 0;
        for (int c = 0; c < 3; ++c)
            mixed |= static_cast<uint32_t>(std::clamp(channel(dark, c) * q + channel(light, c) * (1.0 - q), 0.0, 255.0))
                     << (8 * c);
        return mixed;
    };
    // Starting from the day palette means an added colour keeps its day value if there are no base
    // colours to mix.
    std::vector<uint32_t> lit = m_palette;
    const size_t base = std::min(kapColours.size(), lit.size());
    std::copy_n(kapColours.begin(), base, lit.begin());
    // The filter's blends take one or two thirds of the dark colour; the
    // pair and share that give the added colour (nearest, should a
    // rounding differ) give its lit colour.
    for (size_t i = base; i < lit.size(); ++i) {
        // The error is the sum of the squared differences of the three bytes. An exact match makes
        // it 0 and ends both outer loops; a tie keeps the pair found first because the comparison
        // is strict. A full search tries 2 * base * base mixtures for each added colour.
        int64_t best = INT64_MAX;
        for (size_t light = 0; light < base && best > 0; ++light)
            for (size_t dark = 0; dark < base && best > 0; ++dark)
                for (const double q : {0.333, 0.666}) {
                    const uint32_t mixed = blend(m_palette[light], m_palette[dark], q);
                    int64_t error = 0;
                    for (int c = 0; c < 3; ++c)
                        error += int64_t(channel(mixed, c) - channel(m_palette[i], c)) *
                                 (channel(mixed, c) - channel(m_palette[i], c));
                    if (error < best) {
                        best = error;
                        lit[i] = blend(kapColours[light], kapColours[dark], q);
                    }
                }
    }
    return lit;
}

// To be called after construction. The writer gives no reason for its refusal, so the message
// infers it: over 128 colours it blames the palette, otherwise the outline.
void CChartCreate_BSB::RequireCreated() const
{
    // Our hooks never decline: a false is the writer refusing the palette
    // or the outline.
    if (!m_created)
        ThrowBsbProblem(L"The chart was not created",
                        m_kapPath + (m_palette.size() > 128 ? L": the image has " + std::to_wstring(m_palette.size()) +
                                                                  L" colours; a chart holds at most 128"
                                                            : L": its 'PLY' records give no outline of a usable area"),
                        kCreateLineRefused);
}

void CChartCreate_BSB::CheckImageSize() const
{
    // Before the raster is decoded: a header that lies about the size would
    // otherwise take memory for pixels the chart cannot hold.
    int32_t width = 0, height = 0;
    if (!CImageBSB::ReadSize(m_imageFile->GetData(), m_headerLength, width, height))
        return; // the image decoder reports it
    const plat::gdi::Size output = OutputSize({width, height}, m_reduction);
    // The limit is compared with the reduced size, so a source wider than the limit can still pass
    // when it is scaled down. The message quotes the source's size, as the header has it.
    if (output.Width > kMaxImageSide || output.Height > kMaxImageSide)
        ThrowBsbProblem(L"The chart image is too large",
                        m_kapPath + L": " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                            L" pixels; a chart holds at most " + std::to_wstring(kMaxImageSide) + L" pixels a side",
                        kCreateLineSize);
}

// Looks at the first record of the keyword only. Each call makes its own reader, so lookups do not
// depend on one another's order.
bool CChartCreate_BSB::HeaderText(const std::wstring& keyword, const std::wstring& field, std::wstring& value) const
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, keyword, kKapKeywordLength);
    return reader.FindNext() && reader.FindField(value, field);
}

bool CChartCreate_BSB::HeaderDouble(const std::wstring& keyword, const std::wstring& field, double& value) const
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, keyword, kKapKeywordLength);
    return reader.FindNext() && reader.ReadDouble(value, field);
}

// Adds three entries named after the chart: the KAP's header, the image and the documentation
// file. The constructor calls it only after Create has succeeded.
void CChartCreate_BSB::WriteExtraEntries(const std::wstring& documentationPath) const
{
    constexpr uint32_t kFlags = CMultiFile::modeCreate | CMultiFile::modeReadWrite | CMultiFile::shareExclusive;
    const std::wstring base = m_outputFolder + GetChartName();
    {
        CArcMultiFile entry(base + L".kap", kFlags, true);
        // Two bytes beyond the text header are kept as well, limited to the file's length so that
        // a file ending right there is not read past its end.
        const size_t length = std::min(m_headerLength + 2, m_imageFile->GetLength());
        entry.Write(m_imageFile->GetData(), length);
        entry.Close();
    }
    {
        CArcMultiFile entry(base + L".img", kFlags, true);
        plat::mfc::CArchive ar(entry, plat::mfc::CArchive::store, 4096);
        m_image->Serialize(ar);
        // The archive buffers up to 4096 bytes and writes the rest on closing, so it must be
        // closed before the entry beneath it.
        ar.Close();
        entry.Close();
    }
    {
        file::CFileMapping mapping(documentationPath, false, 0, false);
        CArcMultiFile entry(base + L".bsb", kFlags, true);
        entry.Write(mapping.GetView(), static_cast<size_t>(mapping.GetSize()));
        entry.Close();
    }
}

// Turns the resolution "DU", in dots per inch, into microns per pixel, with 25400 microns to the
// inch: 254 gives 100. A missing, zero or negative value is refused.
int32_t CChartCreate_BSB::ReadPixelSize(const uint8_t* header, size_t length)
{
    CBsbRecordReader reader(header, length, L"BSB", kKapKeywordLength);
    if (!reader.FindNext())
        ThrowBsbProblem(kReadProblem, L"'BSB' (general parameters)", kCreateLineGeneral);
    double du = 0.0;
    if (!reader.ReadDouble(du, L"DU") || !(du > 0.0))
        ThrowBsbProblem(kReadProblem, L"'BSB' (general parameters)", kCreateLineGeneral);
    const double microns = std::round(25400.0 / du);
    // Written as a negated range so that a value that is not a number is refused too, and so that
    // the cast below stays within 32 bits.
    if (!(microns >= 1.0 && microns <= 99999.0))
        ThrowBsbProblem(kReadProblem, L"'BSB' (general parameters)", kCreateLineGeneral);
    return static_cast<int32_t>(microns);
}

int32_t CChartCreate_BSB::ReductionFor(int32_t pixelSize, bool scaleOption)
{
    // Integer division gives how many whole source pixels fit into 200 microns: 50 gives 4, 80
    // gives 2, and 120 gives 1, which means no reduction. The test for a positive size comes
    // before the division.
    return scaleOption && pixelSize > 0 && 200 / pixelSize >= 2 ? 200 / pixelSize : 1;
}

plat::gdi::Size CChartCreate_BSB::OutputSize(const plat::gdi::Size& source, int32_t reduction)
{
    if (reduction < 2)
        return source;
    // One pixel less than the division gives, so sampling stays clear of the source's edge: a
    // width of 1001 reduced by 2 becomes 499, whose last column, 498, reads source column 996.
    return {source.Width / reduction - 1, source.Height / reduction - 1};
}

// Maps an output pixel to the source. With reduction 2, overview factor 4 and no filter, column 10
// reads source column 20 at full resolution and 80 in the overview.
int CChartCreate_BSB::SamplePixel(const CImageBSB& image, CChartAntiAlias<CImageBSB>* antiAlias, int32_t reduction,
                                  int32_t overviewFactor, int32_t column, int32_t row, bool fullResolution)
{
    int32_t x = column * reduction;
    int32_t y = row * reduction;
    // At full resolution without reduction each output pixel is one source pixel, so there is
    // nothing to blend and the filter is passed by.
    if (!antiAlias || (fullResolution && reduction == 1)) {
        if (!fullResolution) {
            x *= overviewFactor;
            y *= overviewFactor;
        }
        return image.GetPixel(x, y, 0, 0);
    }
    // The filter gets the position without the overview factor, having been given that factor when
    // it was made; multiplying here too would apply it twice.
    return antiAlias->Sample([&image](int32_t sx, int32_t sy) { return image.GetPixel(sx, sy, 0, 0); }, x, y,
                             fullResolution);
}

void CChartCreate_BSB::GetImageSize(int32_t& width, int32_t& height)
{
    const plat::gdi::Size size = OutputSize(m_image->GetSize(), m_reduction);
    width = size.Width;
    height = size.Height;
}

int CChartCreate_BSB::GetPixel(int32_t column, int32_t row, bool fullResolution)
{
    return SamplePixel(*m_image, m_antiAlias.get(), m_reduction, m_overviewFactor, column, row, fullResolution);
}

// The quick way to a whole row, possible only where SamplePixel would not filter. In the other
// cases it returns false and leaves the output untouched, and the pixels have to come from
// GetPixel.
bool CChartCreate_BSB::GetPixelRow(int32_t row, int32_t width, bool fullResolution, uint8_t* out)
{
    if (m_antiAlias && !(fullResolution && m_reduction == 1))
        return false;
    // The table is made on the first row and kept for the rest, since the image's map does not
    // change from row to row.
    if (!m_rowTableMade) {
        m_image->MapTable(m_rowTable);
        m_rowTableMade = true;
    }
    // SamplePixel's positions: (column r, row r), times the overview factor
    // for the overview.
    const int32_t step = fullResolution ? m_reduction : m_reduction * m_overviewFactor;
    m_image->GetMappedRow(0, row * step, step, width, m_rowTable, out);
    return true;
}

// Gives the name followed by the number in brackets. If either field is missing the title is empty
// rather than half filled.
std::wstring CChartCreate_BSB::GetTitle()
{
    std::wstring name, number;
    if (!HeaderText(L"BSB", L"NA", name) || !HeaderText(L"BSB", L"NU", number))
        return {};
    return name + L" (" + number + L")";
}

std::wstring CChartCreate_BSB::GetPanelName(const std::wstring&, int, int)
{
    return GetTitle();
}

// A non-empty "KNQ" datum takes precedence and is used as it stands. Otherwise the "KNP" name is
// translated by the table, and a name not listed there falls through to the last line.
dag::CHorDatumID CChartCreate_BSB::GetHorizontalDatum(int, int)
{
    const CBsbHeaderField knq(m_imageFile->GetData(), m_headerLength, L"KNQ", L"GD");
    if (knq.IsFound() && !knq.GetText().empty())
        return dag::FindHorDatumIdentity(knq.GetText());
    const CBsbHeaderField knp(m_imageFile->GetData(), m_headerLength, L"KNP", L"GD");
    if (knp.IsFound()) {
        if (const wchar_t* code = LookUpBsbText(kBsbDatumCodes, knp.GetText()))
            return dag::FindHorDatumIdentity(code);
    }
    return dag::FindHorDatumIdentity(L"");
}

// The record counts only with exactly two numbers, latitude before longitude, in arcseconds. On
// false the outputs are unchanged.
bool CChartCreate_BSB::ReadDatumShift(double& latitude, double& longitude) const
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"DTM", kKapKeywordLength);
    std::vector<double> values;
    if (!reader.FindNext() || !reader.ReadNumberList(values, L"") || values.size() != 2)
        return false;
    latitude = values[0];
    longitude = values[1];
    return true;
}

pvc::CGeoPoint CChartCreate_BSB::GetManualWGS84Shift(int, int)
{
    double latitude = 0.0, longitude = 0.0;
    pvc::CGeoPoint point;
    // The shift is wanted in degrees here: 1.8 arcseconds becomes 0.0005. Without a usable record
    // the shift is zero.
    if (ReadDatumShift(latitude, longitude))
        point.Set(latitude / 3600.0, longitude / 3600.0);
    else
        point.Set(0.0, 0.0);
    return point;
}

int32_t CChartCreate_BSB::GetScale(int, int)
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"KNP", kKapKeywordLength);
    uint32_t scale = 0;
    // A missing or unreadable scale, or one too large for a signed 32-bit number, is reported as
    // -1.
    if (!reader.FindNext() || !reader.ReadUnsigned(scale, L"SC") || scale > INT32_MAX)
        return -1;
    return static_cast<int32_t>(scale);
}

// Reads one polynomial into half of the pair: 0 holds x or longitude, 1 holds y or latitude. A
// missing or unreadable record throws.
void CChartCreate_BSB::ReadPolynomial(const std::wstring& keyword, int polynomial, bool worldToPixel,
                                      CArcPolyCoef& pair) const
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, keyword, kKapKeywordLength);
    std::vector<double> values;
    if (!reader.FindNext() || !reader.ReadNumberList(values, L""))
        ThrowBsbProblem(L"Unable to read polynomials correctly", keyword, kCreateLinePolynomials);
    // The first number is the polynomial's order.
    for (size_t k = 1; k < values.size() && k <= 12; ++k) {
        const int term = static_cast<int>(k - 1);
        const double scale = worldToPixel ? WorldToPixelScale(term, m_reduction) : PixelToWorldScale(term, m_reduction);
        pair.SetCoefficient(polynomial, term, values[k] * scale);
    }
}

// Each pair is cleared first and marked valid only after both of its polynomials were read, so an
// exception midway never leaves a half-read pair marked valid.
void CChartCreate_BSB::FillPolynomials(CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel) const
{
    geoToPixel.Clear();
    ReadPolynomial(L"WPX", 0, true, geoToPixel);
    ReadPolynomial(L"WPY", 1, true, geoToPixel);
    geoToPixel.SetValid();
    pixelToGeo.Clear();
    ReadPolynomial(L"PWX", 0, false, pixelToGeo);
    ReadPolynomial(L"PWY", 1, false, pixelToGeo);
    pixelToGeo.SetValid();
}

void CChartCreate_BSB::GetPolynomials(int, int, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel)
{
    // The WGS84 pair: the native pair moved by the "DTM" shift; left cleared
    // without one.
    double latitude = 0.0, longitude = 0.0;
    if (!ReadDatumShift(latitude, longitude))
        return;
    FillPolynomials(pixelToGeo, geoToPixel);
    // The shift goes in as read, in arcseconds, the unit to which ReadPolynomial scaled the
    // coefficients. It must follow FillPolynomials, which clears the pairs, and the inverse
    // direction gets the opposite signs.
    pixelToGeo.SetShift(false, longitude, latitude);
    geoToPixel.SetShift(true, -longitude, -latitude);
}

void CChartCreate_BSB::GetNativePolynomials(int, int, CArcPolyCoef& pixelToGeo, CArcPolyCoef& geoToPixel)
{
    FillPolynomials(pixelToGeo, geoToPixel);
}

void CChartCreate_BSB::GetPanelOutline(int, int, std::vector<plat::gdi::Point>& outline)
{
    CArcPolyCoef pixelToGeo, geoToPixel;
    // Only the direction from position to pixel is needed, so this pair is read alone, without the
    // "PWX" and "PWY" records.
    geoToPixel.Clear();
    ReadPolynomial(L"WPX", 0, true, geoToPixel);
    ReadPolynomial(L"WPY", 1, true, geoToPixel);
    geoToPixel.SetValid();

    std::vector<int64_t> vertices;
    std::vector<plat::gdi::Point> points;
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"PLY", kKapKeywordLength);
    while (reader.FindNext()) {
        std::vector<double> values;
        // A usable record has a vertex number, a latitude and a longitude; other records are
        // skipped without an error.
        if (!reader.ReadNumberList(values, L"") || values.size() != 3)
            continue;
        // Degrees become arcseconds to suit the scaled coefficients. The results are already in
        // reduced pixels.
        const double lon = values[2] * 3600.0, lat = values[1] * 3600.0;
        const double x = geoToPixel.Transform(lon, lat, false);
        const double y = geoToPixel.Transform(lon, lat, true);
        // Checked before the cast, as converting a double outside the integer's range is
        // undefined. The negated form also catches a value that is not a number.
        if (!(std::fabs(values[0]) < 1e9))
            ThrowBsbProblem(kReadProblem, m_kapPath + L": 'PLY' vertex number out of range", kCreateLineOutline);
        const int64_t vertex = static_cast<int64_t>(values[0]);
        // The bound of 1e9 lies below the 32-bit limit of 2147483647, so RoundHalfAway can convert
        // whatever passes.
        if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9))
            ThrowBsbProblem(kReadProblem,
                            m_kapPath + L": 'PLY' vertex " + std::to_wstring(vertex) + L" lies beyond any pixel",
                            kCreateLineOutline);
        const plat::gdi::Point point{RoundHalfAway(x), RoundHalfAway(y)};
        vertices.push_back(vertex);
        if (std::find(points.begin(), points.end(), point) == points.end())
            points.push_back(point);
    }
    outline.assign(points.size(), plat::gdi::Point{0, 0});
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t position = vertices[i] - 1;
        if (position < 0 || position >= static_cast<int64_t>(outline.size()))
            ThrowBsbProblem(kReadProblem,
                            m_kapPath + L": 'PLY' vertex " + std::to_wstring(vertices[i]) + L" of " +
                                std::to_wstring(outline.size()),
                            kCreateLineOutline);
        outline[static_cast<size_t>(position)] = points[i];
    }
}

// The two fields are independent. A missing or unlisted one leaves its output as the caller set
// it.
void CChartCreate_BSB::GetDepthDatum(int, int, std::wstring& datum, std::wstring& units)
{
    std::wstring text;
    if (HeaderText(L"KNP", L"UN", text))
        if (const wchar_t* mapped = LookUpBsbText(kBsbDepthUnits, text))
            units = mapped;
    if (HeaderText(L"KNP", L"SD", text))
        if (const wchar_t* mapped = LookUpBsbText(kBsbSoundingDatums, text))
            datum = mapped;
}

// Both a missing field and a name not in the table give 6, the number the table has for "UNKNOWN".
int CChartCreate_BSB::GetProjection(int, int)
{
    std::wstring text;
    if (!HeaderText(L"KNP", L"PR", text))
        return 6;
    const wchar_t* kind = LookUpBsbText(kBsbProjections, text);
    return kind ? kind[0] - L'0' : 6;
}

// Fields that are missing leave the caller's values in place. Here "PP" is a latitude, so it goes
// first into the point with longitude 0; the transverse form below takes it as a longitude.
void CChartCreate_BSB::GetMercatorParameters(int, int, pvc::CGeoPoint& reference, double& skew)
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"KNP", kKapKeywordLength);
    if (!reader.FindNext())
        return;
    double value = 0.0;
    if (reader.ReadDouble(value, L"PP"))
        reference.Set(value, 0.0);
    if (reader.ReadDouble(value, L"SK"))
        skew = value;
}

void CChartCreate_BSB::GetTransverseMercatorParameters(int, int, double& extra, pvc::CGeoPoint& reference,
                                                       double& skew)
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"KNP", kKapKeywordLength);
    if (!reader.FindNext())
        return;
    double value = 0.0;
    if (reader.ReadDouble(value, L"PP"))
        reference.Set(0.0, value);
    if (reader.ReadDouble(value, L"SK"))
        skew = value;
    extra = 0.0;
}

void CChartCreate_BSB::GetReferencePoints(int, int, std::vector<pvc::CGeoPoint>& positions,
                                          std::vector<plat::gdi::Point>& pixels)
{
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"REF", kKapKeywordLength);
    // The size is tested before the next record is sought, so at most ten points are held,
    // counting those the caller passed in.
    while (positions.size() < 10 && reader.FindNext()) {
        std::vector<double> values;
        if (!reader.ReadNumberList(values, L"") || values.size() != 5)
            continue;
        // Points whose reduced pixel is not whole are dropped rather than rounded: with reduction
        // 2, pixel 300 becomes 150 and is kept, while 301 becomes 150.5 and is skipped. Both lists
        // grow together, so equal indexes belong to one point.
        const double x = values[1] / m_reduction, y = values[2] / m_reduction;
        if (x != std::floor(x) || y != std::floor(y) || !(std::fabs(x) < 1e9 && std::fabs(y) < 1e9))
            continue;
        positions.emplace_back(values[3], values[4]);
        pixels.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
}

bool CChartCreate_BSB::GetOutputFolder(std::wstring& folder, const std::wstring&)
{
    folder = m_outputFolder;
    return true;
}

void CChartCreate_BSB::StartProgress(int steps, const std::wstring& chartName)
{
    m_monitor.Start(steps, L"Creating chart " + chartName);
}

bool CChartCreate_BSB::OnTileWritten(int32_t tileCount)
{
    m_monitor.SetProgress(true, tileCount);
    return true;
}

void CChartCreate_BSB::OnStubData(CStubFileChartData& stub)
{
    // The stub's field holds 16 bits: a larger "SE" keeps its low 16 bits.
    CBsbRecordReader reader(m_imageFile->GetData(), m_headerLength, L"CED", kKapKeywordLength);
    // A missing or unreadable edition is stored as 0; the reset also discards anything a failed
    // read may have left.
    int32_t sourceEdition = 0;
    if (!reader.FindNext() || !reader.ReadInt(sourceEdition, L"SE"))
        sourceEdition = 0;
    // Going through unsigned types keeps the low bits in a defined way: 70000 is stored as 4464.
    stub.m_sourceEdition = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(sourceEdition) & 0xFFFF));
    const CBsbHeaderField notice(m_imageFile->GetData(), m_headerLength, L"NTM", L"NE");
    if (notice.IsFound())
        stub.m_noticesEdition.Parse(notice.GetText());
    // These record the options as they were asked for. The scaling flag is set even when the
    // source's pixels were too large to be reduced.
    stub.m_antiAliased = m_antiAliasOption;
    stub.m_scaledTo200Microns = m_scaleOption;
}

} // namespace ras
