// Small helpers of the SENC tests: a scratch folder, the failure a call
// throws, and a logger that records what it is given.
#pragma once

#include "S63Support.h"

#include <env/Exception.h>
#include <qvx/Logger.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace senctest {

const std::filesystem::path kS57 = std::filesystem::path(QV_SHARED_DATA) / "s57";

struct STempFolder {
    std::filesystem::path path;
    explicit STempFolder(const std::string& name) : path(s63test::MakeUniqueTempFolder(name)) {}
    ~STempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Registry hives of the test's own in folder ("user" and "machine").
struct STempRegistry {
    explicit STempRegistry(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder / "user");
        std::filesystem::create_directories(folder / "machine");
        setenv("QV_REGISTRY_USER_DIR", (folder / "user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (folder / "machine").c_str(), 1);
    }
    ~STempRegistry()
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
    }
    STempRegistry(const STempRegistry&) = delete;
    STempRegistry& operator=(const STempRegistry&) = delete;
};

struct SFailure {
    std::wstring problem, detail;
};

// The problem and detail of what the call throws; "(no exception)" when it returns.
inline SFailure FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const env::CExceptionBase& e) {
        return {e.GetProblem(), e.GetDetail()};
    }
    return {L"(no exception)", L""};
}

class CRecordingLogger : public qvx::CLogger {
public:
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        lines.push_back({destinations.Bits(), text});
    }
    std::vector<std::pair<uint32_t, std::wstring>> lines;
};

} // namespace senctest
