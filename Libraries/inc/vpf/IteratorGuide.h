// The iteration guide of a VENC: what it holds, three levels deep (its
// databases, each database's libraries, each library's coverages), each with
// a use flag that says whether drawing and point queries walk it. Clients
// switch the flags; a guide rebuilt after the VENC changed keeps the flags of
// the names that are still there. The traversals walk a VENC through a guide:
// CVencFeatureIterator yields the features of the used coverages that a view
// rectangle, a display scale and a set of feature types admit, and
// CVencCoverageIterator the used coverages themselves.
//
// Names are keys exactly as the tables spell them: a guide orders its items
// by UTF-16 code units (case-sensitive), not by the order of the VENC's
// folders or tables, and one name is one entry. A database is listed under
// its "database_name" but walked under its folder name, so a database whose
// folder is named otherwise is listed and never walked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <pvc/GeoRect.h>
#include <vc/ReferenceCount.h>
#include <vpf/Coverage.h>
#include <vpf/Database.h>
#include <vpf/Feature.h>
#include <vpf/Library.h>
#include <vpf/PrimitivesFolder.h>
#include <vpf/Venc.h>

namespace vpf {

// Names in the order of their UTF-16 code units (a prefix first), as the
// guide lists them. Characters beyond U+FFFF sort as their surrogates do,
// below U+E000.
struct SUtf16NameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// The root of the use records.
class CUseBase {
public:
    virtual ~CUseBase();
};

// A use record: the flag, the name and a hold on the object (null in a
// default-made record). A copy takes a hold of its own.
template <class T>
class CUse : public CUseBase {
public:
    CUse() = default;
    CUse(bool used, std::wstring name, T* object) : m_used(used), m_name(std::move(name)), m_object(object) {}

    bool IsUsed() const { return m_used; }
    void SetUsed(bool used) { m_used = used; }
    const std::wstring& Name() const { return m_name; }
    T* Object() const { return m_object.get(); }

protected:
    bool SameUse(const CUse& other) const { return m_used == other.m_used && m_name == other.m_name; }

private:
    bool m_used = false;
    std::wstring m_name;
    vc::CRefPtr<T> m_object;
};

// The use flag a guide build gives an item it meets for the first time:
// every database and library is used, every coverage but "lim" and "dqy"
// (in any case).
class CUsePolicy {
public:
    bool UseDatabase(const std::wstring& database) const;
    bool UseLibrary(const std::wstring& database, const std::wstring& library) const;
    bool UseCoverage(const std::wstring& database, const std::wstring& library, const std::wstring& coverage) const;
};

class CIteratorGuide {
public:
    class CCoverageUse : public CUse<CCoverage> {
    public:
        CCoverageUse() = default;
        CCoverageUse(bool used, std::wstring name, CCoverage* coverage, std::wstring description, int32_t level)
            : CUse(used, std::move(name), coverage), m_description(std::move(description)), m_level(level)
        {
        }
        // From the library's coverage attribute table.
        const std::wstring& Description() const { return m_description; }
        // 0 to 3; -1 when it cannot be read.
        int32_t Level() const { return m_level; }

        friend bool operator==(const CCoverageUse& a, const CCoverageUse& b)
        {
            return a.SameUse(b) && a.m_description == b.m_description && a.m_level == b.m_level;
        }

    private:
        std::wstring m_description;
        int32_t m_level = -1;
    };
    using CoverageMap = std::map<std::wstring, CCoverageUse, SUtf16NameLess>;

    class CLibraryUse : public CUse<CLibrary> {
    public:
        using CUse::CUse;
        CoverageMap& Coverages() { return m_coverages; }
        const CoverageMap& Coverages() const { return m_coverages; }

        friend bool operator==(const CLibraryUse& a, const CLibraryUse& b)
        {
            return a.SameUse(b) && a.m_coverages == b.m_coverages;
        }

    private:
        CoverageMap m_coverages;
    };
    using LibraryMap = std::map<std::wstring, CLibraryUse, SUtf16NameLess>;

    class CDatabaseUse : public CUse<CDatabase> {
    public:
        using CUse::CUse;
        LibraryMap& Libraries() { return m_libraries; }
        const LibraryMap& Libraries() const { return m_libraries; }

        friend bool operator==(const CDatabaseUse& a, const CDatabaseUse& b)
        {
            return a.SameUse(b) && a.m_libraries == b.m_libraries;
        }

    private:
        LibraryMap m_libraries;
    };
    using DatabaseMap = std::map<std::wstring, CDatabaseUse, SUtf16NameLess>;

    // An empty guide.
    CIteratorGuide() = default;
    // The guide of the VENC as it is now, with the policy's flags. Nothing
    // is raised for missing data: a database without libraries is listed
    // empty, a library without coverages (other than "tileref" and
    // "libref") is not listed, a library row that cannot be read is
    // stepped over.
    CIteratorGuide(const CVenc& venc, const CUsePolicy& policy);
    // The same, taking each flag from the previous guide where it lists the
    // same names, else from the policy.
    CIteratorGuide(const CVenc& venc, const CIteratorGuide& previous, const CUsePolicy& policy);

    DatabaseMap& Databases() { return m_databases; }
    const DatabaseMap& Databases() const { return m_databases; }
    bool IsEmpty() const { return m_databases.empty(); }
    void Clear() { m_databases.clear(); }

    // The entries of those names, or null.
    const CDatabaseUse* FindDatabase(const std::wstring& database) const;
    const CLibraryUse* FindLibrary(const std::wstring& database, const std::wstring& library) const;
    const CCoverageUse* FindCoverage(const std::wstring& database, const std::wstring& library,
                                     const std::wstring& coverage) const;
    CDatabaseUse* FindDatabase(const std::wstring& database);
    CLibraryUse* FindLibrary(const std::wstring& database, const std::wstring& library);
    CCoverageUse* FindCoverage(const std::wstring& database, const std::wstring& library,
                               const std::wstring& coverage);

    // The flag of the named item, false when any name is not in the guide.
    // A library's or coverage's own flag only: the levels above are not
    // looked at.
    bool IsDatabaseUsed(const std::wstring& database) const;
    bool IsLibraryUsed(const std::wstring& database, const std::wstring& library) const;
    bool IsCoverageUsed(const std::wstring& database, const std::wstring& library, const std::wstring& coverage) const;
    // Whether the coverage is in the guide; its flag in used when it is.
    bool FindCoverageUse(const std::wstring& database, const std::wstring& library, const std::wstring& coverage,
                         bool& used) const;

    // The same names, flags, descriptions and levels in the same order.
    friend bool operator==(const CIteratorGuide& a, const CIteratorGuide& b) { return a.m_databases == b.m_databases; }

private:
    void Build(const CVenc& venc, const CIteratorGuide* previous, const CUsePolicy& policy);

    DatabaseMap m_databases;
};

// What the two traversals share: the walk over the databases of a VENC, the
// libraries of each and the coverages of each library, admitting what the
// guide uses. A traversal holds the VENC's cache through its iterators, and
// the guide by reference: the guide must outlive it.
class CVencTraversal {
public:
    CVencTraversal(const CVencTraversal&) = delete;
    CVencTraversal& operator=(const CVencTraversal&) = delete;

protected:
    CVencTraversal(const CVenc& venc, const pvc::CGeoRect& view, const CIteratorGuide& guide, uint32_t displayScale,
                   double zoom);
    virtual ~CVencTraversal();

    // Steps to the next coverage the guide uses, of a used library that the
    // view and scale admit (and that AdmitsLibrary accepts), in a used
    // database; false when the databases are exhausted.
    bool NextCoverage();
    // A library about to be walked; false steps over it.
    virtual bool AdmitsLibrary(CLibrary& library) = 0;
    // A library the walk enters, before its first coverage.
    virtual void EnteringLibrary(CLibrary& library) = 0;

    const pvc::CGeoRect& View() const { return m_view; }
    CLibrary::CCoverageIterator* Coverages() const { return m_coverages.get(); }
    CLibrary* Library() const { return m_library.get(); }

private:
    const CIteratorGuide& m_guide;
    uint8_t m_referenceFlag = 0;
    pvc::CGeoRect m_view;
    uint32_t m_displayScale;
    double m_zoom;
    std::unique_ptr<CVenc::CDatabaseIterator> m_databases;
    std::wstring m_databaseName;
    std::unique_ptr<CDatabase::CLibraryIterator> m_libraries;
    vc::CRefPtr<CLibrary> m_library;
    std::wstring m_libraryName;
    std::unique_ptr<CLibrary::CCoverageIterator> m_coverages;
};

// The features of a VENC that a guide uses, inside a view rectangle, of
// the selected types, from the libraries of one scale class (or any) whose
// extent meets the view and whose usage scale times the zoom factor is at
// least the display scale. Databases in folder-name order, libraries in
// "lat" order, coverages in "cat" order, then tile by tile.
class CVencFeatureIterator : public CVencTraversal {
public:
    // Called with each library the traversal enters, before its features.
    using LibraryCallback = std::function<void(CLibrary*)>;
    static constexpr int32_t kAnyScaleClass = -1;

    CVencFeatureIterator(const CVenc& venc, const pvc::CGeoRect& view, const CIteratorGuide& guide,
                         FeatureTypeSet types, uint32_t displayScale, double zoom, LibraryCallback callback = {},
                         int32_t scaleClass = kAnyScaleClass);
    ~CVencFeatureIterator() override;

    // Steps to the next feature; called before the first Current().
    bool Next();
    // The current feature (held until the next step), or null.
    CFeature* Current() const { return m_features ? m_features->Current() : nullptr; }

private:
    bool AdmitsLibrary(CLibrary& library) override;
    void EnteringLibrary(CLibrary& library) override;

    FeatureTypeSet m_types;
    LibraryCallback m_callback;
    int32_t m_scaleClass;
    std::unique_ptr<CCoverage::CFolderIterator> m_folders;
    std::unique_ptr<CPrimitivesFolder::CFeatureIterator> m_features;
};

// The coverages a guide uses, of the libraries whose extent meets the view
// and whose usage scale times the zoom factor is at least the display
// scale, each with its description and library.
class CVencCoverageIterator : public CVencTraversal {
public:
    CVencCoverageIterator(const CVenc& venc, const pvc::CGeoRect& view, const CIteratorGuide& guide,
                          uint32_t displayScale, double zoom);
    ~CVencCoverageIterator() override;

    bool Next();
    // The current coverage (held until the next step), or null.
    CCoverage* Coverage() const { return Coverages() ? Coverages()->Coverage() : nullptr; }
    // The "description" of its "cat" row; empty when there is none.
    std::wstring Description() const { return Coverages() ? Coverages()->Description() : std::wstring(); }
    CLibrary* Library() const { return CVencTraversal::Library(); }

private:
    bool AdmitsLibrary(CLibrary&) override { return true; }
    void EnteringLibrary(CLibrary&) override {}
};

} // namespace vpf
