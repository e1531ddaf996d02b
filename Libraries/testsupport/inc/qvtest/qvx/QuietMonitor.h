// A progress monitor for tests: it never asks, and keeps what reaches log
// destinations 0 to 2 and every problem reported.
#pragma once

#include <env/Exception.h>
#include <qvx/ProgressMonitor.h>

#include <string>
#include <vector>

namespace qvxtest {

class CLogLines : public qvx::CLogger::CDestination {
public:
    void Write(const std::wstring& text) override { lines.push_back(text); }
    std::vector<std::wstring> lines;
};

class CQuietMonitor : public qvx::CProgressMonitor {
public:
    CQuietMonitor()
    {
        SetAskOnProblem(false);
        for (int i = 0; i < 3; ++i)
            SetDestination(i, &logs[i]);
    }
    void LogProblem(const env::CExceptionBase& e, const env::CContextTrail&) override
    {
        problems.push_back(e.GetProblem() + L" | " + e.GetDetail());
    }
    CLogLines logs[3];
    std::vector<std::wstring> problems;
};

} // namespace qvxtest
