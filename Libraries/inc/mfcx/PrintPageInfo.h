// A named print page setup: orientation and margins, kept in the settings
// value "Page" of the section named after it (in the shared in-memory
// settings when given, else the program's private profile).
#pragma once

#include <qvx/ProfileMapOrPrivate.h>

#include <cstdint>
#include <memory>
#include <string>

namespace mfcx {

class CPrintPageInfo {
public:
    struct CEntry {
        std::wstring name;
        bool metric = true;
        bool landscape = false;
        // Hundredths of a millimetre when metric, else thousandths of an inch.
        int32_t left = 2000, top = 1000, right = 2000, bottom = 1000;

        // Loads (storing false) or saves the entry. The value holds left,
        // right, top, bottom, landscape, metric; a negative margin or a
        // missing landscape item gives the defaults.
        void Serialize(const std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections>& sections, bool storing);
    };

    // A handle on the named page setup: the process-wide entry of the name
    // (made with the defaults the first time), loaded through the profile.
    explicit CPrintPageInfo(const std::wstring& name,
                            std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections> profile = nullptr);
    // Loads the entry again; without a printer returns after the warning,
    // else takes the printer's orientation and saves the entry.
    void UpdateFromPrinter();
    // Hundredths of a millimetre (thousandths of an inch times 2.54,
    // truncated).
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // Portrait when rotated equals the entry's landscape flag, else
    // landscape, set on the print system's default printer; false without
    // printer defaults.
    bool ApplyOrientation(bool rotated);
    CEntry& Entry() { return *m_entry; }
    const CEntry& Entry() const { return *m_entry; }
    // The process-wide entry of the name.
    static CEntry& EntryOf(const std::wstring& name);

private:
    std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections> m_profile;
    CEntry* m_entry;
};

} // namespace mfcx
