// What the CD prompt's tests share: a private folder and registry, and CDs
// of the synthetic CD writer holding only their CD record.
#pragma once

#include "cdgen/ArcsCd.h"

#include <qvx/AppRegistry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace arcs_prompt_test {

class CPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("qv_arcs_prompt_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        setenv("QV_REGISTRY_USER_DIR", (m_dir / "registry-user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_dir / "registry-machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportArcsTest");
    }
    void TearDown() override
    {
        qvx::SetApplicationRegistryKey(L"");
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::filesystem::remove_all(m_dir);
    }
    // A CD folder holding only the CD record; its path with a final "/".
    std::wstring Cd(const std::string& folder, const std::string& name, const std::string& date,
                    const std::string& marker = "HCRF_A")
    {
        arcstest::SCd cd;
        cd.name = name;
        cd.date = date;
        cd.marker = marker;
        const std::filesystem::path root = m_dir / folder;
        std::filesystem::create_directories(root);
        arcstest::WriteCd(cd, root.string());
        return root.wstring() + L"/";
    }
    std::filesystem::path m_dir;
};

} // namespace arcs_prompt_test
