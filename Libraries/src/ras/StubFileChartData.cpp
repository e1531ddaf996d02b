/*
 * Loads, stores, converts and compares a chart's stub data, which is a set of chart fields plus a
 * list of panels. The loading constructor and StoreToContainer both go through Serialize, so its
 * order of fields is the stored format and its two halves have to change together. A stream of
 * schema 8 or lower is read as a CScnsChart record and copied over by ConvertFrom; a later one is
 * read field by field. Panels are looked up by their position in the list, except the main panel,
 * which is found by its own number.
 */
#include <ras/StubFileChartData.h>

#include <algorithm>
#include <cmath>

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/FileName.h>
#include <mfcx/ArchiveSchema.h>
#include <plat/Archive.h>
#include <plat/Text.h>
#include <ras/ArcMultiFile.h>
#include <ras/NoticeToMariners.h>
#include <ras/ScnsChart.h>

namespace ras {

namespace {

constexpr const wchar_t* kStubFileChartDataSource = L"StubFileChartData";

// A date is archived as the bare double from Value() and rebuilt from that double on loading.
void StubSerializeDate(plat::mfc::CArchive& ar, pvc::CDateTime& date)
{
    if (ar.IsStoring()) {
        ar << date.Value();
    } else {
        double value = 0.0;
        ar >> value;
        date = pvc::CDateTime(value);
    }
}

// An extent the SDK can place: three edges, or one or two of which one is a
// rhumb-circle arc, and every edge's first point a real position.
bool StubPanelExtentIsValid(const geo::CGeoArea_Rhumb& area)
{
    if (area.arcs.empty())
        return false;
    // Two straight edges enclose no area, whereas an arc lets one or two edges close a shape.
    if (area.arcs.size() <= 2 &&
        std::none_of(area.arcs.begin(), area.arcs.end(), [](const auto& edge) { return edge.isArc; }))
        return false;
    for (const auto& edge : area.arcs) {
        // The sum tests both coordinates at once, since a NaN in either one makes it NaN.
        if (edge.vertex.IsUndefined() || std::isnan(edge.vertex.Lat() + edge.vertex.Lon()))
            return false;
    }
    return true;
}

} // namespace

// The date goes before the description. The chart data calls this for three discs in a row, so a
// change of order here would shift everything that follows in the stream.
void CDiscIdentity::Serialize(plat::mfc::CArchive& ar)
{
    StubSerializeDate(ar, issueDate);
    if (ar.IsStoring())
        ar << description;
    else
        ar >> description;
}

// Throws CExceptionUser if a panel's extent is invalid, so the caller then gets no object at all.
// A chart without panels passes.
CStubFileChartData::CStubFileChartData(const std::wstring& containerPath)
{
    env::CContextScope scope(L"Reading .entry file for " + file::CFileName(containerPath).GetTitle(),
                             env::FormatNamedValue(L"csPath", containerPath), kStubFileChartDataSource, 62);
    {
        CArcMultiFile entry(containerPath, CMultiFile::modeRead | CMultiFile::shareDenyWrite, true);
        plat::mfc::CArchive ar(entry, plat::mfc::CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
        entry.Close();
    }
    // This runs after the whole stream is read and covers panels converted from legacy records
    // too. Calling Serialize directly does not run it.
    for (const auto& panel : m_panels) {
        if (!StubPanelExtentIsValid(panel->m_outlineArea))
            throw env::CExceptionUser(L"Invalid panel extent", std::wstring(), kStubFileChartDataSource, 74);
    }
}

void CStubFileChartData::StoreToContainer(const std::wstring& containerPath)
{
    CArcMultiFile entry(containerPath, CMultiFile::modeCreate | CMultiFile::shareExclusive | CMultiFile::modeReadWrite,
                        true);
    plat::mfc::CArchive ar(entry, plat::mfc::CArchive::store, 4096);
    Serialize(ar);
    // The archive buffers its output, so it is closed first, while the container can still take
    // the last bytes.
    ar.Close();
    entry.Close();
}

// The place in the list decides the number by which PanelByNumber finds the panel. Serialize and
// operator== dereference each entry, so the pointer must not be null.
void CStubFileChartData::AddPanel(std::shared_ptr<CStubFilePanelData> panel)
{
    m_panels.push_back(std::move(panel));
}

std::shared_ptr<CStubFilePanelData> CStubFileChartData::PanelByNumber(int32_t number) const
{
    // The subtraction is done in 64 bits, so a number near either end of int32_t cannot overflow
    // before the range test.
    const int64_t position = int64_t {number} - kFirstPanelNumber;
    if (position < 0 || position >= static_cast<int64_t>(m_panels.size()))
        return {};
    return m_panels[static_cast<size_t>(position)];
}

// Returns an empty pointer if no panel has number 0. That can happen after ConvertFrom, which
// skips panels with too short an outline but leaves the numbers of the others unchanged.
std::shared_ptr<CStubFilePanelData> CStubFileChartData::GetMainPanel() const
{
    for (const auto& panel : m_panels)
        if (panel && panel->m_panelNumber == 0)
            return panel;
    return {};
}

// Without a main panel, the result is the scale the panels share, or 0 if they differ or there are
// none. Scales 50000 and 50000 give 50000; 50000 and 25000 give 0.
int32_t CStubFileChartData::GetScale() const
{
    if (const auto main = GetMainPanel())
        return main->m_scale;
    int32_t scale = 0;
    for (const auto& panel : m_panels) {
        if (!panel)
            continue;
        if (scale != 0 && scale != panel->m_scale)
            return 0;
        scale = panel->m_scale;
    }
    return scale;
}

// The numbers are made from list positions, not from m_panelNumber, so each of them can be passed
// to PanelByNumber.
std::vector<int32_t> CStubFileChartData::GetPanelNumbers() const
{
    std::vector<int32_t> numbers;
    numbers.reserve(m_panels.size());
    for (size_t i = 0; i < m_panels.size(); ++i)
        numbers.push_back(kFirstPanelNumber + static_cast<int32_t>(i));
    return numbers;
}

void CStubFileChartData::SetRecordedImageSize(int32_t width, int32_t height)
{
    // Each side has two bytes, so 65535 is the largest that fits. Any other size clears the
    // record, and GetRecordedImageSize then reports none instead of an earlier size.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        m_reservedBytes.fill(0);
        return;
    }
    // The low byte comes first: a width of 5000 is 0x1388 and is kept as 0x88, 0x13.
    m_reservedBytes = {'Q', 'I', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                       static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 0};
}

bool CStubFileChartData::GetRecordedImageSize(int32_t& width, int32_t& height) const
{
    const auto& b = m_reservedBytes;
    // Both letters and both closing zeros must match before the bytes count as a size; otherwise
    // width and height are left untouched.
    if (b[0] != 'Q' || b[1] != 'I' || b[6] != 0 || b[7] != 0)
        return false;
    width = b[2] | b[3] << 8;
    height = b[4] | b[5] << 8;
    return width > 0 && height > 0;
}

void CStubFileChartData::Serialize(plat::mfc::CArchive& ar)
{
    int32_t schema = kCurrentSchema;
    mfcx::SerializeSchema(ar, schema, 1, kCurrentSchema);
    // Set before the legacy branch because ConvertFrom takes the schema from this member.
    m_schema = schema;
    if (ar.IsLoading() && schema <= 8) {
        CScnsChart record;
        record.Serialize(ar, schema);
        ConvertFrom(record);
        return;
    }

    if (ar.IsStoring()) {
        ar << m_chartNumber << m_internationalChartNumber;
    } else {
        ar >> m_chartNumber >> m_internationalChartNumber;
        // The flag is not archived: this path clears it and ConvertFrom sets it.
        m_converted = false;
    }
    StubSerializeDate(ar, m_rasterIssueDate);
    StubSerializeDate(ar, m_latestCorrectionDate);
    StubSerializeDate(ar, m_editionDate);
    StubSerializeDate(ar, m_lastChanged);
    m_latestNotice.Serialize(ar);
    m_nativeFormat.Serialize(ar);
    m_installationDisc.Serialize(ar);
    m_missingUpdateDisc.Serialize(ar);
    m_missingReinstallationDisc.Serialize(ar);
    m_countryOfOrigin.Serialize(ar);
    m_firstProducer.Serialize(ar);
    m_secondProducer.Serialize(ar);

    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(m_notices.size());
        for (const auto& [number, text] : m_notices)
            WriteNotice(ar, number, text);
        ar << m_description << m_complete << m_reservedFlag << m_withdrawn;
        ar.Write(m_reservedBytes.data(), m_reservedBytes.size());
        ar << static_cast<uint32_t>(m_panels.size());
        for (const auto& panel : m_panels)
            panel->Serialize(ar);
        // The zero byte only holds a place; loading reads it into a variable it then ignores.
        // These later fields are written without a schema test, which fits only a stream marked
        // with the current schema.
        ar << uint8_t {0} << m_furtherFlag;
        m_highestNotice.Serialize(ar);
        ar << m_overviewFactor << m_sourceEdition;
        m_noticesEdition.Serialize(ar);
        ar << m_antiAliased << m_scaledTo200Microns;
        return;
    }

    uint32_t noticeCount = 0;
    ar >> noticeCount;
    // Serialize may run on an object that already holds data, so the old notices, and below the
    // old panels, are dropped first.
    m_notices.clear();
    for (uint32_t i = 0; i < noticeCount; ++i) {
        pvc::CNoticesToMarinersNumber number;
        std::wstring text;
        ReadNotice(ar, number, text);
        m_notices.emplace(number, std::move(text)); // a repeated number keeps the first text
    }
    ar >> m_description >> m_complete >> m_reservedFlag >> m_withdrawn;
    ar.ReadExact(m_reservedBytes.data(), m_reservedBytes.size());
    uint32_t panelCount = 0;
    ar >> panelCount;
    m_panels.clear();
    // The count is not trusted for an allocation: panels are added as read.
    for (uint32_t i = 0; i < panelCount; ++i) {
        auto panel = std::make_shared<CStubFilePanelData>();
        panel->Serialize(ar);
        // The lookup uses the chart number, read near the start, and the panel's own numbers, read
        // just above, so it cannot move any earlier.
        panel->LoadManualShift(*this);
        AddPanel(std::move(panel));
    }

    // Later fields, at their defaults where the schema lacks them.
    m_furtherFlag = true;
    m_highestNotice = pvc::CNoticesToMarinersNumber();
    m_overviewFactor = 6;
    m_sourceEdition = 0;
    m_noticesEdition = CEditionNumber();
    m_antiAliased = false;
    m_scaledTo200Microns = false;
    // The tests add up: schema 11 reads the first two groups and keeps the defaults for the rest,
    // while schema 9 reads none of them.
    if (schema >= 10) {
        uint8_t ignored = 0;
        ar >> ignored >> m_furtherFlag;
    }
    if (schema >= 11) {
        m_highestNotice.Serialize(ar);
        ar >> m_overviewFactor;
    }
    if (schema >= 12) {
        ar >> m_sourceEdition;
        m_noticesEdition.Serialize(ar);
    }
    if (schema >= 13)
        ar >> m_antiAliased >> m_scaledTo200Microns;
}

// Replaces the whole object, so fields without a counterpart in the record end up at their
// defaults.
void CStubFileChartData::ConvertFrom(const CScnsChart& record)
{
    // The next statement resets every member, so the schema is saved here and put back afterwards.
    const int32_t schema = m_schema;
    *this = CStubFileChartData();
    m_schema = schema;
    m_chartNumber = plat::text::ToUpper(record.basicInfo.chartNumber);
    m_internationalChartNumber = plat::text::ToUpper(record.basicInfo.internationalChartNumber);
    m_rasterIssueDate = record.basicInfo.rasterIssueDate;
    m_editionDate = record.basicInfo.editionDate;
    m_description = record.basicInfo.description;
    m_countryOfOrigin.Set(record.basicInfo.countryOfOrigin);
    // The record's one disc date fills two fields, this one and the issue date of the installation
    // disc.
    m_latestCorrectionDate = record.sourceInfo.discDate;
    m_installationDisc.description = record.sourceInfo.discDescription;
    m_installationDisc.issueDate = record.sourceInfo.discDate;
    m_lastChanged = record.lastChanged;
    m_latestNotice = record.latestNotice;
    // Kinds 0 to 2 are taken over as they are; any other value, such as 3 or -1, becomes Unknown.
    m_nativeFormat = (record.sourceKind >= 0 && record.sourceKind <= 2) ? CNativeFormat(record.sourceKind)
                                                                        : CNativeFormat(CNativeFormat::Unknown);
    for (const CNoticeToMariners& notice : record.notices)
        m_notices.emplace(notice.number, notice.text);
    m_firstProducer.Set(record.producer1);
    m_secondProducer.Set(record.producer2);
    m_complete = record.complete;
    m_reservedFlag = record.reservedFlag;
    m_withdrawn = record.withdrawn;
    m_converted = true;
    m_overviewFactor = 6;
    for (size_t i = 0; i < record.panels.size(); ++i) {
        // Fewer than three points enclose no area. The index still counts skipped panels: if the
        // middle one of three is dropped, the others keep numbers 0 and 2 but stand at positions 0
        // and 1.
        if (record.panels[i].outline.size() < 3)
            continue;
        AddPanel(std::make_shared<CStubFilePanelData>(record.panels[i], static_cast<int32_t>(i)));
    }
}

// Panels are compared in list order, so the same panels in another order are unequal. m_schema is
// left out, so data read from different schemas can be equal, but m_converted counts.
bool CStubFileChartData::operator==(const CStubFileChartData& other) const
{
    if (m_panels.size() != other.m_panels.size())
        return false;
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (!(*m_panels[i] == *other.m_panels[i]))
            return false;
    // NaN is not equal to itself, so without the second test two charts that both lack a date
    // would differ.
    const auto same = [](const pvc::CDateTime& a, const pvc::CDateTime& b) {
        return a == b || (std::isnan(a.Value()) && std::isnan(b.Value()));
    };
    return m_chartNumber == other.m_chartNumber && m_internationalChartNumber == other.m_internationalChartNumber &&
           same(m_rasterIssueDate, other.m_rasterIssueDate) &&
           same(m_latestCorrectionDate, other.m_latestCorrectionDate) && same(m_editionDate, other.m_editionDate) &&
           same(m_lastChanged, other.m_lastChanged) && m_latestNotice == other.m_latestNotice &&
           m_nativeFormat.Value() == other.m_nativeFormat.Value() && m_installationDisc == other.m_installationDisc &&
           m_missingUpdateDisc == other.m_missingUpdateDisc &&
           m_missingReinstallationDisc == other.m_missingReinstallationDisc &&
           m_highestNotice == other.m_highestNotice && m_notices == other.m_notices &&
           m_description == other.m_description && m_countryOfOrigin == other.m_countryOfOrigin &&
           m_firstProducer == other.m_firstProducer && m_secondProducer == other.m_secondProducer &&
           m_complete == other.m_complete && m_reservedFlag == other.m_reservedFlag &&
           m_withdrawn == other.m_withdrawn && m_furtherFlag == other.m_furtherFlag &&
           m_converted == other.m_converted && m_reservedBytes == other.m_reservedBytes &&
           m_overviewFactor == other.m_overviewFactor && m_sourceEdition == other.m_sourceEdition &&
           m_noticesEdition == other.m_noticesEdition && m_antiAliased == other.m_antiAliased &&
           m_scaledTo200Microns == other.m_scaledTo200Microns;
}

} // namespace ras
