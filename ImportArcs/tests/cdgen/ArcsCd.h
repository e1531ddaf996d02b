// Synthetic ARCS CDs for the tests: a CD folder written from a description
// in the CD's own byte layouts (ARCS CDs are licensed, so no real one is
// kept). Fields are given as their text and written padded with blanks to
// their width (an empty text is a field not given); raw overrides break any
// byte of any file afterwards.
//
//   README.CDV          CD record (35 bytes), free text, end-of-record mark
//   CHARTCAT/CHART.PTR  per chart: name (8), catalogue offset (7), mark
//   CHARTCAT/CHART.CAT  per chart: 196-byte record, then vertices (17),
//                       panel pointers (9: 2 blanks, offset 7) and notices
//                       (9), each list ended by the mark
//   CHARTCAT/PLAN.CAT   per panel: 132-byte record, its vertices, the mark
//   RASCHTS/<group>/<chart>/  one folder per chart (group: the name's digits
//                       padded to 5 with leading zeros, the first 3)
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <cstdint>

#include <pvc/DateTime.h>

namespace arcstest {

extern const std::string kEor;

struct SVertex {
    std::string latitude;  // sign, degrees 2, minutes 2, thousandths of a minute 3
    std::string longitude; // sign, degrees 3, minutes 2, thousandths 3
};

struct SPanel {
    std::string country = "GB";
    std::string chartNumber; // empty: the chart's number
    std::string panelDate;
    std::string scale;
    std::string depthUnits = "1";
    std::string title;
    std::vector<SVertex> outline;
};

struct SChart {
    std::string name;        // the pointer record's name; also the chart number unless number is given
    std::string number;
    std::string country = "GB";
    std::string issueDate = "20180301";
    std::string correctionDate;
    std::string panelDate;
    std::string editionDate = "20170101";
    std::string numberText;
    std::string title;
    std::string latestNotice; // year (4) and number (5), e.g. "201800123"
    std::string panelCount;   // empty: the number of panels
    std::string cdName = "RC1";
    std::string scale;
    std::string depthUnits = "1";
    std::string crcRaster;
    std::string crcIndex;
    std::vector<SVertex> outline;
    std::vector<SPanel> panels;
    std::vector<std::string> notices; // 9 characters each
    // Bytes between byte 193 and the record's mark (an extended record).
    std::string extension;
    // Raw overrides of the 196-byte record (before any extension).
    std::map<size_t, std::string> recordBytes;
    // Replaces the pointer record's offset field (7 characters).
    std::string pointerOffset;
    bool pointer = true; // written to CHART.PTR
};

struct SCd {
    std::string country = "GB";
    std::string name = "RC1";
    std::string date = "20180514";
    std::string marker = "HCRF_A";
    std::string version = "1.10";
    std::string readMe = "Synthetic chart CD";
    std::vector<SChart> charts;
    bool lowerCaseNames = false;
    // Bytes added after the last whole pointer record.
    std::string pointerTail;
    // Raw overrides, per file ("CHARTCAT/CHART.CAT", ...), applied last.
    std::map<std::string, std::function<void(std::string&)>> patches;
};

// Offsets of what was written, for tests that point at them.
struct SLayout {
    std::string root; // ending in "/"
    std::vector<size_t> recordOffsets;            // per chart in CHART.CAT
    std::vector<std::vector<size_t>> panelOffsets; // per chart and panel in PLAN.CAT
};

// The bytes of the three catalogue files and README.CDV, keyed by their
// upper-case relative names.
std::map<std::string, std::string> CatalogueFiles(const SCd& cd, SLayout* layout = nullptr);
// Writes the CD under folder (which must exist; "/"-terminated or not) and
// returns where its parts lie.
SLayout WriteCd(const SCd& cd, const std::string& folder);

// Text padded with blanks (or cut) to width.
std::string Fixed(const std::string& text, size_t width);
// The day as the catalogue's date fields give it (midday UTC).
inline pvc::CDateTime Day(int year, int month, int day)
{
    return pvc::CDateTime::FromUtcFields(year, month, day, 12);
}
// The chart group folder of a chart name.
std::string GroupOf(const std::string& chartName);

// The header fields of a chart's files that the chart writer leaves zero or
// blank, written at their offsets of the ".HDR" general record.
struct SChartFileFields {
    std::string notice = "201801234"; // year (4) and number (5)
    std::string numberText;           // 5 characters
    std::string firstProducer = "GB";
    std::string secondProducer = "FR";
    pvc::CDateTime issueDate = Day(2018, 3, 1);
    pvc::CDateTime editionDate = Day(2017, 6, 1);
    // The drawing tests' chart instead: a main panel and a WGS84 panel 1 of
    // two sub-panels (the inset's left and right halves).
    bool twoPanels = false;
};
// The CRCs of the written ".CHI"/".CHR" pair, as the chart header's check
// returns them.
struct SChartCrcs {
    uint32_t index = 0;
    uint32_t raster = 0;
};
// The chart's HCRF files in its folder of the written CD
// ("RASCHTS/<group>/<chart>/<chart>.CHR", ".CHI", ".LOR", ".LOI", ".PAL",
// ".HDR", ".P00", ".N00", with two panels also ".P01", ".N01"): the entries
// of a chart the chart writer makes (the tests' minimal chart, or the
// drawing tests' chart) in the scratch folder, exported as files.
SChartCrcs WriteChartFiles(const SLayout& layout, const std::string& chartName, const SChartFileFields& fields,
                           const std::string& scratchFolder);

// Writes the CD and each chart's files (WriteChartFiles, with the fields
// that fieldsOf gives the chart), then the catalogue again with each chart's
// CRC fields set to what the chart header's check returns for its files.
SLayout WriteChartCd(SCd& cd, const std::string& folder,
                     const std::function<SChartFileFields(const SChart&)>& fieldsOf, const std::string& scratchFolder);
// The chart's catalogue CRC fields: 8 upper-case hexadecimal digits each.
void SetCrcs(SChart& chart, const SChartCrcs& crcs);

// What an Update CD carries for one chart besides its catalogue entry.
struct SChartUpdate {
    // Update tiles of one colour at (column, row) of the full-size raster,
    // in the chart writer's run code (".UPR" and its index ".UPI", each with
    // its CRC-32 trailer); none: no update pair.
    std::vector<std::pair<int, int>> tiles;
    uint8_t colour = 3;
    uint8_t colourCount = 7;
    bool withIndex = true; // false: ".UPR" alone
    // Panel notes per panel (".Nnn": the chart's identifier record as its
    // Chart CD has it, then the 23-character note records, each ended by
    // the end-of-record mark).
    std::map<int, std::vector<std::string>> notes;
};
// Writes the chart's update files into its folder of the Update CD and
// returns the CRCs its catalogue entry carries: those of the Chart CD's
// full-resolution files with the update tiles in place (the chart header's
// combined checksums, worked out on copies in the scratch folder).
SChartCrcs WriteChartUpdate(const SLayout& updateCd, const SLayout& chartCd, const std::string& chartName,
                            const SChartUpdate& update, const std::string& scratchFolder);
// A notice text file of the CD: "TEMP_NM/<name>" (a name "GENERAL/..." for a
// general notice), its bytes as given.
void WriteNoticeFile(const SLayout& cd, const std::string& name, const std::string& bytes);
// The chart's folder on the CD ("RASCHTS/<group>/<chart>/").
std::string ChartFolder(const SLayout& cd, const std::string& chartName);

// A small CD of three charts: 2182A with an outline, two panels and two
// notices, 5011 never corrected with no scale, panels or notices, and
// 1267 with an extended record.
SCd ThreeChartCd();

} // namespace arcstest
