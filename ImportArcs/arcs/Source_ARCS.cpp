/*
 * Reads a CD's 35-byte record once at construction and, on request, its whole chart catalogue into
 * owned entries. ReadCdRecord fills the members that ValidSource judges, and the description, the
 * read-me text and the catalogue scan all begin with that judgement. BuildChartList walks the
 * pointer records and files each entry under this CD or other CDs; FillList then makes a selection
 * of bare pointers into those two lists. A selection therefore needs a BuildChartList first, and a
 * rebuild empties the selection before the lists it points into.
 */
#include "arcs/Source_ARCS.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

#include "arcs/ArcCatIterator.h"
#include "arcs/CdFiles.h"

#include <env/ContextScope.h>
#include <env/Exception.h>
#include <file/VolumeInfo.h>
#include <plat/File.h>
#include <plat/Locale.h>
#include <plat/Text.h>
#include <pvc/TimeZone.h>
#include <pvcui/DateTimeFormatter.h>
#include <qvx/LocaleNumberFormat.h>
#include <qvx/ProgressMonitor.h>
#include <ras/CodeTables.h>
#include <ras/HcrfFields.h>
#include <ras/HcrfFiles.h>

namespace {

const wchar_t* const kSourceArcsSource = L"Source_ARCS";
const wchar_t* const kBuildChartListValue = L"CSource_ARCS::BuildChartList()";
constexpr int kNoSourceDataLine = 183;
constexpr int kScanningLine = 185;
constexpr int kScanningActionLine = 194;
constexpr int kReadingChartLine = 203;
constexpr int kInvalidChartNameLine = 208;
constexpr int kShortPointerFileLine = 196;
const wchar_t* const kDamagedCatalogueText = L"Damaged chart catalogue";
// The lines the catalogue's date refusals have always named.
constexpr int kInvalidIssueDateLine = 306;
constexpr int kInvalidCorrectionDateLine = 311;
constexpr int kInvalidEditionDateLine = 315;

// Catalogue dates more than this many whole calendar years from now are
// damaged fields, not dates.
constexpr double kDateRangeYears = 200.0;

// Drops a failure that was dealt with where it arose, with the steps it
// recorded on the thread's context trail since `trailSize`.
void DropContextSince(size_t trailSize)
{
    // Only ever shortens the trail. With 3 steps noted before a try block and 5 after its failure,
    // the last 2 go; if the trail is already shorter, the minimum keeps resize from padding it
    // with blank steps.
    env::CContextTrail& trail = env::ThreadContextTrail();
    trail.resize(std::min(trail.size(), trailSize));
}

bool IsBadCatalogueDate(const pvc::CDateTime& date, const pvc::CDateTime& now)
{
    // Any whole 200-year span between the two, in either direction, puts the date out of range:
    // 150 years back counts 0 and passes, 250 years back does not.
    return date.IsNull() || pvc::CDateTime::CountCalendarSpans(date, now, 0, kDateRangeYears, pvc::CTimeZone::Utc(),
                                                               pvc::DaylightModes::Automatic) != 0;
}

// The version field times 100, cut toward zero; a field beyond the 32-bit
// range reads as the highest value (a version this importer refuses).
int32_t HcrfVersion(double field)
{
    // The range is tested on the double, since converting one outside int32_t is undefined
    // behaviour. A field of 1.5 gives 150; an infinite or NaN field fails isfinite and becomes the
    // maximum.
    const double scaled = std::trunc(field * 100.0);
    if (!std::isfinite(scaled) || scaled > std::numeric_limits<int32_t>::max() ||
        scaled < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

} // namespace

CSource_ARCS::CSource_ARCS(const file::CFolderName& root)
    : m_root(root),
      m_recordFile(arcs::FindCdFile(root.AsString(), hcrf::GetName(hcrf::kNameReadmeCdv))),
      m_volumeDescription(file::CVolumeInfo(root.AsString()).GetDescription()),
      m_driveKind(file::GetDriveTypeText(root.AsString()))
{
    ReadCdRecord();
}

void CSource_ARCS::ReadCdRecord()
{
    const size_t trailSize = env::ThreadContextTrail().size();
    try {
        plat::fs::CFile file(plat::text::ToUtf8(m_recordFile), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        char record[kCdRecordSize];
        size_t got = 0;
        // Read may hand over fewer bytes than asked for, so the loop runs until all 35 are in.
        // Zero bytes means the file ended early; returning then leaves m_cdKind at kNotArcsCd.
        while (got < kCdRecordSize) {
            const size_t read = file.Read(record + got, kCdRecordSize - got);
            if (read == 0)
                return;
            got += read;
        }
        // The record holds the country code at byte 0, the CD name at 2, the issue date at 12, the
        // kind marker at 20 and the version at 30. Fields are stored as they are read, so a
        // failure part way leaves the earlier ones set.
        m_country = hcrf::LookUpCode(0, record, 2);
        const std::string code(record, 2);
        if (code == "GB")
            m_series = ras::CNativeFormat::ARCS;
        else if (code == "AU")
            m_series = ras::CNativeFormat::Seafarer;
        else if (code == "NZ")
            m_series = ras::CNativeFormat::NZMariner;
        else if (code == "JP")
            m_series = ras::CNativeFormat::Japanese;
        m_cdName = hcrf::ReadTextField(record + 2, 10);
        m_issueDate = hcrf::ReadDateField(record + 12);
        // Only the first six characters count, so whatever follows them in the field cannot change
        // the kind. A marker matching none of the three names leaves kNotArcsCd.
        const std::wstring marker = hcrf::ReadTextField(record + 20, 10).substr(0, 6);
        if (marker == hcrf::GetName(hcrf::kNameHcrfA))
            m_cdKind = kChartCd;
        else if (marker == hcrf::GetName(hcrf::kNameHcrfB))
            m_cdKind = kUpdateCd;
        else if (marker == hcrf::GetName(hcrf::kNameHcrfZ))
            m_cdKind = kSampleCd;
        const double version = hcrf::ReadRealField(record + 30, 5);
        // The version members are set after the other fields, so a version that throws while being
        // read leaves m_versionReadable false and the source invalid, even though m_cdKind is
        // already set.
        m_version = HcrfVersion(version);
        // Judged on the field itself: 2.01 times 100 is 200.99999999999997,
        // which the cut to an integer would let pass as 200.
        m_versionReadable = version * 100.0 <= kMaxHcrfVersion;
    } catch (...) {
        // Not an ARCS CD (or not a readable one): the source stays invalid.
        DropContextSince(trailSize);
    }
}

bool CSource_ARCS::ValidSource() const
{
    return m_cdKind != kNotArcsCd && m_versionReadable && m_version <= kMaxHcrfVersion;
}

ras::CArcCdIdentity CSource_ARCS::GetIdentity() const
{
    // Not gated on ValidSource: a source whose record failed still gives an identity, made of
    // whatever was read before the failure.
    return ras::CArcCdIdentity {m_cdName, m_issueDate};
}

std::wstring CSource_ARCS::GetDescription() const
{
    if (!ValidSource())
        return {};
    std::wstring text;
    switch (m_series.Value()) {
    case ras::CNativeFormat::ARCS: text = L"ARCS "; break;
    case ras::CNativeFormat::Seafarer: text = L"Seafarer "; break;
    case ras::CNativeFormat::NZMariner: text = L"NZMariner "; break;
    case ras::CNativeFormat::Japanese: text = L"Japanese "; break;
    default: break;
    }
    switch (m_cdKind) {
    case kChartCd: text += L"Chart CD "; break;
    case kUpdateCd: text += L"Update CD "; break;
    case kSampleCd: text += L"Sample CD "; break;
    default: break;
    }
    text += m_cdName + L" v" + qvx::FormatDecimalForLocale(m_version / 100.0, -1);
    const pvcui::CDateTimeFormatter formatter(pvcui::CDateTimeFormatter::DateShort, pvcui::CDateTimeFormatter::TimeNone,
                                              pvc::CTimeZone::Utc(), plat::locale::kLocaleUserDefault,
                                              pvc::DaylightModes::Automatic);
    std::wstring date;
    text += L" " + pvcui::FormatDateTime(m_issueDate, date, formatter);
    return text + L" " + m_country;
}

std::wstring CSource_ARCS::GetReadMeText() const
{
    if (!ValidSource())
        return {};
    const size_t trailSize = env::ThreadContextTrail().size();
    try {
        plat::fs::CFile file(plat::text::ToUtf8(m_recordFile), plat::fs::Access::Read, plat::fs::Share::DenyWrite);
        const uint64_t length = file.Size();
        // A file of 35 bytes or fewer has no text after the record; leaving here also keeps the
        // unsigned subtraction below from wrapping round to a huge size.
        if (length <= kCdRecordSize)
            return {};
        file.Seek(static_cast<int64_t>(kCdRecordSize), plat::fs::SeekOrigin::Begin);
        std::string rest(static_cast<size_t>(length - kCdRecordSize), '\0');
        rest.resize(file.Read(rest.data(), rest.size()));
        // Adding kEorSize to i, not taking it from the size, keeps the bound right when the text
        // is shorter than a mark: the loop then does not run. The first mark found ends the text.
        for (size_t i = 0; i + hcrf::kEorSize <= rest.size(); ++i)
            if (hcrf::IsEOR(rest.data() + i, rest.size() - i))
                return hcrf::ReadTextField(rest.data(), i);
    } catch (...) {
        DropContextSince(trailSize);
    }
    return {};
}

void CSource_ARCS::BuildChartList(qvx::CProgressMonitor& monitor)
{
    if (!ValidSource())
        throw env::CExceptionUser(L"Cannot build list of charts. No source data.", kBuildChartListValue,
                                  kSourceArcsSource, kNoSourceDataLine);
    env::CContextScope scope(L"Scanning catalogue on " + m_cdName, kBuildChartListValue, kSourceArcsSource,
                             kScanningLine);
    // The selection refers to the entries about to go.
    m_selection.clear();
    m_thisCd.clear();
    m_otherCds.clear();

    CArcCatIterator it(m_root.AsString());
    const uint64_t count = it.GetCount();
    m_pointerFile = it.GetPointerFile();
    // Every installed chart the pointers leave out counts as withdrawn: a
    // cut pointer file would withdraw (and in time delete) the user's
    // charts, so pointers that miss catalogue entries make no catalogue.
    if (const uint64_t listed = it.CountCatalogueEntries();
        count < listed || (count == 0 && it.GetPointerFileLength() > 0)) {
        // Two cases get here: say 9 whole records against 10 catalogue entries, or no whole record
        // in a file that has bytes. An empty pointer file with an empty catalogue passes and gives
        // empty lists.
        std::wstring detail = m_pointerFile;
        detail += count == 0   ? std::wstring(L" holds no whole chart record")
                  : count == 1 ? std::wstring(L" holds 1 whole chart record")
                               : L" holds " + std::to_wstring(count) + L" whole chart records";
        if (listed > 0)
            detail += L" for the " + std::to_wstring(listed) + L" charts of " + hcrf::GetName(hcrf::kNameChartCat);
        throw env::CExceptionUser(kDamagedCatalogueText, detail, kSourceArcsSource, kShortPointerFileLine);
    }
    std::wstring action = env::TranslateText(L"Scanning ARCS catalogue on %1", kSourceArcsSource, kScanningActionLine);
    if (const size_t at = action.find(L"%1"); at != std::wstring::npos)
        action.replace(at, 2, m_cdName);
    // The monitor counts in int, so a larger 64-bit count is capped instead of wrapping to a wrong
    // total.
    monitor.Start(static_cast<int>(std::min<uint64_t>(count, std::numeric_limits<int>::max())), action);

    // On an Update CD the catalogue marks the charts of the current CD with the fixed word UPDATE,
    // so they are matched by that word and not by the name in the CD record.
    const std::wstring matchName = m_cdKind == kUpdateCd ? std::wstring(L"UPDATE") : m_cdName;
    // Taken once, so all entries of a scan are judged against the same moment.
    const pvc::CDateTime now = pvc::CDateTime::Now();
    while (it.Next()) {
        const std::wstring chartName = plat::text::ToUpper(it.GetChartName());
        // The name becomes folder and file names on the CD and in the store:
        // one that could leave them is never listed. A blank, NUL-filled or
        // garbled name is told by its record and its bytes, in hexadecimal.
        if (!hcrf::IsValidChartName(chartName)) {
            std::wstring bytes;
            for (const char c : it.GetChartNameBytes()) {
                wchar_t hex[4];
                // The cast to unsigned char stops sign extension where char is signed: byte E9
                // prints as E9 and not as FFFFFFE9, which would not fit the four-character buffer.
                std::swprintf(hex, 4, L"%02X", unsigned(static_cast<unsigned char>(c)));
                bytes += (bytes.empty() ? L"" : L" ") + std::wstring(hex);
            }
            throw env::CExceptionUser(L"Bad catalogue entry",
                                      L"Invalid chart name in record " + std::to_wstring(it.GetRecordNumber()) +
                                          L" of " + m_pointerFile + L" (bytes " + bytes + L")",
                                      kSourceArcsSource, kInvalidChartNameLine);
        }
        env::CContextScope chartScope(L"Reading catalogue data for chart " + chartName, L"CArcCatIterator()",
                                      kSourceArcsSource, kReadingChartLine);
        auto entry = std::make_unique<CChartEntry>();
        entry->m_chartName = chartName;
        entry->m_numberText = plat::text::ToUpper(it.GetNumberText());
        entry->m_title = it.GetTitle();
        entry->m_country = it.GetCountry();
        entry->m_issueDate = it.GetIssueDate();
        entry->m_latestCorrectionDate = it.GetLatestCorrectionDate();
        entry->m_editionDate = it.GetEditionDate();
        entry->m_latestNotice = it.GetLatestNotice();
        entry->m_cdName = it.GetCDName();
        entry->m_scale = it.GetScale();
        entry->m_tpNotices = it.GetTPNotices();
        // Taken before the pointer is moved into a list. It refers to the heap object, not to a
        // vector slot, so it stays good after the move and when the vector grows.
        const CChartEntry& added = *entry;
        (entry->m_cdName == matchName ? m_thisCd : m_otherCds).push_back(std::move(entry));

        if (IsBadCatalogueDate(added.m_issueDate, now))
            throw env::CExceptionUser(L"Bad catalogue entry", L"Invalid Raster Chart Issue Date", kSourceArcsSource,
                                      kInvalidIssueDateLine);
        // Null is let through for this date alone: a chart may never have been corrected, but its
        // issue and edition dates are required.
        if (!added.m_latestCorrectionDate.IsNull() && IsBadCatalogueDate(added.m_latestCorrectionDate, now))
            throw env::CExceptionUser(L"Bad catalogue entry", L"Invalid Latest Correction Issue Date",
                                      kSourceArcsSource, kInvalidCorrectionDateLine);
        if (IsBadCatalogueDate(added.m_editionDate, now))
            throw env::CExceptionUser(L"Bad catalogue entry", L"Invalid Edition Date", kSourceArcsSource,
                                      kInvalidEditionDateLine);
        monitor.Step(true);
    }
}

void CSource_ARCS::FillList(bool thisCdOnly)
{
    // Rebuilt from nothing on each call, while the two lists go on owning the entries. With 2
    // charts on this CD and 5 elsewhere, it gets 2 pointers for thisCdOnly and 7 otherwise.
    m_selection.clear();
    if (!thisCdOnly)
        for (const auto& entry : m_otherCds)
            m_selection.push_back(entry.get());
    for (const auto& entry : m_thisCd)
        m_selection.push_back(entry.get());
}
