// The SDK's application object: made on the first entry into the library,
// it names the SDK's place in the registry (maker "Quarvane", profile
// "ChartCom64", so its own settings live under
// HKEY_CURRENT_USER\Software\Quarvane\ChartCom64).
#pragma once

namespace chartcom {

class CChartComApp {
public:
    static CChartComApp& Instance();

    CChartComApp(const CChartComApp&) = delete;
    CChartComApp& operator=(const CChartComApp&) = delete;

private:
    CChartComApp();
};

} // namespace chartcom
