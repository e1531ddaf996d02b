/*
 * Records by name which databases, libraries and coverages are to be used, and walks a CVenc
 * visiting only those. A guide is built from the data itself, taking each choice from a previous
 * guide if it knows the entry and from the policy otherwise. CVencTraversal then steps from
 * coverage to coverage, asking the guide at each level and testing libraries against the view and
 * the scale. The iterators built on it either stop at the coverages or go on through their
 * primitives folders to the features.
 */
#include <vpf/IteratorGuide.h>

#include <algorithm>

#include <plat/Text.h>

namespace vpf {

namespace {

// The order key of one character: its UTF-16 code units, the first in the
// high half, so that a character beyond U+FFFF sorts as its surrogate pair
// does (below U+E000).
uint32_t GuideOrderKey(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    // A character in one unit goes in the high half, the low half staying 0, so it compares with
    // the first unit of a pair.
    if (u <= 0xFFFF)
        return u << 16;
    if (u > 0x10FFFF)
        return 0xFFFFFFFF;   // no character: after every one
    const uint32_t v = u - 0x10000;
    // U+1F600 gives 0xD83DDE00, which is less than the 0xE0000000 of U+E000 although its code
    // point is greater.
    return ((0xD800 + (v >> 10)) << 16) | (0xDC00 + (v & 0x3FF));
}

bool GuideIsSkippedCoverage(const std::wstring& name)
{
    const std::wstring lower = plat::text::ToLower(name);
    return lower == L"tileref" || lower == L"libref";
}

} // namespace

bool SUtf16NameLess::operator()(const std::wstring& a, const std::wstring& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = GuideOrderKey(a[i]), y = GuideOrderKey(b[i]);
        if (x != y)
            return x < y;
    }
    // When one name begins with the other, the shorter comes first; equal names are not less
    // either way, as an ordered container requires.
    return a.size() < b.size();
}

CUseBase::~CUseBase() = default;

bool CUsePolicy::UseDatabase(const std::wstring&) const
{
    return true;
}

bool CUsePolicy::UseLibrary(const std::wstring&, const std::wstring&) const
{
    return true;
}

bool CUsePolicy::UseCoverage(const std::wstring&, const std::wstring&, const std::wstring& coverage) const
{
    const std::wstring lower = plat::text::ToLower(coverage);
    return lower != L"lim" && lower != L"dqy";
}

CIteratorGuide::CIteratorGuide(const CVenc& venc, const CUsePolicy& policy)
{
    Build(venc, nullptr, policy);
}

CIteratorGuide::CIteratorGuide(const CVenc& venc, const CIteratorGuide& previous, const CUsePolicy& policy)
{
    Build(venc, &previous, policy);
}

void CIteratorGuide::Build(const CVenc& venc, const CIteratorGuide* previous, const CUsePolicy& policy)
{
    // One reference-library flag for the whole build: only the first
    // reference library met is listed.
    uint8_t referenceFlag = 0;
    CVenc::CDatabaseIterator databases(venc);
    while (databases.Next()) {
        CDatabase* database = databases.Database();
        if (!database)
            continue;
        const std::wstring& databaseName = database->DatabaseName();
        // An earlier choice outweighs the policy, which is asked only about entries the previous
        // guide does not hold. This way a rebuild keeps what was switched on or off, and new data
        // gets the default.
        const CDatabaseUse* before = previous ? previous->FindDatabase(databaseName) : nullptr;
        CDatabaseUse databaseUse(before ? before->IsUsed() : policy.UseDatabase(databaseName), databaseName,
                                 database);

        CDatabase::CLibraryIterator libraries(database, &referenceFlag);
        while (libraries.Next()) {
            CLibrary* library = libraries.Current();
            if (!library)
                continue;
            const std::wstring& libraryName = library->Name();
            // A non-null before implies that previous is non-null, so it can be used here without
            // a test of its own. A database new to the guide sends all its libraries and coverages
            // to the policy.
            const CLibraryUse* libraryBefore = before ? previous->FindLibrary(databaseName, libraryName) : nullptr;
            CLibraryUse libraryUse(libraryBefore ? libraryBefore->IsUsed()
                                                 : policy.UseLibrary(databaseName, libraryName),
                                   libraryName, library);

            CLibrary::CCoverageIterator coverages(library);
            while (coverages.Next()) {
                const std::wstring& coverageName = coverages.Name();
                if (GuideIsSkippedCoverage(coverageName))
                    continue;
                const CCoverageUse* coverageBefore =
                    libraryBefore ? previous->FindCoverage(databaseName, libraryName, coverageName) : nullptr;
                const bool used = coverageBefore ? coverageBefore->IsUsed()
                                                 : policy.UseCoverage(databaseName, libraryName, coverageName);
                // A later row of the same name replaces the earlier one.
                libraryUse.Coverages().insert_or_assign(
                    coverageName, CCoverageUse(used, coverageName, coverages.Coverage(), coverages.Description(),
                                               coverages.Level()));
            }
            // A library left with no coverage after the skipped names is not listed, and so counts
            // as not used. A database is listed even when it has no library.
            if (!libraryUse.Coverages().empty())
                databaseUse.Libraries().insert_or_assign(libraryName, std::move(libraryUse));
        }
        m_databases.insert_or_assign(databaseName, std::move(databaseUse));
    }
}

const CIteratorGuide::CDatabaseUse* CIteratorGuide::FindDatabase(const std::wstring& database) const
{
    const auto found = m_databases.find(database);
    return found == m_databases.end() ? nullptr : &found->second;
}

const CIteratorGuide::CLibraryUse* CIteratorGuide::FindLibrary(const std::wstring& database,
                                                               const std::wstring& library) const
{
    const CDatabaseUse* use = FindDatabase(database);
    if (!use)
        return nullptr;
    const auto found = use->Libraries().find(library);
    return found == use->Libraries().end() ? nullptr : &found->second;
}

const CIteratorGuide::CCoverageUse* CIteratorGuide::FindCoverage(const std::wstring& database,
                                                                 const std::wstring& library,
                                                                 const std::wstring& coverage) const
{
    const CLibraryUse* use = FindLibrary(database, library);
    if (!use)
        return nullptr;
    const auto found = use->Coverages().find(coverage);
    return found == use->Coverages().end() ? nullptr : &found->second;
}

CIteratorGuide::CDatabaseUse* CIteratorGuide::FindDatabase(const std::wstring& database)
{
    // std::as_const picks the const overload; without it this function would call itself without
    // end. Casting const away is sound because the object was not const to begin with.
    return const_cast<CDatabaseUse*>(std::as_const(*this).FindDatabase(database));
}

CIteratorGuide::CLibraryUse* CIteratorGuide::FindLibrary(const std::wstring& database, const std::wstring& library)
{
    return const_cast<CLibraryUse*>(std::as_const(*this).FindLibrary(database, library));
}

CIteratorGuide::CCoverageUse* CIteratorGuide::FindCoverage(const std::wstring& database, const std::wstring& library,
                                                           const std::wstring& coverage)
{
    return const_cast<CCoverageUse*>(std::as_const(*this).FindCoverage(database, library, coverage));
}

bool CIteratorGuide::IsDatabaseUsed(const std::wstring& database) const
{
    const CDatabaseUse* use = FindDatabase(database);
    // A name the guide does not hold counts as not used. FindCoverageUse is the one to ask when
    // unknown and switched off must be told apart.
    return use && use->IsUsed();
}

bool CIteratorGuide::IsLibraryUsed(const std::wstring& database, const std::wstring& library) const
{
    const CLibraryUse* use = FindLibrary(database, library);
    return use && use->IsUsed();
}

bool CIteratorGuide::IsCoverageUsed(const std::wstring& database, const std::wstring& library,
                                    const std::wstring& coverage) const
{
    const CCoverageUse* use = FindCoverage(database, library, coverage);
    return use && use->IsUsed();
}

bool CIteratorGuide::FindCoverageUse(const std::wstring& database, const std::wstring& library,
                                     const std::wstring& coverage, bool& used) const
{
    const CCoverageUse* use = FindCoverage(database, library, coverage);
    // For an unknown coverage, used keeps the value the caller gave it.
    if (use)
        used = use->IsUsed();
    return use != nullptr;
}

CVencTraversal::CVencTraversal(const CVenc& venc, const pvc::CGeoRect& view, const CIteratorGuide& guide,
                               uint32_t displayScale, double zoom)
    : m_guide(guide), m_view(view), m_displayScale(displayScale), m_zoom(zoom),
      m_databases(std::make_unique<CVenc::CDatabaseIterator>(venc))
{
}

CVencTraversal::~CVencTraversal() = default;

bool CVencTraversal::NextCoverage()
{
    // Three nested loops kept as state between calls: the open coverage iterator is tried first,
    // then the next library, then the next database. An exhausted level is reset and control falls
    // to the one outside it, while opening a level goes round again to enter it. On true, the
    // coverage iterator stands on the coverage found.
    for (;;) {
        if (m_coverages) {
            while (m_coverages->Next())
                if (m_guide.IsCoverageUsed(m_databaseName, m_libraryName, m_coverages->Name()))
                    return true;
            m_coverages.reset();
            m_library = nullptr;
        }
        if (m_libraries) {
            bool entered = false;
            while (!entered && m_libraries->Next()) {
                const std::wstring name = m_libraries->CurrentName();
                // The name is tested before the library itself is asked for, so libraries the
                // guide leaves out are never fetched through Current here.
                if (!m_guide.IsLibraryUsed(m_databaseName, name))
                    continue;
                CLibrary* library = m_libraries->Current();
                if (!library || !AdmitsLibrary(*library))
                    continue;
                // A library must touch the view, and its usage scale times the zoom must reach the
                // display scale. With a usage scale of 50000 and a zoom of 2 the product is
                // 100000: a display scale of 80000 keeps the library, 200000 skips it.
                if (!library->Extent().Intersects(m_view) ||
                    static_cast<double>(library->UsageScale()) * m_zoom < static_cast<double>(m_displayScale))
                    continue;
                m_library = library;
                m_libraryName = name;
                m_coverages = std::make_unique<CLibrary::CCoverageIterator>(library);
                // Called once for each library entered, after the library and its name are set and
                // before any of its coverages is tested. A library with no used coverage is
                // therefore announced too.
                EnteringLibrary(*library);
                entered = true;
            }
            if (entered)
                continue;
            m_libraries.reset();
        }
        // The database iterator is dropped at the end, so each later call comes straight here and
        // returns false.
        if (!m_databases)
            return false;
        CDatabase* database = nullptr;
        while (!database && m_databases->Next()) {
            // Walked under its folder's name: the guide admits it only when
            // that is its "database_name" too.
            m_databaseName = m_databases->Name();
            if (m_guide.IsDatabaseUsed(m_databaseName))
                database = m_databases->Database();
        }
        if (!database) {
            m_databases.reset();
            return false;
        }
        // The one flag is passed for every database, so it carries over from each library iterator
        // to the next, as in Build.
        m_libraries = std::make_unique<CDatabase::CLibraryIterator>(database, &m_referenceFlag);
    }
}

CVencFeatureIterator::CVencFeatureIterator(const CVenc& venc, const pvc::CGeoRect& view, const CIteratorGuide& guide,
                                           FeatureTypeSet types, uint32_t displayScale, double zoom,
                                           LibraryCallback callback, int32_t scaleClass)
    : CVencTraversal(venc, view, guide, displayScale, zoom), m_types(types), m_callback(std::move(callback)),
      m_scaleClass(scaleClass)
{
}

CVencFeatureIterator::~CVencFeatureIterator() = default;

bool CVencFeatureIterator::AdmitsLibrary(CLibrary& library)
{
    // kAnyScaleClass switches the test off; any other value admits only libraries of exactly that
    // class.
    return m_scaleClass == kAnyScaleClass || library.ScaleClass() == m_scaleClass;
}

void CVencFeatureIterator::EnteringLibrary(CLibrary& library)
{
    if (m_callback)
        m_callback(&library);
}

bool CVencFeatureIterator::Next()
{
    for (;;) {
        // The innermost open level is tried first: features of the current folder, then the next
        // folder, then the next used coverage. Empty folders and coverages are passed over by
        // going round again, so false means the whole traversal has ended.
        if (m_features) {
            if (m_features->Next())
                return true;
            m_features.reset();
        }
        if (m_folders) {
            if (m_folders->Next()) {
                m_features =
                    std::make_unique<CPrimitivesFolder::CFeatureIterator>(m_folders->Current(), View(), m_types);
                continue;
            }
            m_folders.reset();
        }
        if (!NextCoverage())
            return false;
        // The view serves twice, here to choose the folders and above as the filter for their
        // features.
        m_folders = std::make_unique<CCoverage::CFolderIterator>(Coverages()->Coverage(), View());
    }
}

CVencCoverageIterator::CVencCoverageIterator(const CVenc& venc, const pvc::CGeoRect& view,
                                             const CIteratorGuide& guide, uint32_t displayScale, double zoom)
    : CVencTraversal(venc, view, guide, displayScale, zoom)
{
}

CVencCoverageIterator::~CVencCoverageIterator() = default;

bool CVencCoverageIterator::Next()
{
    // Stops at the coverage level, so coverages are listed whether or not they hold a feature in
    // the view.
    return NextCoverage();
}

} // namespace vpf
