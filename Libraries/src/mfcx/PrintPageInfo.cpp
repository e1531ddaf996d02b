/*
 * Keeps margins and page orientation under a name, in entries shared by all CPrintPageInfo objects
 * of that name in the process. Constructing an object loads its entry from the profile;
 * UpdateFromPrinter loads it again, takes the printer's orientation and saves the result. The
 * installed print system is a single process-wide pointer that the owner sets through
 * SetPrintSystem.
 */
#include <mfcx/PrintPageInfo.h>

namespace mfcx {

void CPrintPageInfo::CEntry::Serialize(const std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections>& sections,
                                       bool storing)
{
    qvx::CProfileMapOrPrivate profile(sections, name);
    profile.SelectEntry(L"Page");
    if (storing) {
        profile << int(left) << int(right) << int(top) << int(bottom) << landscape << metric;
        profile.Flush();
        return;
    }
    // The reads follow the order of the writes: left, right, top, bottom, landscape, metric.
    // Separate declarators keep that order.
    const int l = profile.ReadInt(-1), r = profile.ReadInt(-1), t = profile.ReadInt(-1), b = profile.ReadInt(-1);
    const int wide = profile.ReadInt(-1), inMetric = profile.ReadInt(-1);
    // One missing or negative value resets the whole entry to its defaults, keeping the name. The
    // metric value is not tested: when it is absent, -1 reads as metric.
    if (l < 0 || r < 0 || t < 0 || b < 0 || wide < 0) {
        *this = CEntry{name};
        return;
    }
    left = l;
    right = r;
    top = t;
    bottom = b;
    landscape = wide != 0;
    metric = inMetric != 0;
}

} // namespace mfcx

#include <env/ContextScope.h>
#include <mfcx/MessageBox.h>
#include <mfcx/SimplePrint.h>

#include <map>

namespace mfcx {

namespace {

constexpr const wchar_t* kPageInfoUnit = L"PrintPageInfo.cpp";
constexpr int kNoPrinterWarningLine = 332;

CPrintSystem* g_printSystem = nullptr;

} // namespace

CPrintSystem* SetPrintSystem(CPrintSystem* system)
{
    CPrintSystem* previous = g_printSystem;
    g_printSystem = system;
    return previous;
}

CPrintSystem* GetPrintSystem() { return g_printSystem; }

std::wstring NoPrinterWarningText()
{
    return env::TranslateText(
        L"There are no printers set up for your computer. Install a printer in the system's printer settings.",
        kPageInfoUnit, kNoPrinterWarningLine);
}

// Shows a warning box when it returns false. ApplyOrientation makes the same test without the box.
bool PrintersAvailable()
{
    if (g_printSystem && g_printSystem->HasPrinterDefaults())
        return true;
    ShowMessageBox(NoPrinterWarningText(), kMbIconWarning);
    return false;
}

CPrintPageInfo::CEntry& CPrintPageInfo::EntryOf(const std::wstring& name)
{
    // Entries live until the program ends; the map's nodes never move.
    static std::map<std::wstring, CEntry> entries;
    auto it = entries.find(name);
    if (it == entries.end())
        it = entries.emplace(name, CEntry{name}).first;
    return it->second;
}

CPrintPageInfo::CPrintPageInfo(const std::wstring& name,
                               std::shared_ptr<qvx::CProfileMapOrPrivate::CMapOfSections> profile)
    : m_profile(std::move(profile)), m_entry(&EntryOf(name))
{
    m_entry->Serialize(m_profile, false);
}

void CPrintPageInfo::UpdateFromPrinter()
{
    m_entry->Serialize(m_profile, false);
    if (!PrintersAvailable())
        return;
    // g_printSystem can't be null here, because PrintersAvailable returned true.
    m_entry->landscape = g_printSystem->IsLandscape();
    m_entry->Serialize(m_profile, true);
}

void CPrintPageInfo::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    // Results are in hundredths of a millimetre. Entries that are not metric hold thousandths of
    // an inch: 1000 becomes 2540, and fractions are cut off.
    const auto convert = [this](int32_t v) { return m_entry->metric ? v : int32_t(double(v) * 2.54); };
    left = convert(m_entry->left);
    top = convert(m_entry->top);
    right = convert(m_entry->right);
    bottom = convert(m_entry->bottom);
}

bool CPrintPageInfo::ApplyOrientation(bool rotated)
{
    if (!g_printSystem || !g_printSystem->HasPrinterDefaults())
        return false;
    // Rotated output on a landscape entry gives portrait; one of the two alone gives landscape.
    g_printSystem->SetLandscape(rotated != m_entry->landscape);
    return true;
}

} // namespace mfcx
