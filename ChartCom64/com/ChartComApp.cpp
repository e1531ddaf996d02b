#include "com/ChartComApp.h"

#include <qvx/AppRegistry.h>

namespace chartcom {

CChartComApp::CChartComApp()
{
    qvx::SetApplicationRegistryKey(L"Quarvane", L"ChartCom64");
}

CChartComApp& CChartComApp::Instance()
{
    static CChartComApp app;
    return app;
}

} // namespace chartcom
