// One ARCS CD (or a folder holding a copy of one) as a source of charts. The
// CD record at the start of "README.CDV" says whether the folder is an ARCS
// CD at all, of which series (ARCS, Seafarer, NZMariner, Japanese), whether
// it is a Chart, Update or Sample CD, its name, issue date and HCRF version.
// On request the whole catalogue is read into chart entries, split into the
// charts whose raster data lies on this CD and those the catalogue places on
// other CDs. Everything runs on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <file/FileName.h>
#include <pvc/DateTime.h>
#include <pvc/NoticesToMarinersNumber.h>
#include <ras/DiscIdentity.h>
#include <ras/NativeFormat.h>

namespace qvx {
class CProgressMonitor;
}

class CSource_ARCS {
public:
    // The highest HCRF version (times 100) this importer reads.
    static constexpr int32_t kMaxHcrfVersion = 200;
    static constexpr size_t kCdRecordSize = 35;

    enum CdKind : int32_t { kChartCd = 0, kUpdateCd = 1, kSampleCd = 2, kNotArcsCd = 3 };

    // One chart of the catalogue.
    struct CChartEntry {
        std::wstring m_chartName;  // the pointer record's name, upper case: the chart's key
        std::wstring m_numberText; // upper case
        std::wstring m_title;
        std::wstring m_country;
        pvc::CDateTime m_issueDate;
        pvc::CDateTime m_latestCorrectionDate; // null when never corrected
        pvc::CDateTime m_editionDate;
        pvc::CNoticesToMarinersNumber m_latestNotice;
        std::wstring m_cdName; // the CD holding the raster data; "UPDATE" for the current Update CD
        int32_t m_scale = 0;   // 0 when not given
        std::set<pvc::CNoticesToMarinersNumber> m_tpNotices;
    };
    using CEntryList = std::vector<std::unique_ptr<CChartEntry>>;

    // root: the CD's root folder. Reads the CD record; a missing, unreadable
    // or short record leaves the source invalid and never throws.
    explicit CSource_ARCS(const file::CFolderName& root);
    CSource_ARCS(const CSource_ARCS&) = delete;
    CSource_ARCS& operator=(const CSource_ARCS&) = delete;

    // A readable ARCS CD record of a version up to kMaxHcrfVersion / 100
    // (the field's value, not its cut: "2.01" is refused).
    bool ValidSource() const;

    // Reads the catalogue into the two lists (replacing them), one monitor
    // step per chart with the cancel check. Throws env::CExceptionUser
    // "Cannot build list of charts. No source data." for an invalid source,
    // "Bad catalogue entry" for an entry with an invalid chart name (not
    // listed) or with a bad date (already listed: the lists keep what was
    // read), "Damaged chart catalogue" naming "CHART.PTR" when it holds
    // fewer whole records than "CHART.CAT" has entries, or bytes but no
    // whole record (nothing listed), the catalogue's file exceptions, and
    // the monitor's cancel.
    void BuildChartList(qvx::CProgressMonitor& monitor);
    // The selection: unless thisCdOnly, the charts on other CDs, then the
    // charts on this CD, each in catalogue order. Valid until the next
    // BuildChartList.
    void FillList(bool thisCdOnly);

    ras::CArcCdIdentity GetIdentity() const;
    // One line describing the CD; empty for an invalid source.
    std::wstring GetDescription() const;
    // README.CDV's free text up to its end-of-record mark; empty for an
    // invalid source, without a mark, or on any failure.
    std::wstring GetReadMeText() const;

    const file::CFolderName& GetRoot() const { return m_root; }
    const std::wstring& GetRecordFile() const { return m_recordFile; }
    const std::wstring& GetCountry() const { return m_country; }
    ras::CNativeFormat GetSeries() const { return m_series; }
    const std::wstring& GetCDName() const { return m_cdName; }
    const pvc::CDateTime& GetIssueDate() const { return m_issueDate; }
    int32_t GetCDKind() const { return m_cdKind; }
    // The version field times 100, cut toward zero ("1.15" gives 114).
    int32_t GetVersion() const { return m_version; }
    const std::wstring& GetVolumeDescription() const { return m_volumeDescription; }
    const std::wstring& GetDriveKind() const { return m_driveKind; }
    const CEntryList& GetChartsOnThisCd() const { return m_thisCd; }
    const CEntryList& GetChartsOnOtherCds() const { return m_otherCds; }
    const std::vector<const CChartEntry*>& GetSelection() const { return m_selection; }
    // The pointer file the last BuildChartList read.
    const std::wstring& GetPointerFile() const { return m_pointerFile; }

private:
    void ReadCdRecord();

    file::CFolderName m_root;
    std::wstring m_recordFile;
    std::wstring m_country;
    ras::CNativeFormat m_series;
    std::wstring m_cdName;
    pvc::CDateTime m_issueDate;
    int32_t m_cdKind = kNotArcsCd;
    int32_t m_version = 0;
    bool m_versionReadable = false; // the version field is at most kMaxHcrfVersion / 100
    std::wstring m_volumeDescription;
    std::wstring m_driveKind;
    CEntryList m_thisCd;
    CEntryList m_otherCds;
    std::vector<const CChartEntry*> m_selection;
    std::wstring m_pointerFile;
};
