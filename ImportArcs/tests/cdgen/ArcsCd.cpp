/*
 * Builds small chart CDs on disk for tests, byte by byte, from SCd descriptions. WriteCd has
 * CatalogueFiles lay out four catalogue files in memory, writes them and returns a layout with the
 * root path and the byte offsets of the records. WriteChartFiles needs that layout to place a
 * chart's files and returns their CRCs, which SetCrcs puts back into the description. WriteChartCd
 * runs these steps in order and writes the catalogue twice, so that it ends up holding the CRCs of
 * the files. WriteChartUpdate depends on the chart files already being there, because it copies
 * and extends them.
 */
#include "cdgen/ArcsCd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <RasTestSupport.h>
#include <plat/Text.h>
#include <qvtest/ras/MinimalChart.h>
#include <ChartDrawTestCharts.h>
#include <qvx/Crc32.h>
#include <ras/ChartHeader.h>

namespace arcstest {

// Closes each record and each list of vertices, panels or notices. An empty list is this
// terminator alone.
const std::string kEor("\x0B\x0D\x0A", 3);

namespace {

// Pads with zeros on the left but never cuts: 292 at width 7 gives "0000292", while a longer
// number widens the field and shifts what follows.
std::string Number(size_t value, size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

// Each vertex takes 17 bytes, 8 for latitude and 9 for longitude, so three vertices and the
// terminator make 54.
std::string Vertices(const std::vector<SVertex>& outline)
{
    std::string bytes;
    for (const SVertex& v : outline)
        bytes += Fixed(v.latitude, 8) + Fixed(v.longitude, 9);
    return bytes + kEor;
}

// The columns add up to 193 bytes and the terminator makes 196. Every column goes through Fixed,
// so test values of the wrong length cannot move the later columns.
std::string CatalogueRecord(const SChart& chart)
{
    std::string r;
    r += Fixed(chart.country, 2);
    r += Fixed(chart.number.empty() ? chart.name : chart.number, 8);
    r += Fixed(chart.issueDate, 8);
    r += Fixed(chart.correctionDate, 8);
    r += Fixed(chart.panelDate, 8);
    r += Fixed(chart.editionDate, 8);
    r += Fixed(chart.numberText, 5);
    r += Fixed(chart.title, 100);
    r += Fixed(chart.latestNotice, 9);
    // An explicit panelCount wins over the real number of panels, so a test can state a count that
    // disagrees with the list. The derived count fits its two digits up to 99.
    r += Fixed(chart.panelCount.empty() ? Number(chart.panels.size(), 2) : chart.panelCount, 2);
    r += Fixed(chart.cdName, 10);
    r += Fixed(chart.scale, 8);
    r += Fixed(chart.depthUnits, 1);
    r += Fixed(chart.crcRaster, 8);
    r += Fixed(chart.crcIndex, 8);
    r += kEor;
    // Overrides are laid over the finished record, terminator included, and may replace any column
    // set above. Bytes that would fall past the end are dropped, so the length stays the same.
    for (const auto& [at, bytes] : chart.recordBytes)
        for (size_t i = 0; i < bytes.size() && at + i < r.size(); ++i)
            r[at + i] = bytes[i];
    // 193 is where the terminator starts, so the extension lands between the last column and the
    // terminator. It goes in after the overrides, whose positions therefore refer to the record
    // without it.
    if (!chart.extension.empty())
        r.insert(193, chart.extension);
    return r;
}

// The fixed part is 132 bytes with its terminator, followed by the outline. A panel without its
// own chart number takes the chart's number, or the chart's name if that is empty too.
std::string PlanRecord(const SChart& chart, const SPanel& panel)
{
    std::string r;
    r += Fixed(panel.country, 2);
    r += Fixed(panel.chartNumber.empty() ? (chart.number.empty() ? chart.name : chart.number) : panel.chartNumber, 8);
    r += Fixed(panel.panelDate, 8);
    r += "  ";
    r += Fixed(panel.scale, 8);
    r += Fixed(panel.depthUnits, 1);
    r += Fixed(panel.title, 100);
    r += kEor;
    return r + Vertices(panel.outline);
}

std::string Cased(const std::string& name, bool lower)
{
    std::string text = name;
    if (lower)
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Cuts or pads with spaces on the right to exactly width bytes: "750000" at width 8 gains two
// spaces. It counts bytes, not characters.
std::string Fixed(const std::string& text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

// Drops everything but digits, pads to five with zeros on the left and keeps the first three:
// "2182A" becomes "02182" and then "021". A name without digits gives "000".
std::string GroupOf(const std::string& chartName)
{
    std::string digits;
    for (char c : chartName)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    return digits.substr(0, 3);
}

// Builds the files in memory, keyed by their upper-case names. The layout may be null; otherwise
// it is replaced as a whole, but only once all patches have succeeded.
std::map<std::string, std::string> CatalogueFiles(const SCd& cd, SLayout* layout)
{
    // The fixed columns take 35 bytes; the free text follows at its own length.
    std::string readMe = Fixed(cd.country, 2) + Fixed(cd.name, 10) + Fixed(cd.date, 8) + Fixed(cd.marker, 10) +
                         Fixed(cd.version, 5) + cd.readMe + kEor;
    std::string pointers, catalogue, plan;
    SLayout where;
    for (const SChart& chart : cd.charts) {
        // The offset must be taken before the record is appended. A chart with three vertices, two
        // panels, two notices and no extension takes 196 + 54 + 21 + 21 = 292 bytes, so if it
        // comes first the next record starts at 292.
        const size_t recordAt = catalogue.size();
        where.recordOffsets.push_back(recordAt);
        // A chart without a pointer still gets its catalogue record. A given pointerOffset
        // replaces the real offset in the file, while the layout keeps the real one.
        if (chart.pointer)
            pointers += Fixed(chart.name, 8) + (chart.pointerOffset.empty() ? Number(recordAt, 7) : Fixed(chart.pointerOffset, 7)) + kEor;
        catalogue += CatalogueRecord(chart);
        catalogue += Vertices(chart.outline);
        std::vector<size_t> panelAt;
        for (const SPanel& panel : chart.panels) {
            // Taken before PlanRecord's bytes are added, so it is the start of this panel in
            // PLAN.CAT. The same number goes into the catalogue as a 9-byte entry.
            panelAt.push_back(plan.size());
            catalogue += "  " + Number(plan.size(), 7);
            plan += PlanRecord(chart, panel);
        }
        where.panelOffsets.push_back(panelAt);
        catalogue += kEor;
        for (const std::string& notice : chart.notices)
            catalogue += Fixed(notice, 9);
        catalogue += kEor;
    }
    pointers += cd.pointerTail;
    std::map<std::string, std::string> files = {{"README.CDV", readMe},
                                                {"CHARTCAT/CHART.PTR", pointers},
                                                {"CHARTCAT/CHART.CAT", catalogue},
                                                {"CHARTCAT/PLAN.CAT", plan}};
    // Patches see the complete files and may change their length; the offsets in the layout
    // describe the files before patching. The name must be one of the four upper-case keys, even
    // when the CD is written in lower case.
    for (const auto& [name, patch] : cd.patches) {
        const auto file = files.find(name);
        if (file == files.end())
            throw std::invalid_argument("no generated file " + name);
        patch(file->second);
    }
    if (layout)
        *layout = where;
    return files;
}

// Can be run again on the same folder: existing folders are accepted and the catalogue is
// generated anew from cd.
SLayout WriteCd(const SCd& cd, const std::string& folder)
{
    namespace fs = std::filesystem;
    SLayout layout;
    const std::map<std::string, std::string> files = CatalogueFiles(cd, &layout);
    // Set after CatalogueFiles, which overwrites the whole layout. Other functions append to root
    // directly and rely on its final slash.
    layout.root = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
    const bool lower = cd.lowerCaseNames;
    fs::create_directories(layout.root + Cased("CHARTCAT", lower));
    for (const auto& [name, bytes] : files)
        rastest::WriteAllBytes(layout.root + Cased(name, lower), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Every named chart gets its folder, even if no chart files are written into it later.
    for (const SChart& chart : cd.charts)
        if (!chart.name.empty())
            fs::create_directories(layout.root + Cased("RASCHTS/" + GroupOf(chart.name) + "/" + chart.name, lower));
    return layout;
}

namespace {

// The tests' minimal chart with the dates and title of a CD's chart.
class CCdChart : public rastest::CMinimalChart {
public:
    CCdChart(const std::wstring& name, const std::wstring& folder, const SChartFileFields& fields)
        : CMinimalChart(name, folder), m_fields(fields)
    {
        title = L"Chart " + name;
    }
    pvc::CDateTime GetIssueDate() override { return m_fields.issueDate; }
    pvc::CDateTime GetEditionDate() override { return m_fields.editionDate; }
    int32_t GetScale(int, int) override { return 50000; }

private:
    // Held by reference, so the fields must outlive this object. WriteChartFiles ensures that by
    // keeping the chart local to the call.
    const SChartFileFields& m_fields;
};

// The drawing tests' chart with panel 1 cut into two sub-panels.
class CCdTwoPanelChart : public rastest::CDrawTestChart {
public:
    CCdTwoPanelChart(const std::wstring& name, const std::wstring& folder, const SChartFileFields& fields)
        : CDrawTestChart(name, folder), m_fields(fields)
    {
    }
    pvc::CDateTime GetIssueDate() override { return m_fields.issueDate; }
    pvc::CDateTime GetEditionDate() override { return m_fields.editionDate; }
    int32_t GetScale(int panel, int) override { return panel == 0 ? 75000 : 12500; }
    // Panel 0 stays whole and panel 1 has two sub-panels; GetPanelOutline must supply an outline
    // for each of them.
    void GetSubPanelCounts(std::vector<int32_t>& counts) override { counts = {1, 2}; }
    void GetPanelOutline(int panel, int subPanel, std::vector<plat::gdi::Point>& o) override
    {
        if (panel == 0)
            return CDrawTestChart::GetPanelOutline(panel, subPanel, o);
        // Both halves use the same rounded middle, so they meet on one shared edge without a gap.
        const int32_t middle = (kInsetLeft + kInsetRight) / 2;
        const int32_t left = subPanel == 0 ? kInsetLeft : middle;
        const int32_t right = subPanel == 0 ? middle : kInsetRight;
        o = {{left, kInsetTop}, {right, kInsetTop}, {right, kInsetBottom}, {left, kInsetBottom}};
    }

private:
    const SChartFileFields& m_fields;
};

// Overwrites in place and never grows the file. A field that does not fit entirely is refused
// before anything is changed.
void PutText(std::vector<uint8_t>& bytes, size_t at, const std::string& text, size_t width)
{
    const std::string field = Fixed(text, width);
    if (at + width > bytes.size())
        throw std::invalid_argument("header field beyond the file");
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<long>(at));
}

} // namespace

// Lets the chart writer create a container in a scratch folder of the chart's own, then unpacks
// its entries into the CD folder as separate files. The scratch path is relative if scratchFolder
// is empty.
SChartCrcs WriteChartFiles(const SLayout& layout, const std::string& chartName, const SChartFileFields& fields,
                           const std::string& scratchFolder)
{
    namespace fs = std::filesystem;
    const std::string scratch = (scratchFolder.empty() || scratchFolder.back() == '/' ? scratchFolder : scratchFolder + "/") +
                                chartName + "/";
    fs::create_directories(scratch);
    std::unique_ptr<ras::CArcCreate> chart;
    if (fields.twoPanels)
        chart = std::make_unique<CCdTwoPanelChart>(plat::text::FromUtf8(chartName), plat::text::FromUtf8(scratch), fields);
    else
        chart = std::make_unique<CCdChart>(plat::text::FromUtf8(chartName), plat::text::FromUtf8(scratch), fields);
    if (!chart->Create())
        throw std::runtime_error("the chart writer refused " + chartName);
    const std::string folder = ChartFolder(layout, chartName);
    fs::create_directories(folder);
    // The entry name becomes the upper-case extension, so an entry "hdr" of chart 5011 is written
    // as 5011.HDR.
    for (auto& [entry, bytes] : rastest::ContainerEntries(chart->GetContainerPath())) {
        if (entry == L"snarcs")
            continue;
        std::string extension = plat::text::ToUtf8(entry);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (extension == "HDR") {
            // The general record follows the 48-byte identifier record.
            constexpr size_t general = 48;
            // These values are patched into the bytes before they are written, so the header on
            // the CD already has them when the CRCs are taken below. The offsets count from the
            // general record: numberText lands at 48 + 109 = 157.
            PutText(bytes, general, fields.notice, 9);
            PutText(bytes, general + 109, fields.numberText, 5);
            PutText(bytes, general + 114, fields.firstProducer, 2);
            PutText(bytes, general + 116, fields.secondProducer, 2);
        }
        rastest::WriteAllBytes(folder + chartName + "." + extension, bytes);
    }
    SChartCrcs crcs;
    // Reads the files just written to the CD folder, so this has to follow the loop. The index CRC
    // is passed first, the raster CRC second.
    ras::CChartHeader(plat::text::FromUtf8(folder), plat::text::FromUtf8(chartName), false)
        .VerifyInternalFiles(crcs.index, crcs.raster, false, false);
    return crcs;
}

std::string ChartFolder(const SLayout& cd, const std::string& chartName)
{
    return cd.root + "RASCHTS/" + GroupOf(chartName) + "/" + chartName + "/";
}

// Eight upper-case digits with leading zeros fill the catalogue column exactly: 0xAB becomes
// "000000AB".
void SetCrcs(SChart& chart, const SChartCrcs& crcs)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", crcs.raster);
    chart.crcRaster = text;
    std::snprintf(text, sizeof text, "%08X", crcs.index);
    chart.crcIndex = text;
}

// Changes cd: the CRC texts of all its charts are replaced by those of the generated files. The
// result of fieldsOf lives until WriteChartFiles returns, which is as long as the chart object
// needs it.
SLayout WriteChartCd(SCd& cd, const std::string& folder,
                     const std::function<SChartFileFields(const SChart&)>& fieldsOf, const std::string& scratchFolder)
{
    const SLayout first = WriteCd(cd, folder);
    for (SChart& chart : cd.charts)
        SetCrcs(chart, WriteChartFiles(first, chart.name, fieldsOf(chart), scratchFolder));
    // The second pass puts the CRCs into the catalogue. Their columns have a fixed width, so the
    // record offsets match those of the first pass. Patches run again, on newly built bytes.
    return WriteCd(cd, folder);
}

namespace {

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void PutCrcTrailer(std::vector<uint8_t>& bytes, uint32_t crc)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
}

} // namespace

// Writes the update files to the update CD and returns the CRCs of the chart as it stands with the
// update. The chart's files must already be on chartCd.
SChartCrcs WriteChartUpdate(const SLayout& updateCd, const SLayout& chartCd, const std::string& chartName,
                            const SChartUpdate& update, const std::string& scratchFolder)
{
    namespace fs = std::filesystem;
    const std::string folder = ChartFolder(updateCd, chartName);
    const std::string base = ChartFolder(chartCd, chartName) + chartName;
    fs::create_directories(folder);
    if (!update.tiles.empty()) {
        std::vector<uint8_t> data;
        std::vector<uint8_t> index;
        for (const auto& [column, row] : update.tiles) {
            const std::vector<uint8_t> code = rastest::SolidTileCode(update.colour, update.colourCount);
            // Taken before the code is appended, so it points at this tile's first byte. Each
            // index entry has 8 bytes: column, row, 16-bit length and 32-bit offset, both low byte
            // first. With 300-byte codes the second entry has length 2C 01 and offset 2C 01 00 00.
            const auto offset = static_cast<uint32_t>(data.size());
            const auto length = static_cast<uint16_t>(code.size());
            index.insert(index.end(), {static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                                       static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                       static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                       static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)});
            data.insert(data.end(), code.begin(), code.end());
        }
        // The tiles' trailer: the CRC of the records in index order (here
        // the order they were written in).
        PutCrcTrailer(data, qvx::UpdateCrc32(0, data.data(), data.size()));
        PutCrcTrailer(index, qvx::UpdateCrc32(0, index.data(), index.size()));
        rastest::WriteAllBytes(folder + chartName + ".UPR", data);
        if (update.withIndex)
            rastest::WriteAllBytes(folder + chartName + ".UPI", index);
    }
    for (const auto& [panel, records] : update.notes) {
        char extension[8];
        std::snprintf(extension, sizeof extension, ".N%02d", panel);
        // Starts from the chart CD's file, not from an earlier update, so repeated calls do not
        // pile up records. Panel 1 uses the extension ".N01".
        std::vector<uint8_t> bytes = rastest::ReadAllBytes(base + extension);
        // The writer's notes file is its identifier record alone.
        for (const std::string& record : records) {
            // Each note takes 26 bytes, 23 of text and the terminator.
            const std::string line = Fixed(record, 23) + kEor;
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
        rastest::WriteAllBytes(folder + chartName + extension, bytes);
    }

    // The chart as it will be: its Chart CD files and the update pair.
    const std::string scratch =
        (scratchFolder.empty() || scratchFolder.back() == '/' ? scratchFolder : scratchFolder + "/") + chartName +
        "_updated/";
    fs::create_directories(scratch);
    for (const char* extension : {".HDR", ".CHR", ".CHI", ".LOR", ".LOI"})
        fs::copy_file(base + extension, scratch + chartName + extension, fs::copy_options::overwrite_existing);
    // Without the index, the tile data stays out of the scratch copy and the CRCs are those of the
    // chart's own files.
    const bool pair = !update.tiles.empty() && update.withIndex;
    for (const char* extension : {".UPR", ".UPI"}) {
        // Clears what an earlier run left here, which would otherwise be taken for part of this
        // update. The copy below also fails if its target exists; removing a missing file is
        // harmless.
        fs::remove(scratch + chartName + extension);
        if (pair)
            fs::copy_file(folder + chartName + extension, scratch + chartName + extension);
    }
    SChartCrcs crcs;
    ras::CChartHeader(plat::text::FromUtf8(scratch), plat::text::FromUtf8(chartName), false)
        .VerifyInternalFiles(crcs.index, crcs.raster, true, true);
    return crcs;
}

// The name may contain subfolders, which are created as needed.
void WriteNoticeFile(const SLayout& cd, const std::string& name, const std::string& bytes)
{
    namespace fs = std::filesystem;
    const fs::path path = cd.root + "TEMP_NM/" + name;
    fs::create_directories(path.parent_path());
    rastest::WriteAllBytes(path.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Three charts that differ in which parts they fill, so one CD covers full, sparse and extended
// records.
SCd ThreeChartCd()
{
    SCd cd;
    SChart a;
    a.name = "2182A";
    a.issueDate = "20180301";
    a.correctionDate = "20180412";
    a.panelDate = "20171115";
    a.editionDate = "20170601";
    a.numberText = "2182A";
    a.title = "North Sea, Central Part";
    a.latestNotice = "201801234";
    a.scale = "750000";
    a.depthUnits = "1";
    a.crcRaster = "1A2B3C4D";
    a.crcIndex = "00FF00ff";
    a.outline = {{"+5600000", "-00200000"}, {"+5600000", "+00500000"}, {"-5030500", "+00500000"}};
    SPanel one;
    one.panelDate = "20171116";
    one.scale = "50000";
    one.depthUnits = "2";
    one.title = "Approaches to Aberdeen";
    one.outline = {{"+5700000", "-00200000"}, {"+5710000", "-00130000"}};
    SPanel two;
    // An empty country leaves two spaces in the plan record, so the columns after it stay in
    // place.
    two.country = "";
    two.panelDate = "20171117";
    two.scale = "25000";
    two.title = "Aberdeen Harbour";
    two.outline = {{"+5708500", "-00205000"}};
    a.panels = {one, two};
    a.notices = {"201800123", "201700999"};

    // No outline, panels or notices are set for this chart.
    SChart b;
    b.name = "5011";
    b.country = "ZZ";
    b.issueDate = "20180302";
    b.editionDate = "20160101";
    b.numberText = "5011";
    b.title = "Symbols and Abbreviations";
    b.latestNotice = "201700001";
    b.cdName = "UPDATE";
    b.depthUnits = "";

    SChart c;
    c.name = "1267";
    c.issueDate = "20180303";
    c.editionDate = "20150505";
    c.title = "Falmouth to Plymouth";
    c.scale = "75000";
    // Makes this record 196 + 12 = 208 bytes long.
    c.extension = "EXTRA FIELDS";
    c.outline = {{"+5000000", "-00500000"}};
    c.notices = {"201800050"};
    cd.charts = {a, b, c};
    return cd;
}

} // namespace arcstest
