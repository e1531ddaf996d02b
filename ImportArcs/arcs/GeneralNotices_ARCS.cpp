#include "arcs/GeneralNotices_ARCS.h"

#include <algorithm>
#include <map>

#include "arcs/CdFiles.h"
#include "arcs/Source_ARCS.h"
#include "arcs/Update_ARCS.h"

#include <env/ContextScope.h>
#include <file/FileFinder.h>
#include <plat/MfcException.h>
#include <ras/GeneralNoticesToMariners.h>
#include <ras/HcrfFields.h>

namespace {

const wchar_t* const kGeneralNoticesSource = L"GeneralNotices_ARCS";
constexpr int kReadingNoticesLine = 58;
constexpr int kWritingNoticesLine = 71;

// The decimal digits at the start of the field (leading zeros count for
// nothing); 0 when there are none.
int32_t FieldNumber(const std::wstring& name, size_t at, size_t width)
{
    int64_t value = 0;
    for (size_t i = at; i < std::min(name.size(), at + width); ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            break;
        value = value * 10 + (name[i] - L'0');
    }
    return static_cast<int32_t>(value);
}

} // namespace

CGeneralNotices_ARCS::CGeneralNotices_ARCS(const CSource_ARCS& source, const std::wstring& storeFolder,
                                           CNoticeReader reader)
    : m_source(source), m_storeFolder(storeFolder), m_reader(reader ? std::move(reader) : CNoticeReader(&ReadNoticeText))
{
}

std::wstring CGeneralNotices_ARCS::GetFileName() const
{
    return m_storeFolder.Combine(ras::GeneralNoticesFileName(m_source.GetSeries()));
}

pvc::CNoticesToMarinersNumber CGeneralNotices_ARCS::NoticeNumberOfFileName(const std::wstring& fileName)
{
    const int32_t year = FieldNumber(fileName, 0, 2);
    const int32_t number = FieldNumber(fileName, 3, 5);
    return {year < 50 ? 2000 + year : 1900 + year, number};
}

bool CGeneralNotices_ARCS::IsNewer() const
{
    if (ras::GeneralNoticesFileName(m_source.GetSeries()).empty())
        return false;
    const size_t trailSize = env::ThreadContextTrail().size();
    pvc::CDateTime stored;
    try {
        stored = ras::CGeneralNoticesToMariners(GetFileName()).m_date;
    } catch (const plat::mfc::CException&) {
        // A missing or damaged file is out of date; the failure ends here.
        env::CContextTrail& trail = env::ThreadContextTrail();
        trail.resize(std::min(trail.size(), trailSize));
        return true;
    }
    return pvc::CDateTime::SpanInUnits(stored, m_source.GetIdentity().issueDate, pvc::CDateTimeSpan(1.0)) < 0;
}

void CGeneralNotices_ARCS::Copy() const
{
    if (ras::GeneralNoticesFileName(m_source.GetSeries()).empty())
        return;
    // Every notice is read before the file is touched, so a notice that
    // cannot be read leaves the previous notices as they were.
    ras::CGeneralNoticesToMariners notices;
    notices.m_date = m_source.GetIdentity().issueDate;
    const std::wstring folder = arcs::FindCdFile(
        m_source.GetRoot().AsString(), hcrf::GetName(hcrf::kNameTempNm) + hcrf::GetName(hcrf::kNameGeneralFolder));
    {
        env::CContextScope scope(L"Reading general notices to mariners", folder, kGeneralNoticesSource,
                                 kReadingNoticesLine);
        file::CFileFinder finder(folder + L"*" + hcrf::GetName(hcrf::kNameTxt), file::CFileFinder::FilesOnlyFlags(),
                                 false);
        // In name order, so that a repeated number keeps one text whatever
        // order the folder lists its files in.
        std::map<std::wstring, std::wstring> files;
        while (finder.Next())
            files.emplace(finder.GetName(), finder.GetPath());
        for (const auto& [name, path] : files) {
            auto [number, text] = m_reader(path, NoticeNumberOfFileName(name));
            notices.m_notices.emplace(number, std::move(text));
        }
    }
    env::CContextScope scope(L"Writing general notices to mariners", GetFileName(), kGeneralNoticesSource,
                             kWritingNoticesLine);
    notices.Save(GetFileName());
}
