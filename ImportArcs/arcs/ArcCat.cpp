/*
 * Reads one chart's entry from fixed-width records and serves its fields by panel number. Read
 * finds the chart's byte offset in the pointer file, then takes the catalogue record and the three
 * lists behind it: outline, panel offsets and notices. The getters go through Panel or Outline,
 * which read panel n from the plan file when it isn't the one held, so a getter may do file work
 * and change the selected panel. Read must have returned 0 before that, since it supplies the
 * folder, the offsets and the chart number that a panel record is checked against.
 */
#include "arcs/ArcCat.h"

#include "arcs/CdFiles.h"

#include <cstring>
#include <memory>
#include <new>

#include <env/ContextScope.h>
#include <plat/MfcException.h>
#include <ras/ArcIDRec.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>

namespace ras {

namespace {

const wchar_t* const kArc2CatSource = L"Arc2Cat";
constexpr int kOpeningLine = 118;
constexpr int kNoEntryLine = 141;
constexpr int kReadingLine = 163;
constexpr int kMemoryLine = 247;
// Two fields, starting at 0 and 8. The entry buffer in ReadEntry has this size and also takes the
// shorter list entries, so kListEntrySize must not become larger than this.
constexpr size_t kVertexSize = 17;
constexpr size_t kListEntrySize = 9;

// The first character decides for the whole field: a number set to the right behind leading blanks
// counts as not given.
bool ArcCatBlank(const char* field)
{
    return field[0] == ' ';
}

std::wstring ArcCatCode(int table, const char* field, size_t width)
{
    return ArcCatBlank(field) ? std::wstring() : hcrf::LookUpCode(table, field, width);
}

pvc::CDateTime ArcCatDate(const char* field)
{
    return ArcCatBlank(field) ? pvc::CDateTime() : hcrf::ReadDateField(field);
}

// 0 stands for a blank field, so it can't be told from a written zero.
int32_t ArcCatInt(const char* field, size_t width)
{
    return ArcCatBlank(field) ? 0 : hcrf::ReadIntField(field, width);
}

uint32_t ArcCatHex(const char* field, size_t width)
{
    return ArcCatBlank(field) ? 0u : hcrf::ReadHexField(field, width);
}

// Reads up to count bytes; the bytes not read are blanks, so a short entry
// never shows what an earlier one left in the buffer.
size_t ArcCatRead(CArcIDRec::CSwitchFile& file, char* buffer, size_t count)
{
    const size_t got = file.Read(buffer, count);
    if (got < count)
        std::memset(buffer + got, ' ', count - got);
    // The true count, not the padded one, so callers can still tell a short entry from a full one.
    return got;
}

std::wstring ArcCatText(const wchar_t* text, int line)
{
    return env::TranslateText(text, kArc2CatSource, line);
}

// The reading's result, or failure with the message set when memory ran out
// or a file could not be read.
template <class F, class R>
R ArcCatGuarded(CMsgObject& entry, F&& read, R failure)
{
    // Other exceptions pass through. The invalid-argument exception that ReadPanel throws for a
    // panel out of range reaches the caller of SelectPanel this way.
    try {
        return read();
    } catch (const plat::mfc::CMemoryException&) {
        entry.SetMessage(ArcCatText(L"Memory allocation failure", kMemoryLine));
    } catch (const std::bad_alloc&) {
        entry.SetMessage(ArcCatText(L"Memory allocation failure", kMemoryLine));
    } catch (const plat::mfc::CFileException& e) {
        entry.SetMessage(ArcCatText(L"Problem reading file", kReadingLine), e.m_strFileName);
    }
    return failure;
}

} // namespace

// The result is true whatever the record holds; ReadPanel does the judging by comparing the fields
// afterwards. The date at 10 is left to the derived class.
bool CArcPanelInfo::ReadPlanRecord(const char* record)
{
    m_country = ArcCatCode(0, record, 2);
    m_chartNumber = hcrf::ReadTextField(record + 2, 8);
    m_scale = ArcCatInt(record + 20, 8);
    m_depthUnits = ArcCatCode(5, record + 28, 1);
    m_title = hcrf::ReadTextField(record + 29, 100);
    return true;
}

// Country and number stand where a plan record has them, but title, scale and units do not, so the
// two layouts can't be read by one routine.
bool CArcPanelInfo::ReadCatalogueRecord(const char* record)
{
    m_country = ArcCatCode(0, record, 2);
    m_chartNumber = hcrf::ReadTextField(record + 2, 8);
    m_title = hcrf::ReadTextField(record + 47, 100);
    m_scale = ArcCatInt(record + 168, 8);
    m_depthUnits = ArcCatCode(5, record + 176, 1);
    return true;
}

// The base class reads its fields first, then the date is added. It stands at 10 here and at 26 in
// a catalogue record, where 10 holds the issue date.
bool CArcCatPanelInfo::ReadPlanRecord(const char* record)
{
    CArcPanelInfo::ReadPlanRecord(record);
    m_panelDate = ArcCatDate(record + 10);
    return true;
}

bool CArcCatPanelInfo::ReadCatalogueRecord(const char* record)
{
    CArcPanelInfo::ReadCatalogueRecord(record);
    m_panelDate = ArcCatDate(record + 26);
    return true;
}

bool CArcCatMainPanelInfo::ReadCatalogueRecord(const char* record)
{
    CArcCatPanelInfo::ReadCatalogueRecord(record);
    m_issueDate = ArcCatDate(record + 10);
    m_latestCorrectionDate = ArcCatDate(record + 18);
    m_editionDate = ArcCatDate(record + 34);
    m_numberText = hcrf::ReadTextField(record + 42, 5);
    m_latestNotice = hcrf::ReadNoticeNumberField(record + 147);
    m_panelCount = hcrf::ReadIntField(record + 156, 2);
    m_cdName = hcrf::ReadTextField(record + 158, 10);
    // The two checksums fill 177 to 184 and 185 to 192, right up to the end mark expected at 193.
    m_crcRaster = ArcCatHex(record + 177, 8);
    m_crcIndex = ArcCatHex(record + 185, 8);
    return true;
}

int CArcCat::Read(const std::wstring& folder, const std::wstring& chartName, int /*version*/)
{
    m_folder = folder;
    m_chartOutline.clear();
    m_panelOutline.clear();
    m_panelOffsets.clear();
    m_notices.clear();
    // No panel is held now. Otherwise SelectPanel could take a panel read for an earlier chart as
    // this chart's.
    m_selectedPanel = -1;
    return ArcCatGuarded(*this, [&] { return ReadEntry(chartName); }, 2);
}

int CArcCat::ReadEntry(const std::wstring& chartName)
{
    const std::wstring pointerPath = arcs::FindCdFile(m_folder, hcrf::GetName(hcrf::kNameChartPtr));
    int32_t offset = 0;
    bool found = false;
    {
        // Lives in its own block, so the pointer file is closed before the catalogue is opened.
        const std::unique_ptr<CArcIDRec::CSwitchFile> pointers = CArcIDRec::CSwitchFile::TryOpen(pointerPath, false);
        if (!pointers) {
            SetMessage(ArcCatText(L"Problem opening file", kOpeningLine), pointerPath);
            return 2;
        }
        char pointer[18];
        // Each record is 18 bytes: the name in 0 to 7 and the offset in 8 to 14. The first match
        // wins, and a short record at the end of the file ends the search.
        while (pointers->Read(pointer, sizeof pointer) == sizeof pointer)
            if (hcrf::ReadTextField(pointer, 8) == chartName) {
                offset = hcrf::ReadIntField(pointer + 8, 7);
                found = true;
                break;
            }
    }
    if (!found) {
        SetMessage(ArcCatText(L"Could not find a CHART.PTR entry for chart\r\n", kNoEntryLine), chartName);
        return 1;
    }

    const std::wstring cataloguePath = arcs::FindCdFile(m_folder, hcrf::GetName(hcrf::kNameChartCat));
    const std::unique_ptr<CArcIDRec::CSwitchFile> catalogue = CArcIDRec::CSwitchFile::TryOpen(cataloguePath, false);
    if (!catalogue) {
        SetMessage(ArcCatText(L"Problem opening file", kOpeningLine), cataloguePath);
        return 2;
    }
    const auto failed = [&] {
        SetMessage(ArcCatText(L"Problem reading file", kReadingLine), cataloguePath);
        return 2;
    };
    // A negative offset leads before the file's start: nothing to read there.
    if (offset < 0)
        return failed();
    try {
        catalogue->Seek(static_cast<uint64_t>(offset));
        char record[CArcPanelInfo::kCatalogueRecordSize];
        // The record must name the chart again: an offset that leads into another entry is caught
        // here.
        if (ArcCatRead(*catalogue, record, sizeof record) < sizeof record ||
            hcrf::ReadTextField(record + 2, 8) != chartName)
            return failed();
        // A record without its end mark at 193 is longer than the buffer. The rest is skipped up
        // to its mark, because the outline starts right behind it.
        if (!hcrf::IsEOR(record + 193, hcrf::kEorSize) && !hcrf::ScanPastEOR(*catalogue))
            return failed();

        char entry[kVertexSize];
        for (;;) {
            const uint64_t at = catalogue->GetPosition();
            const size_t got = ArcCatRead(*catalogue, entry, kVertexSize);
            // Too few bytes are left even for an end mark, so the list was never closed.
            if (got < hcrf::kEorSize)
                return failed();
            if (hcrf::IsEOR(entry, got)) {
                // The end mark is shorter than an entry, so this read has also taken the start of
                // the next list. With the mark at 500 the read ends at 517, and the next list must
                // start at 500 + kEorSize.
                catalogue->Seek(at + hcrf::kEorSize);
                break;
            }
            m_chartOutline.push_back(hcrf::ReadPositionField(entry, entry + 8));
        }
        for (;;) {
            const uint64_t at = catalogue->GetPosition();
            const size_t got = ArcCatRead(*catalogue, entry, kListEntrySize);
            if (got < hcrf::kEorSize)
                return failed();
            if (hcrf::IsEOR(entry, got)) {
                catalogue->Seek(at + hcrf::kEorSize);
                break;
            }
            // The offset follows two leading characters that are not used. The order of the list
            // is the panel numbering: the first entry belongs to panel 1.
            m_panelOffsets.push_back(hcrf::ReadIntField(entry + 2, 7));
        }
        for (;;) {
            const size_t got = ArcCatRead(*catalogue, entry, kListEntrySize);
            if (got < hcrf::kEorSize)
                return failed();
            // No seek back here, since nothing is read behind the last list. The set below keeps a
            // repeated notice once.
            if (hcrf::IsEOR(entry, got))
                break;
            m_notices.insert(hcrf::ReadNoticeNumberField(entry));
        }
        // Done last, so a failure in the lists leaves the main panel untouched.
        m_mainPanel.ReadCatalogueRecord(record);
    } catch (const plat::mfc::CFileException&) {
        return failed();
    }
    m_selectedPanel = 0;
    return 0;
}

bool CArcCat::SelectPanel(int n)
{
    // Panel 0 came with the catalogue record, and the panel held needs no second reading.
    if (n == 0 || n == m_selectedPanel)
        return true;
    return ArcCatGuarded(*this, [&] { return ReadPanel(n); }, false);
}

bool CArcCat::ReadPanel(int n)
{
    const std::wstring path = arcs::FindCdFile(m_folder, hcrf::GetName(hcrf::kNamePlanCat));
    const std::unique_ptr<CArcIDRec::CSwitchFile> plan = CArcIDRec::CSwitchFile::TryOpen(path, false);
    if (!plan) {
        SetMessage(ArcCatText(L"Problem opening file", kOpeningLine), path);
        return false;
    }
    m_panelOutline.clear();
    // Checked after the file is opened: without a plan file the answer is false even for a panel
    // out of range.
    if (n < 1 || static_cast<size_t>(n) > m_panelOffsets.size())
        throw plat::mfc::CInvalidArgException();
    const auto failed = [&] {
        SetMessage(ArcCatText(L"Problem reading file", kReadingLine), path);
        return false;
    };
    try {
        const int32_t offset = m_panelOffsets[static_cast<size_t>(n - 1)];
        if (offset < 0)
            return failed();
        plan->Seek(static_cast<uint64_t>(offset));
        char record[CArcPanelInfo::kPlanRecordSize];
        const size_t got = ArcCatRead(*plan, record, sizeof record);
        // Parsed before the size is checked, which works because ArcCatRead has filled the missing
        // bytes with blanks.
        m_selectedPanelInfo.ReadPlanRecord(record);
        const CArcCatPanelInfo& panel = m_selectedPanelInfo;
        // The panel must belong to this chart. Countries are compared when both are given, so a
        // blank one leaves the chart number to decide.
        if (got < sizeof record || panel.m_chartNumber != m_mainPanel.m_chartNumber ||
            (!panel.m_country.empty() && !m_mainPanel.m_country.empty() && panel.m_country != m_mainPanel.m_country))
            return failed();
        char vertex[kVertexSize];
        for (;;) {
            const size_t read = ArcCatRead(*plan, vertex, kVertexSize);
            if (read == 0)
                return failed();
            if (hcrf::IsEOR(vertex, read))
                break;
            m_panelOutline.push_back(hcrf::ReadPositionField(vertex, vertex + 8));
        }
    } catch (const plat::mfc::CFileException&) {
        return failed();
    }
    // Set once the record and the whole outline are in.
    m_selectedPanel = n;
    return true;
}

// The pointer leads into this object: selecting another panel overwrites what it shows.
const CArcPanelInfo* CArcCat::Panel(int panel)
{
    if (panel == 0)
        return &m_mainPanel;
    return SelectPanel(panel) ? &m_selectedPanelInfo : nullptr;
}

const std::vector<pvc::CGeoPoint>* CArcCat::Outline(int panel)
{
    if (panel == 0)
        return &m_chartOutline;
    return SelectPanel(panel) ? &m_panelOutline : nullptr;
}

std::wstring CArcCat::GetCountry(int panel)
{
    const CArcPanelInfo* info = Panel(panel);
    return info ? info->m_country : std::wstring();
}

std::wstring CArcCat::GetTitle(int panel)
{
    const CArcPanelInfo* info = Panel(panel);
    return info ? info->m_title : std::wstring();
}

std::wstring CArcCat::GetDepthUnits(int panel)
{
    const CArcPanelInfo* info = Panel(panel);
    return info ? info->m_depthUnits : std::wstring();
}

int32_t CArcCat::GetScale(int panel)
{
    const CArcPanelInfo* info = Panel(panel);
    // A panel that can't be read gives 1, while a panel whose scale field is blank gives 0.
    return info ? info->m_scale : 1;
}

int CArcCat::GetVertexCount(int panel)
{
    const std::vector<pvc::CGeoPoint>* outline = Outline(panel);
    return outline ? static_cast<int>(outline->size()) : 0;
}

bool CArcCat::GetVertex(int panel, int i, pvc::CGeoPoint& point)
{
    const std::vector<pvc::CGeoPoint>* outline = Outline(panel);
    if (!outline)
        return false;
    // Tested after the selection, so a panel that can't be read returns false and leaves point as
    // it was, whatever i is.
    if (i < 0 || static_cast<size_t>(i) >= outline->size())
        throw plat::mfc::CInvalidArgException();
    point = (*outline)[static_cast<size_t>(i)];
    return true;
}

} // namespace ras
