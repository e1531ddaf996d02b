/*
 * Keeps lists of datums, national grids and universal grids, and uses them to convert points
 * between WGS84 and a datum, to choose how a point is shown, and to list the choices. Priorities
 * steer the choice: the best-ranked datum whose extent holds the point wins, and the smaller error
 * distance breaks a tie. The lists and priorities are guarded by m_lock, which is recursive
 * because locked methods call others that lock again. The lookup helpers ChooseDatumForCode,
 * ChooseLocalDatum, DatumPriority and NationalGridPriority take no lock, so their callers here
 * hold it. Null datums and grids are turned away on entry, so the loops use list elements
 * unchecked.
 */
#include <dag/LatLonFormatterDB.h>

#include <dag/HorizontalDatumIdentity.h>
#include <dag/LatLonFmtGridLambertConical.h>
#include <dag/LatLonFmtGridMercator_User.h>
#include <dag/LatLonFmtGridNavy_User.h>
#include <dag/LatLonFmtGridTransMercator_User.h>
#include <pvc/DatumTexts.h>

#include <algorithm>
#include <new>
#include <set>

namespace dag {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Datums and grids are ranked on separate scales, so the 2 of a normal datum and the 2 of a
// preferred grid are never compared. A datum or grid without a stored priority counts as normal.
constexpr int32_t kNormalDatumPriority = 2;
constexpr int32_t kPreferredDatumPriority = 4;
constexpr int32_t kLowDatumPriority = 0;
constexpr int32_t kNormalGridPriority = 1;
constexpr int32_t kPreferredGridPriority = 2;
// Must stay at zero: the searches through national grids start with a best priority of 0 and
// accept only higher ones, which is what keeps a switched-off grid from being chosen.
constexpr int32_t kOffGridPriority = 0;

std::wstring Wgs84() { return GetTextTableEntry(0); }

// Appends the letter to the code, so "ABC" with letter 'D' gives "ABCD", which BaseDatumCode cuts
// back to "ABC". Call it only when the letter is not zero, or the key would end in a null
// character.
std::wstring SubAreaKey(const CHorDatum& datum)
{
    return datum.GetCode() + std::wstring(1, datum.GetSubAreaLetter());
}

void RegisterIdentity(const CHorDatum& datum, bool withSubArea)
{
    CHorDatumID::CEntry entry;
    entry.code = datum.GetCode();
    // Without the sub-area the entry stands for the whole datum, marked by a blank letter and an
    // empty variant.
    entry.subAreaLetter = withSubArea ? datum.GetSubAreaLetter() : L' ';
    entry.longDescription = datum.GetName(1, withSubArea);
    entry.shortDescription = datum.GetName(0, withSubArea);
    entry.region = datum.GetRegion();
    entry.variant = withSubArea ? datum.GetVariant() : std::wstring();
    CHorDatumID::RegisterEntry(entry);
}

} // namespace

// Only a length of exactly four is read as a three-character code plus sub-area letter: "ABCD"
// gives "ABC", while "ABC" and an empty code come back unchanged.
std::wstring BaseDatumCode(const std::wstring& code)
{
    return code.size() == 4 ? code.substr(0, 3) : code;
}

// ---------------------------------------------------------------------------
// Descriptions

void CLatLonFormatterDB::CDatumDescs::Add(const CHorDatum& datum)
{
    // Descriptions are shared and counted per key. Datums "ABC" with letters 'A' and 'B' both
    // count towards "ABC", and each has its own entry, "ABCA" and "ABCB". For a key already
    // present only the count rises, so the names kept are those of the datum that brought the key
    // first.
    const auto add = [&](const std::wstring& key, bool withSubArea) {
        const auto it = m_descs.find(key);
        if (it != m_descs.end()) {
            ++it->second->count;
            return;
        }
        auto desc = std::make_shared<CDesc>();
        desc->longName = datum.GetName(1, withSubArea);
        desc->shortName = datum.GetName(0, withSubArea);
        m_descs.emplace(key, desc);
        RegisterIdentity(datum, withSubArea);
    };
    add(datum.GetCode(), false);
    if (datum.GetSubAreaLetter() != 0)
        add(SubAreaKey(datum), true);
}

void CLatLonFormatterDB::CDatumDescs::Remove(const CHorDatum& datum)
{
    // Undoes one Add for the key. The count is lowered only if the key exists, and the entry goes
    // when its count runs out, so a description outlives the removal of one of several datums that
    // share it.
    const auto remove = [&](const std::wstring& key) {
        const auto it = m_descs.find(key);
        if (it != m_descs.end() && --it->second->count <= 0)
            m_descs.erase(it);
    };
    remove(datum.GetCode());
    if (datum.GetSubAreaLetter() != 0)
        remove(SubAreaKey(datum));
}

std::wstring CLatLonFormatterDB::CDatumDescs::GetText(const std::wstring& code, bool longForm) const
{
    // WGS84 takes its names from the text table, so it can be named without being in m_descs. For
    // another code that has no description, the code itself serves as the text.
    if (code == Wgs84())
        return GetTextTableEntry(longForm ? 2 : 1);
    const auto it = m_descs.find(code);
    if (it == m_descs.end())
        return code;
    return longForm ? it->second->longName : it->second->shortName;
}

// ---------------------------------------------------------------------------
// Enumerator

CLatLonFormatterDB::CFormatterEnumerator::CFormatterEnumerator(const CLatLonFormatterDB& db) : m_db(db)
{
    // Only the formatters are wanted; codes and titles are thrown away. The qualified call is
    // essential: the ListFormatters of this class goes through ListFormats, which builds an
    // enumerator, so calling it here would recurse without end.
    std::vector<std::wstring> codes, titles;
    db.pvcui::CLatLonFormatterDB::ListFormatters(m_baseFormats, codes, titles);
}

bool CLatLonFormatterDB::CFormatterEnumerator::MoveNext()
{
    // Stage 1 walks the national grids, stage 2 the universal grids and stage 3 the base formats.
    // An empty list falls straight through to the next stage, and m_index returns to -1 so that
    // the increment starts the next list at 0. The grid lists are read in place, so the caller
    // must hold m_lock for the whole walk, as ListFormats does. Once the end is reached, further
    // calls keep returning false.
    while (m_stage <= 3) {
        const std::vector<FormatterPtr>& list = m_stage == 1   ? m_db.m_nationalGrids
                                                : m_stage == 2 ? m_db.m_universalGrids
                                                               : m_baseFormats;
        ++m_index;
        if (m_index < static_cast<int>(list.size())) {
            m_current = list[static_cast<size_t>(m_index)];
            return true;
        }
        ++m_stage;
        m_index = -1;
    }
    m_current.reset();
    return false;
}

// ---------------------------------------------------------------------------
// Construction

CLatLonFormatterDB::CLatLonFormatterDB(const std::vector<Entry>& formats,
                                       const std::vector<std::pair<FormatterPtr, bool>>& nationalGrids,
                                       const std::vector<FormatterPtr>& universalGrids, const HorDatumList& datums,
                                       const std::vector<std::wstring>& lowPriorityCodes)
    : pvcui::CLatLonFormatterDB(formats)
{
    for (const DatumPtr& datum : datums)
        AddDatum(datum);
    for (const std::wstring& code : lowPriorityCodes)
        m_datumPriority[code] = kLowDatumPriority;
    for (const auto& [grid, automatic] : nationalGrids)
        AddNationalGrid(grid, automatic);
    // The first universal grid with a non-empty name becomes the selected one, until
    // SelectUniversalGrid picks another.
    for (const FormatterPtr& grid : universalGrids) {
        if (!grid)
            continue;
        m_universalGrids.push_back(grid);
        if (m_universalGridName.empty())
            m_universalGridName = grid->Name();
    }
}

CLatLonFormatterDB::~CLatLonFormatterDB() = default;

// ---------------------------------------------------------------------------
// Lists

bool CLatLonFormatterDB::AddDatum(const DatumPtr& datum)
{
    // Duplicates are not filtered: a datum added twice is listed and counted twice, and each
    // RemoveDatum takes back one of them.
    if (!datum)
        return false;
    Lock lock(m_lock);
    m_datums.push_back(datum);
    m_descs.Add(*datum);
    return true;
}

bool CLatLonFormatterDB::RemoveDatum(const DatumPtr& datum)
{
    Lock lock(m_lock);
    // Matches the datum object itself, not its code, so an equal datum held in another object is
    // not found.
    const auto it = std::find(m_datums.begin(), m_datums.end(), datum);
    if (it == m_datums.end() || !datum)
        return false;
    // Comes before the erase because the argument may refer to the list's own element, which no
    // longer holds this datum afterwards.
    m_descs.Remove(*datum);
    m_datums.erase(it);
    return true;
}

void CLatLonFormatterDB::UpdateDatums(const HorDatumList& remove, const HorDatumList& add)
{
    // Removal runs first, so a datum named in both lists ends up present. Datums with the WGS84
    // code are skipped both ways, so one given at construction stays.
    for (const DatumPtr& datum : remove)
        if (datum && datum->GetCode() != Wgs84())
            RemoveDatum(datum);
    for (const DatumPtr& datum : add)
        if (datum && datum->GetCode() != Wgs84())
            AddDatum(datum);
}

void CLatLonFormatterDB::AddNationalGrid(const FormatterPtr& grid, bool automaticChoice)
{
    if (!grid)
        return;
    Lock lock(m_lock);
    m_nationalGrids.push_back(grid);
    // Only grids barred from automatic choice need an entry; the others count as normal by having
    // none.
    if (!automaticChoice)
        m_nationalGridPriority[grid.get()] = kOffGridPriority;
}

void CLatLonFormatterDB::AddNationalGrids(const std::vector<FormatterPtr>& grids)
{
    for (const FormatterPtr& grid : grids) {
        if (!grid)
            continue;
        Lock lock(m_lock);
        m_nationalGrids.push_back(grid);
    }
}

void CLatLonFormatterDB::RemoveNationalGrid(const FormatterPtr& grid)
{
    Lock lock(m_lock);
    const auto it = std::find(m_nationalGrids.begin(), m_nationalGrids.end(), grid);
    if (it == m_nationalGrids.end())
        return;
    // The map is keyed by raw address, so the entry must go with the grid. Otherwise a later grid
    // allocated at the same address would inherit its priority. It is erased first because the
    // argument may refer to the list element that is about to vanish.
    m_nationalGridPriority.erase(grid.get());
    m_nationalGrids.erase(it);
}

void CLatLonFormatterDB::UpdateNationalGrids(const std::vector<FormatterPtr>& remove,
                                             const std::vector<FormatterPtr>& add)
{
    for (const FormatterPtr& grid : remove)
        RemoveNationalGrid(grid);
    AddNationalGrids(add);
}

bool CLatLonFormatterDB::SelectUniversalGrid(const std::wstring& name)
{
    if (name.empty())
        return false;
    Lock lock(m_lock);
    // The selection is kept as a name, not a pointer, so several grids may share it; ChooseFormat
    // then tries them in list order. An unknown name leaves the selection as it was.
    for (const FormatterPtr& grid : m_universalGrids) {
        if (grid->Name() == name) {
            m_universalGridName = name;
            return true;
        }
    }
    return false;
}

std::wstring CLatLonFormatterDB::GetUniversalGridName() const
{
    Lock lock(m_lock);
    return m_universalGridName;
}

int CLatLonFormatterDB::DatumPriority(const std::wstring& code) const
{
    const auto it = m_datumPriority.find(code);
    return it == m_datumPriority.end() ? kNormalDatumPriority : it->second;
}

int CLatLonFormatterDB::NationalGridPriority(const pvcui::CLatLonFormatter* grid) const
{
    const auto it = m_nationalGridPriority.find(grid);
    return it == m_nationalGridPriority.end() ? kNormalGridPriority : it->second;
}

// ---------------------------------------------------------------------------
// Conversions

const CHorDatum* CLatLonFormatterDB::ChooseDatumForCode(const pvc::CGeoPoint& point, const std::wstring& code,
                                                        bool pointIsWGS84) const
{
    // A four-character code admits only datums with that sub-area letter, while a shorter one
    // admits all sub-areas of the datum. The result points into m_datums, so the caller must keep
    // the lock until it has finished with it.
    const std::wstring base = BaseDatumCode(code);
    const bool wantLetter = code.size() == 4;
    const wchar_t letter = wantLetter ? code[3] : 0;
    const CHorDatum* best = nullptr;
    int bestPriority = 0;
    double bestError = 0.0;
    for (const DatumPtr& datum : m_datums) {
        if (BaseDatumCode(datum->GetCode()) != base)
            continue;
        if (wantLetter && datum->GetSubAreaLetter() != letter)
            continue;
        if (!datum->IsInExtent(point, pointIsWGS84))
            continue;
        const int priority = DatumPriority(datum->GetCode());
        const double error = datum->ErrorDistanceMetres().GetMetres();
        // Priority decides before accuracy. With priority and error of (2, 5 m), (2, 3 m) and (4,
        // 10 m) in turn, the second replaces the first and the third replaces both. A full tie
        // keeps the earlier datum. Testing for no best yet lets a low-priority datum with priority
        // 0 be used when it is the sole match.
        if (!best || priority > bestPriority || (priority == bestPriority && error < bestError)) {
            best = datum.get();
            bestPriority = priority;
            bestError = error;
        }
    }
    return best;
}

bool CLatLonFormatterDB::Convert(pvc::CGeoPoint& result, const pvc::CGeoPoint& point, const std::wstring& datumCode,
                                 bool fromWgs84) const
{
    if (datumCode == Wgs84()) {
        result = point;
        return true;
    }
    Lock lock(m_lock);
    // fromWgs84 does two jobs: it tells the extent test which system the point is in, and it sets
    // the direction of the conversion. If no datum fits, false is returned and result is left
    // untouched.
    const CHorDatum* datum = ChooseDatumForCode(point, datumCode, fromWgs84);
    if (!datum)
        return false;
    result = fromWgs84 ? datum->FromWGS84(point) : datum->ToWGS84(point);
    return true;
}

bool CLatLonFormatterDB::ConvertFromWGS84(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                                          const std::wstring& datumCode) const
{
    return Convert(result, wgs84Point, datumCode, true);
}

bool CLatLonFormatterDB::ConvertToWGS84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                                        const std::wstring& datumCode) const
{
    return Convert(result, datumPoint, datumCode, false);
}

bool CLatLonFormatterDB::Wgs84ToDatum(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                                      const std::wstring& datumCode) const
{
    return ConvertFromWGS84(result, wgs84Point, datumCode);
}

bool CLatLonFormatterDB::DatumToWgs84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                                      const std::wstring& datumCode) const
{
    return ConvertToWGS84(result, datumPoint, datumCode);
}

// ---------------------------------------------------------------------------
// Choices

bool CLatLonFormatterDB::ChooseLocalDatum(std::wstring& code, pvc::CGeoPoint& result,
                                          const pvc::CGeoPoint& wgs84Point, const pvcui::CLatLonFormatter* grid) const
{
    // Starts below the lowest priority, so that if no datum qualifies, WGS84 wins the comparison
    // further down even when it is ranked low itself.
    int bestPriority = -1;
    const CHorDatum* best = nullptr;
    double bestError = 0.0;
    for (const DatumPtr& datum : m_datums) {
        if (grid && !grid->SupportsDatum(BaseDatumCode(datum->GetCode())))
            continue;
        if (!datum->IsInExtent(wgs84Point, true))
            continue;
        const int priority = DatumPriority(datum->GetCode());
        // Low-priority datums are ruled out only when no grid is given. A grid may depend on such
        // a datum, so there it stays a candidate.
        if (!grid && priority < kNormalDatumPriority)
            continue;
        const double error = datum->ErrorDistanceMetres().GetMetres();
        if (!best || priority > bestPriority || (priority == bestPriority && error < bestError)) {
            best = datum.get();
            bestPriority = priority;
            bestError = error;
        }
    }
    const bool wgs84Competes = !grid || grid->SupportsDatum(Wgs84());
    // The comparison is strict, so a local datum beats WGS84 at equal rank: 2 against 2 keeps the
    // local one, while 2 against a preferred WGS84 at 4 gives way. A grid that does not support
    // WGS84 leaves it out of the contest.
    if (wgs84Competes && bestPriority < DatumPriority(Wgs84())) {
        code = Wgs84();
        result = wgs84Point;
        return true;
    }
    if (!best)
        return false;
    result = best->FromWGS84(wgs84Point);
    code = best->GetCode();
    return true;
}

void CLatLonFormatterDB::ChooseFormat(pvc::CGeoPoint& result, std::wstring& datumCode, FormatterPtr& formatter,
                                      const pvc::CGeoPoint& wgs84Point) const
{
    // Tries the national grids, then the selected universal grid, and last the current formatter,
    // which is taken without asking whether it can format the point. The point handed back is
    // expressed in the datum handed back, so the outputs must be used together.
    Lock lock(m_lock);
    if (m_useNationalGrid) {
        int bestPriority = 0;
        for (const FormatterPtr& grid : m_nationalGrids) {
            const int priority = NationalGridPriority(grid.get());
            // Skips grids that cannot improve on the best so far, before any conversion is done.
            // Among grids of equal priority, the first that can format the point wins; a preferred
            // grid (2) later in the list still replaces a normal one (1).
            if (priority <= bestPriority)
                continue;
            std::wstring code;
            pvc::CGeoPoint candidate;
            if (grid->SupportsDatum(Wgs84())) {
                code = Wgs84();
                candidate = wgs84Point;
            } else if (!ChooseLocalDatum(code, candidate, wgs84Point, grid.get())) {
                continue;
            }
            // CanFormat is asked about the converted point, since that is what the grid would
            // show. The outputs change only once it agrees, so a grid that fails leaves an earlier
            // choice intact.
            if (grid->CanFormat(candidate)) {
                formatter = grid;
                datumCode = code;
                result = candidate;
                bestPriority = priority;
            }
        }
        if (bestPriority > 0)
            return;
    }
    if (m_useUniversalGrid && !m_universalGridName.empty()) {
        for (const FormatterPtr& grid : m_universalGrids) {
            if (grid->Name() != m_universalGridName)
                continue;
            std::wstring code;
            pvc::CGeoPoint candidate;
            // When WGS84 is in force, a grid that does not support it is passed over instead of
            // being given a local datum.
            if (UseWgs84()) {
                if (!grid->SupportsDatum(Wgs84()))
                    continue;
                code = Wgs84();
                candidate = wgs84Point;
            } else if (!ChooseLocalDatum(code, candidate, wgs84Point, grid.get())) {
                continue;
            }
            if (grid->CanFormat(candidate)) {
                formatter = grid;
                datumCode = code;
                result = candidate;
                return;
            }
        }
    }
    formatter = CurrentFormatter();
    // No grid is passed here, so low-priority datums are left out and WGS84 competes with the
    // rest.
    if (UseWgs84() || !ChooseLocalDatum(datumCode, result, wgs84Point, nullptr)) {
        datumCode = Wgs84();
        result = wgs84Point;
    }
}

void CLatLonFormatterDB::ChooseDisplay(pvc::CGeoPoint& result, std::wstring& datumCode, FormatterPtr& formatter,
                                       const pvc::CGeoPoint& point) const
{
    // The point must already be in WGS84, because ChooseFormat treats it as such.
    ChooseFormat(result, datumCode, formatter, point);
}

CLatLonFormatterDB::FormatterPtr CLatLonFormatterDB::FormatterForDatum(const pvc::CGeoPoint& point,
                                                                       const std::wstring& datumCode) const
{
    // Unlike ChooseFormat, the datum is fixed by the caller and nothing is converted: the point
    // must already be in that datum. Grids are matched on the base code, so a sub-area letter
    // makes no difference.
    const std::wstring base = BaseDatumCode(datumCode);
    FormatterPtr result;
    {
        Lock lock(m_lock);
        if (m_useNationalGrid) {
            int bestPriority = 0;
            for (const FormatterPtr& grid : m_nationalGrids) {
                const int priority = NationalGridPriority(grid.get());
                if (priority > bestPriority && grid->SupportsDatum(base) && grid->CanFormat(point)) {
                    result = grid;
                    bestPriority = priority;
                }
            }
        }
        if (!result && m_useUniversalGrid && !m_universalGridName.empty()) {
            for (const FormatterPtr& grid : m_universalGrids) {
                if (grid->Name() == m_universalGridName && grid->SupportsDatum(base) && grid->CanFormat(point)) {
                    result = grid;
                    break;
                }
            }
        }
    }
    return result ? result : CurrentFormatter();
}

// ---------------------------------------------------------------------------
// Listings and names

std::wstring CLatLonFormatterDB::RowText(const pvcui::CLatLonFormatter& format,
                                         const pvcui::CLatLonFormatter* current, const std::wstring& filter,
                                         const std::wstring& code, bool checkUnnamed) const
{
    if (format.IsRegional())
        return format.Name();
    // The text leaves out what the reader already knows. Another format in the filter's datum
    // shows its name alone, the current format in another datum shows the datum alone, and the
    // remaining cases show both, as "Name (datum)". With an empty filter no real code matches, so
    // a format that is not current shows both.
    const bool isCurrent = &format == current;
    const bool matchesFilter = BaseDatumCode(code) == filter;
    std::wstring text;
    if (!isCurrent || matchesFilter)
        text = format.Name();
    if (!isCurrent && matchesFilter)
        return text;
    const std::wstring datum = GetDatumText(code, checkUnnamed, false);
    return text.empty() ? datum : text + L" (" + datum + L")";
}

void CLatLonFormatterDB::ListFormats(std::vector<FormatterPtr>& formatters, std::vector<std::wstring>& datumCodes,
                                     std::vector<std::wstring>& texts, const pvcui::CLatLonFormatter* current,
                                     const std::wstring& datumCode, const pvc::CGeoPoint& point,
                                     bool pointIsWGS84) const
{
    formatters.clear();
    datumCodes.clear();
    texts.clear();
    const std::wstring filter = datumCode.empty() ? std::wstring() : BaseDatumCode(datumCode);
    const bool listAll = !current && datumCode.empty();
    // With a current format or a datum given, a row stays if it is that format in whichever datum,
    // some format in that datum, or a regional format. With neither given, all rows stay.
    const auto wanted = [&](const pvcui::CLatLonFormatter& f, const std::wstring& base) {
        return listAll || &f == current || base == filter || f.IsRegional();
    };
    // Held for the whole listing, since the enumerator and the datum loop read the shared lists.
    // RowText locks again through GetDatumText, which relies on the mutex being recursive.
    Lock lock(m_lock);
    CFormatterEnumerator formats(*this);
    while (formats.MoveNext()) {
        const FormatterPtr f = formats.Current();
        if (!f)
            continue;
        // Starts afresh for each format and drops rows whose text repeats. Sub-areas sharing a
        // code thus collapse into one row, and a regional format, whose text is its name whatever
        // the datum, appears once with the first datum that fits.
        std::set<std::wstring> listed;
        if (f->SupportsDatum(Wgs84()) && (point.IsUndefined() || f->CanFormat(point)) && wanted(*f, Wgs84())) {
            const std::wstring text = RowText(*f, current, filter, Wgs84(), true);
            formatters.push_back(f);
            datumCodes.push_back(Wgs84());
            texts.push_back(text);
            listed.insert(text);
        }
        for (const DatumPtr& datum : m_datums) {
            const std::wstring code = datum->GetCode();
            const std::wstring base = BaseDatumCode(code);
            if (!f->SupportsDatum(base))
                continue;
            if (point.IsDefined()) {
                if (!datum->IsInExtent(point, pointIsWGS84))
                    continue;
                // CanFormat needs the coordinates as they read in this datum, so a WGS84 point is
                // converted first; otherwise the point is taken to be in the datum already. An
                // undefined point skips the extent and format tests.
                const pvc::CGeoPoint seen = pointIsWGS84 ? datum->FromWGS84(point) : point;
                if (!f->CanFormat(seen))
                    continue;
            }
            if (!wanted(*f, base))
                continue;
            // For kind 2 the unnamed check is off, so such a datum shows its own description even
            // if its code starts with "UND".
            const std::wstring text = RowText(*f, current, filter, code, datum->GetKind() != 2);
            if (!listed.insert(text).second)
                continue;
            formatters.push_back(f);
            datumCodes.push_back(code);
            texts.push_back(text);
        }
    }
}

void CLatLonFormatterDB::ListFormatters(std::vector<FormatterPtr>& formatters, std::vector<std::wstring>& datumCodes,
                                        std::vector<std::wstring>& titles) const
{
    ListFormats(formatters, datumCodes, titles, nullptr, std::wstring(), pvc::CGeoPoint(), true);
}

void CLatLonFormatterDB::ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                                    std::vector<std::wstring>& longNames, const pvcui::CLatLonFormatter* format,
                                    const pvc::CGeoPoint& point, bool pointIsWGS84) const
{
    // The qualified call reaches the base class list; the three-argument overload of this class
    // calls back into this method and would never end.
    pvcui::CLatLonFormatterDB::ListDatums(codes, shortNames, longNames);
    Lock lock(m_lock);
    for (const DatumPtr& datum : m_datums) {
        const std::wstring code = datum->GetCode();
        if (format && !format->SupportsDatum(BaseDatumCode(code)))
            continue;
        if (point.IsDefined() && !datum->IsInExtent(point, pointIsWGS84))
            continue;
        // Also catches codes the base class has listed. Datums that share a code appear once,
        // under the names of the first to pass the filters, which are taken without the sub-area.
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            continue;
        codes.push_back(code);
        shortNames.push_back(datum->GetName(0, false));
        longNames.push_back(datum->GetName(1, false));
    }
}

void CLatLonFormatterDB::ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                                    std::vector<std::wstring>& longNames) const
{
    ListDatums(codes, shortNames, longNames, nullptr, pvc::CGeoPoint(), true);
}

std::wstring CLatLonFormatterDB::GetDatumText(const std::wstring& datumCode, bool checkUnnamed, bool longForm) const
{
    // Comparing just the first three characters also catches codes with a sub-area letter, such as
    // "UNDA". A shorter or empty code simply fails to match.
    if (checkUnnamed && datumCode.compare(0, 3, L"UND") == 0)
        return L"Not named";
    Lock lock(m_lock);
    return m_descs.GetText(datumCode, longForm);
}

std::wstring CLatLonFormatterDB::DatumText(const pvcui::CLatLonFormatter& format, const std::wstring& datumCode,
                                           bool checkUnnamed, bool longForm) const
{
    if (format.IsRegional())
        return format.Name();
    return GetDatumText(datumCode, checkUnnamed, longForm);
}

std::wstring CLatLonFormatterDB::Caption(const pvcui::CLatLonFormatter& formatter, const std::wstring& datumCode,
                                         const std::wstring& notNamed, bool longName) const
{
    // Only whether notNamed is empty matters here: a non-empty text switches the unnamed check on.
    return DatumText(formatter, datumCode, !notNamed.empty(), longName);
}

// ---------------------------------------------------------------------------
// Preferences

void CLatLonFormatterDB::SetDatumPreferences(const std::vector<std::wstring>& preferred,
                                             const std::vector<std::wstring>& low)
{
    Lock lock(m_lock);
    // The new lists replace the old ones entirely, including the low priorities set at
    // construction, so a code in neither list returns to normal. Low is written last and wins for
    // a code in both.
    m_datumPriority.clear();
    for (const std::wstring& code : preferred)
        m_datumPriority[code] = kPreferredDatumPriority;
    for (const std::wstring& code : low)
        m_datumPriority[code] = kLowDatumPriority;
}

void CLatLonFormatterDB::GetDatumPreferences(std::vector<std::wstring>& preferred, std::vector<std::wstring>& low,
                                             HorDatumList& all) const
{
    preferred.clear();
    low.clear();
    Lock lock(m_lock);
    all = m_datums;
    for (const auto& [code, priority] : m_datumPriority) {
        const std::wstring& wanted = code; // clang 14 cannot capture a structured binding in a lambda
        const bool known = std::any_of(m_datums.begin(), m_datums.end(),
                                       [&wanted](const DatumPtr& d) { return d->GetCode() == wanted; });
        // Priorities may be stored for codes that have no datum in the list. They are not
        // reported, but they stay in the map and apply if such a datum is added later.
        if (!known)
            continue;
        if (priority == kPreferredDatumPriority)
            preferred.push_back(code);
        else if (priority == kLowDatumPriority)
            low.push_back(code);
    }
}

CLatLonFormatterDB::FormatterPtr CLatLonFormatterDB::FindNationalGrid(const std::wstring& name) const
{
    Lock lock(m_lock);
    for (const FormatterPtr& grid : m_nationalGrids)
        if (grid->Name() == name)
            return grid;
    return nullptr;
}

void CLatLonFormatterDB::SetNationalGridPreferences(const std::vector<std::wstring>& preferred,
                                                    const std::vector<std::wstring>& switchedOff)
{
    // Names are turned into grids first, and unknown names are dropped. As with datums, the old
    // priorities are then cleared as a whole, and a grid named in both lists ends up switched off.
    std::vector<FormatterPtr> on, off;
    for (const std::wstring& name : preferred)
        if (FormatterPtr grid = FindNationalGrid(name))
            on.push_back(grid);
    for (const std::wstring& name : switchedOff)
        if (FormatterPtr grid = FindNationalGrid(name))
            off.push_back(grid);
    Lock lock(m_lock);
    m_nationalGridPriority.clear();
    for (const FormatterPtr& grid : on)
        m_nationalGridPriority[grid.get()] = kPreferredGridPriority;
    for (const FormatterPtr& grid : off)
        m_nationalGridPriority[grid.get()] = kOffGridPriority;
}

void CLatLonFormatterDB::GetNationalGridPreferences(std::vector<FormatterPtr>& preferred,
                                                    std::vector<FormatterPtr>& switchedOff,
                                                    std::vector<FormatterPtr>& all) const
{
    preferred.clear();
    switchedOff.clear();
    Lock lock(m_lock);
    all = m_nationalGrids;
    for (const FormatterPtr& grid : m_nationalGrids) {
        const int priority = NationalGridPriority(grid.get());
        if (priority == kPreferredGridPriority)
            preferred.push_back(grid);
        else if (priority == kOffGridPriority)
            switchedOff.push_back(grid);
    }
}

// ---------------------------------------------------------------------------
// User datums and grids

const std::wstring& CLatLonFormatterDB::KindTransMercator()
{
    // The kind strings are identifiers: CreateUserGrid compares them for exact equality, so a kind
    // that callers have kept stops working if its text changes.
    static const std::wstring kind = L"class dag::CLatLonFmtGridTransMercator_User";
    return kind;
}

const std::wstring& CLatLonFormatterDB::KindLambertConical()
{
    static const std::wstring kind = L"class dag::CLatLonFmtGridLambertConical_User";
    return kind;
}

const std::wstring& CLatLonFormatterDB::KindNavy()
{
    static const std::wstring kind = L"class dag::CLatLonFmtGridNavy_User";
    return kind;
}

const std::wstring& CLatLonFormatterDB::KindMercator()
{
    static const std::wstring kind = L"class dag::CLatLonFmtGridMercator_User";
    return kind;
}

std::shared_ptr<CHorDatumSevenTerm_User> CLatLonFormatterDB::CreateUserDatum(const std::wstring& name)
{
    try {
        return name.empty() ? std::make_shared<CHorDatumSevenTerm_User>()
                            : std::make_shared<CHorDatumSevenTerm_User>(name);
    } catch (...) {
        // Every exception becomes a null result, whereas CreateUserGrid absorbs only a lack of
        // memory and lets others through. Neither adds what it creates to the lists; that is a
        // separate call.
        return nullptr;
    }
}

void CLatLonFormatterDB::ListUserGridKinds(std::vector<std::wstring>& kinds, std::vector<std::wstring>& names) const
{
    // The two lists pair up by index, so a new kind needs its name at the same position, and a
    // branch in CreateUserGrid.
    kinds = {KindLambertConical(), KindMercator(), KindNavy(), KindTransMercator()};
    names = {L"Lambert Conical", L"Mercator Grid", L"Navy Grid", L"Transverse Mercator"};
}

CLatLonFormatterDB::FormatterPtr CLatLonFormatterDB::CreateUserGrid(const std::wstring& kind,
                                                                    const std::wstring& name) const
{
    try {
        if (kind == KindTransMercator())
            return std::make_shared<CLatLonFmtGridTransMercator_User>(name);
        if (kind == KindLambertConical())
            return std::make_shared<CLatLonFmtGridLambertConical_User>(name);
        if (kind == KindNavy())
            return std::make_shared<CLatLonFmtGridNavy_User>(name);
        if (kind == KindMercator())
            return std::make_shared<CLatLonFmtGridMercator_User>(name);
    } catch (const std::bad_alloc&) {
    }
    // Reached for an unknown kind as well as when memory ran out, so callers cannot tell the two
    // apart.
    return nullptr;
}

} // namespace dag
