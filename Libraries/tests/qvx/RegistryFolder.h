// A fresh, private registry for one test: both hives live in a temporary
// folder that is removed afterwards, so tests running side by side never
// see each other's settings.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class CRegistryFolder {
public:
    CRegistryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvx-registry-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        setenv("QV_REGISTRY_USER_DIR", (m_folder + "/user").c_str(), 1);
        setenv("QV_REGISTRY_MACHINE_DIR", (m_folder + "/machine").c_str(), 1);
    }
    ~CRegistryFolder()
    {
        unsetenv("QV_REGISTRY_USER_DIR");
        unsetenv("QV_REGISTRY_MACHINE_DIR");
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    CRegistryFolder(const CRegistryFolder&) = delete;
    CRegistryFolder& operator=(const CRegistryFolder&) = delete;

    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
};
