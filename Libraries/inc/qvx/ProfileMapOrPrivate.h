// A private profile section that can be redirected into a shared in-memory
// map of sections, so the same settings code keeps its values either per
// user or only for the life of the map (the print page layout does both).
// Section and value names are ordered naturally and without regard to case,
// so names differing only in case are one entry.
#pragma once

#include <qvx/CompareNatural.h>
#include <qvx/ProfilePrivate.h>

#include <map>
#include <memory>
#include <string>

namespace qvx {

class CProfileMapOrPrivate : public CProfilePrivate {
public:
    using CMapOfEntries = std::map<std::wstring, std::wstring, CNaturalOrder>;
    using CMapOfSections = std::map<std::wstring, std::shared_ptr<CMapOfEntries>, CNaturalOrder>;

    // With a map, the section's entries are looked up in it (and added,
    // empty, when missing); without one, the application profile is used.
    // The map has no lock: all profiles sharing it run on one thread.
    CProfileMapOrPrivate(const std::shared_ptr<CMapOfSections>& sections, const std::wstring& section);
    ~CProfileMapOrPrivate() override;

    void WriteValue(const std::wstring& text) override;
    std::wstring ReadValue() override;

private:
    std::shared_ptr<CMapOfEntries> m_entries;
};

} // namespace qvx
