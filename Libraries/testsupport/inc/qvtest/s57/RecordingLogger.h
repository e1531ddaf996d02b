// A logger that keeps every message as "<destination bits>:<text>", for the
// tests of record checks, ordering and update application.
#pragma once

#include <qvx/Logger.h>

#include <string>
#include <vector>

namespace s57test {

class CRecordingLogger : public qvx::CLogger {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        lines.push_back(std::to_wstring(destinations.Bits()) + L":" + text);
    }
    std::vector<std::wstring> lines;
};

} // namespace s57test
