// The SDK's application object: made on the first entry into the library,
// it names the SDK's place in the registry (maker "Quarvane", profile
// "ChartCom64", so its own settings live under
// HKEY_CURRENT_USER\Software\Quarvane\ChartCom64), and holds the
// process-wide position formatter database while a library core lives
// (see LibraryImpl.h). Touched only from the apartment of the Library
// object.
#pragma once

#include <memory>

namespace dag { class CLatLonFormatterDB; }

namespace chartcom {

class CChartComApp {
public:
    static CChartComApp& Instance();

    CChartComApp(const CChartComApp&) = delete;
    CChartComApp& operator=(const CChartComApp&) = delete;

    // The position formatter database; null while no library core lives.
    const std::shared_ptr<dag::CLatLonFormatterDB>& FormatterDatabase() const { return m_formatterDatabase; }
    void SetFormatterDatabase(std::shared_ptr<dag::CLatLonFormatterDB> database)
    {
        m_formatterDatabase = std::move(database);
    }

private:
    CChartComApp();

    std::shared_ptr<dag::CLatLonFormatterDB> m_formatterDatabase;
};

} // namespace chartcom
