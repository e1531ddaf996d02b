#include <s57/model/Cell.h>

#include <plat/LocaleNumberFormat.h>

#include <algorithm>
#include <ostream>

namespace s57 {

namespace {

// Every item of the dump with all its parts.
constexpr uint32_t kCellDumpFlags = 63;

// The slaves of a feature numbered under its number text; a slave that is
// already on the path (a cycle in damaged data) is named but not entered.
void DumpCellSlaves(std::wostream& out, const CFeature& master, const std::wstring& number, int indent,
                    std::vector<const CFeature*>& path)
{
    for (size_t j = 0; j < master.SlaveCount(); ++j) {
        const CFeature* slave = master.Slave(j);
        if (!slave)
            continue;
        const std::wstring text = number + L"." + plat::locale::FormatIntegerForLocale(double(j + 1));
        out << std::wstring(static_cast<size_t>(indent), L' ') << text << L" =>";
        slave->Dump(out, indent + 2, kCellDumpFlags);
        out << L"\n";
        if (std::find(path.begin(), path.end(), slave) != path.end())
            continue;
        path.push_back(slave);
        DumpCellSlaves(out, *slave, text, indent, path);
        path.pop_back();
    }
}

} // namespace

void CCell::Dump(std::wostream& out) const
{
    out << (m_discreteFeatures.size() + m_slaveFeatures.size()) << L" Features. " << m_discreteFeatures.size()
        << L" Discrete Features.\n";
    out << L"Cell extent: " << m_index.CellExtent().ToText() << L", with lights: "
        << m_index.ExtentWithLights().ToText() << L"\n";
    std::vector<const CFeature*> path;
    for (size_t i = 0; i < m_discreteFeatures.size(); ++i) {
        const CFeature* feature = m_discreteFeatures[i];
        if (!feature)
            continue;
        const std::wstring number = plat::locale::FormatIntegerForLocale(double(i + 1));
        out << number << L" =>";
        feature->Dump(out, 2, kCellDumpFlags);
        out << L"\n";
        path.assign(1, feature);
        DumpCellSlaves(out, *feature, number, 2, path);
    }
}

} // namespace s57
