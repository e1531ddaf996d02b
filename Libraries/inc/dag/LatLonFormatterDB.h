// The datum-aware database of position formats: it decides for each
// position which format shows it (a national grid where one applies and is
// switched on, else the selected universal grid, else the current geodetic
// format), in which horizontal datum (WGS84 or the best local datum whose
// validity extent holds the position, by priority and then by the smaller
// error distance), converts positions between WGS84 and a datum named by its
// code, names datums and formats for display, lists the format/datum
// combinations and the datums a user may pick, and creates user datums and
// user grids. The accuracy of what it returns is that of the datums and
// grids it holds.
//
// One instance serves a module and is shared between threads: a recursive
// lock guards the datum list, the description texts, the grid lists, the
// selected universal grid and the priorities; it is taken before the base
// database's own state is read. The two grid switches are atomic flags.
#pragma once

#include <dag/HorizontalDatum.h>
#include <dag/HorizontalDatumThreeTerm.h>
#include <pvcui/LatLonFormatterDB.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dag {

class CLatLonFormatterDB : public pvcui::CLatLonFormatterDB {
public:
    using FormatterPtr = pvcui::LatLonFormatterPtr;
    using DatumPtr = std::shared_ptr<const CHorDatum>;

    // The display texts of every datum code (and code with sub-area letter)
    // the database knows, counted by the datums registered under them.
    class CDatumDescs {
    public:
        struct CDesc {
            virtual ~CDesc() = default;
            std::wstring longName;
            std::wstring shortName;
            int32_t count = 1;
        };

        virtual ~CDatumDescs() = default;
        // Counts the datum under its plain key and, with a sub-area letter,
        // under its sub-area key; a new key takes the datum's texts and
        // registers its identity.
        void Add(const CHorDatum& datum);
        // Takes the datum off both keys; a key whose count reaches 0 goes.
        void Remove(const CHorDatum& datum);
        // "WGE" the WGS84 names; a key its names; any other code itself.
        std::wstring GetText(const std::wstring& code, bool longForm) const;
        bool Has(const std::wstring& key) const { return m_descs.count(key) != 0; }

    private:
        std::unordered_map<std::wstring, std::shared_ptr<CDesc>> m_descs;
    };

    // Every format the database offers: national grids, universal grids,
    // then the base's geodetic formats once per name.
    class CFormatterEnumerator {
    public:
        explicit CFormatterEnumerator(const CLatLonFormatterDB& db);
        bool MoveNext();
        FormatterPtr Current() const { return m_current; }

    private:
        const CLatLonFormatterDB& m_db;
        int m_stage = 1;
        int m_index = -1;
        FormatterPtr m_current;
        std::vector<FormatterPtr> m_baseFormats;
    };

    // Base formats by number; national grids with their automatic choice;
    // universal grids; datums; codes of low priority.
    CLatLonFormatterDB(const std::vector<Entry>& formats,
                       const std::vector<std::pair<FormatterPtr, bool>>& nationalGrids,
                       const std::vector<FormatterPtr>& universalGrids, const HorDatumList& datums,
                       const std::vector<std::wstring>& lowPriorityCodes);
    ~CLatLonFormatterDB() override;

    // --- the base's operations
    FormatterPtr FormatterForDatum(const pvc::CGeoPoint& point, const std::wstring& datumCode) const override;
    bool Wgs84ToDatum(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                      const std::wstring& datumCode) const override;
    void ChooseDisplay(pvc::CGeoPoint& result, std::wstring& datumCode, FormatterPtr& formatter,
                       const pvc::CGeoPoint& point) const override;
    bool DatumToWgs84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                      const std::wstring& datumCode) const override;
    // Every format with every datum it supports.
    void ListFormatters(std::vector<FormatterPtr>& formatters, std::vector<std::wstring>& datumCodes,
                        std::vector<std::wstring>& titles) const override;
    void ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                    std::vector<std::wstring>& longNames) const override;
    // DatumText, checking for unnamed datums when notNamed is not empty.
    std::wstring Caption(const pvcui::CLatLonFormatter& formatter, const std::wstring& datumCode,
                         const std::wstring& notNamed, bool longName) const override;

    // --- conversions and choices
    // The point in the datum of the code (false, point untouched, when no
    // datum of that code holds the point).
    bool ConvertFromWGS84(pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                          const std::wstring& datumCode) const;
    bool ConvertToWGS84(pvc::CGeoPoint& result, const pvc::CGeoPoint& datumPoint,
                        const std::wstring& datumCode) const;
    // Format, datum and converted point for showing a WGS84 position.
    void ChooseFormat(pvc::CGeoPoint& result, std::wstring& datumCode, FormatterPtr& formatter,
                      const pvc::CGeoPoint& wgs84Point) const;
    // The format/datum combinations a user may pick, as three parallel lists.
    void ListFormats(std::vector<FormatterPtr>& formatters, std::vector<std::wstring>& datumCodes,
                     std::vector<std::wstring>& texts, const pvcui::CLatLonFormatter* current,
                     const std::wstring& datumCode, const pvc::CGeoPoint& point, bool pointIsWGS84) const;
    // The datums a user may pick (WGS84 first), each code once.
    void ListDatums(std::vector<std::wstring>& codes, std::vector<std::wstring>& shortNames,
                    std::vector<std::wstring>& longNames, const pvcui::CLatLonFormatter* format,
                    const pvc::CGeoPoint& point, bool pointIsWGS84) const;
    // A regional format's name, else GetDatumText.
    std::wstring DatumText(const pvcui::CLatLonFormatter& format, const std::wstring& datumCode,
                           bool checkUnnamed, bool longForm) const;
    // "Not named" for a code beginning "UND" when asked; else the code's
    // description, else the code itself.
    std::wstring GetDatumText(const std::wstring& datumCode, bool checkUnnamed, bool longForm) const;

    // --- user datums and grids
    virtual std::shared_ptr<CHorDatumSevenTerm_User> CreateUserDatum(const std::wstring& name);
    virtual void UpdateDatums(const HorDatumList& remove, const HorDatumList& add);
    virtual void ListUserGridKinds(std::vector<std::wstring>& kinds, std::vector<std::wstring>& names) const;
    // An empty pointer for an unknown kind.
    virtual FormatterPtr CreateUserGrid(const std::wstring& kind, const std::wstring& name) const;
    virtual void UpdateNationalGrids(const std::vector<FormatterPtr>& remove, const std::vector<FormatterPtr>& add);

    // --- lists and settings
    bool AddDatum(const DatumPtr& datum);
    bool RemoveDatum(const DatumPtr& datum);
    void AddNationalGrid(const FormatterPtr& grid, bool automaticChoice);
    void AddNationalGrids(const std::vector<FormatterPtr>& grids);
    void RemoveNationalGrid(const FormatterPtr& grid);
    void SetUseNationalGrid(bool use) { m_useNationalGrid = use; }
    bool GetUseNationalGrid() const { return m_useNationalGrid; }
    void SetUseUniversalGrid(bool use) { m_useUniversalGrid = use; }
    bool GetUseUniversalGrid() const { return m_useUniversalGrid; }
    // False (selection kept) for an empty name or one no universal grid has.
    bool SelectUniversalGrid(const std::wstring& name);
    std::wstring GetUniversalGridName() const;
    bool IsWGS84Only() const { return UseWgs84(); }
    void SetWGS84Only(bool only) { SetUseWgs84(only); }

    void SetDatumPreferences(const std::vector<std::wstring>& preferred, const std::vector<std::wstring>& low);
    void GetDatumPreferences(std::vector<std::wstring>& preferred, std::vector<std::wstring>& low,
                             HorDatumList& all) const;
    FormatterPtr FindNationalGrid(const std::wstring& name) const;
    void SetNationalGridPreferences(const std::vector<std::wstring>& preferred,
                                    const std::vector<std::wstring>& switchedOff);
    void GetNationalGridPreferences(std::vector<FormatterPtr>& preferred, std::vector<FormatterPtr>& switchedOff,
                                    std::vector<FormatterPtr>& all) const;

    const HorDatumList& Datums() const { return m_datums; }

    // "class dag::CLatLonFmtGridTransMercator_User" and its three sisters.
    static const std::wstring& KindTransMercator();
    static const std::wstring& KindLambertConical();
    static const std::wstring& KindNavy();
    static const std::wstring& KindMercator();

private:
    int DatumPriority(const std::wstring& code) const;
    int NationalGridPriority(const pvcui::CLatLonFormatter* grid) const;
    // The datum of the code that holds the point (lock held by the caller).
    const CHorDatum* ChooseDatumForCode(const pvc::CGeoPoint& point, const std::wstring& code,
                                        bool pointIsWGS84) const;
    // ConvertFromWGS84 (fromWgs84) or ConvertToWGS84.
    bool Convert(pvc::CGeoPoint& result, const pvc::CGeoPoint& point, const std::wstring& datumCode,
                 bool fromWgs84) const;
    // The best local datum for a WGS84 point, or WGS84 (lock held).
    bool ChooseLocalDatum(std::wstring& code, pvc::CGeoPoint& result, const pvc::CGeoPoint& wgs84Point,
                          const pvcui::CLatLonFormatter* grid) const;
    std::wstring RowText(const pvcui::CLatLonFormatter& format, const pvcui::CLatLonFormatter* current,
                         const std::wstring& filter, const std::wstring& code, bool checkUnnamed) const;

    HorDatumList m_datums;
    CDatumDescs m_descs;
    std::vector<FormatterPtr> m_nationalGrids;
    std::atomic<bool> m_useNationalGrid{false};
    std::vector<FormatterPtr> m_universalGrids;
    std::wstring m_universalGridName;
    std::atomic<bool> m_useUniversalGrid{false};
    std::unordered_map<std::wstring, int32_t> m_datumPriority;
    std::unordered_map<const pvcui::CLatLonFormatter*, int32_t> m_nationalGridPriority;
    mutable std::recursive_mutex m_lock;
};

// The base code of a datum code: the first three characters of a
// four-character code (whose fourth names a sub-area), else the code.
std::wstring BaseDatumCode(const std::wstring& code);

} // namespace dag
