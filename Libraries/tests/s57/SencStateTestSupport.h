// Test SENCs for the SENC state and the SDK's SENC object: a fresh SENC in
// a private folder with a private registry, directory entries the test
// chooses, a counting cell reader standing in for the cell files where a
// test is about bookkeeping, and a memory load the test sets.
#pragma once

#include <s57/model/Cell.h>
#include <s57/store/CellDirectory.h>
#include <s57/store/SencFolderName.h>
#include <s57/store/SencState.h>

#include <env/Exception.h>
#include <qvx/AppRegistry.h>
#include <winx/MemoryStatus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace sencstatetest {

namespace fs = std::filesystem;

// A SENC folder and the registry hives in a new temporary folder, removed
// at the end.
class CTestSenc {
public:
    explicit CTestSenc(const std::string& name)
    {
        std::string pattern = (fs::path(testing::TempDir()) / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        m_root = pattern;
        ::setenv("QV_REGISTRY_USER_DIR", (m_root / "user").c_str(), 1);
        ::setenv("QV_REGISTRY_MACHINE_DIR", (m_root / "machine").c_str(), 1);
        qvx::SetApplicationRegistryKey(L"Quarvane", L"SencStateTest");
        m_path = m_root / "senc";
        s57::CSencFolderName(Folder()).Create();
    }
    ~CTestSenc()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    CTestSenc(const CTestSenc&) = delete;
    CTestSenc& operator=(const CTestSenc&) = delete;

    file::CFolderName Folder() const { return file::CFolderName(m_path.wstring() + L"/"); }
    const fs::path& Path() const { return m_path; }
    const fs::path& Root() const { return m_root; }

    // An entry of a cell covering a rectangle given in degrees.
    static s57::CCellDirectoryEntry Entry(const std::wstring& name, uint16_t productAndUsage, double north,
                                          double south, double east, double west, uint32_t scale = 22000)
    {
        s57::CCellDirectoryEntry e;
        e.identifier = s57::SCellIdentifier(name, productAndUsage);
        e.compilationScale = scale;
        e.extent = pvc::CGeoRect::FromAngles(north, south, east, west);
        e.extentWithLights = e.extent;
        e.edition = 1;
        return e;
    }

    void Add(const s57::CCellDirectoryEntry& entry)
    {
        m_entries[entry.identifier] = std::make_shared<s57::CCellDirectoryEntry>(entry);
    }
    void AddUnreadable(const s57::SCellIdentifier& id) { m_unreadable.insert(id); }

    // Writes the directory file of that title.
    void SaveDirectory(const std::wstring& title = L"quarvane") const
    {
        s57::CCellDirectory directory(s57::GetSencDirectoryFileName(Folder(), title), m_entries);
        for (const auto& id : m_unreadable)
            directory.AddUnreadable(id);
        directory.Save();
    }

    // Makes the cell's folder (for version files a test writes).
    file::CFolderName CellFolder(const s57::SCellIdentifier& id) const
    {
        const file::CFolderName folder = s57::GetSencCellFolder(Folder(), id);
        fs::create_directories(fs::path(folder.AsString()));
        return folder;
    }

private:
    fs::path m_root, m_path;
    s57::CCellDirectory::Map m_entries;
    std::set<s57::SCellIdentifier> m_unreadable;
};

// A cell reader that makes empty cells without touching the disk, counts
// its calls per file, can take its time and fails for the files it is told.
class CCountingReader {
public:
    s57::CSencState::CellReader Reader()
    {
        return [this](const file::CFileName& path) -> std::unique_ptr<s57::CCell> {
            {
                std::lock_guard lock(m_mutex);
                ++m_calls[path.AsString()];
            }
            ++m_total;
            if (m_delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            if (Fails(path.AsString()))
                throw env::CExceptionUser(L"Unable to open file", path.AsString(), L"Test", 1);
            return std::make_unique<s57::CCell>();
        };
    }
    int Calls(const file::CFileName& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_calls.find(path.AsString());
        return it == m_calls.end() ? 0 : it->second;
    }
    int Total() const { return m_total.load(); }
    void FailFor(const file::CFileName& path)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert(path.AsString());
    }
    void SetDelay(int ms) { m_delayMs = ms; }

private:
    bool Fails(const std::wstring& path) const
    {
        std::lock_guard lock(m_mutex);
        return m_failing.count(path) != 0;
    }

    mutable std::mutex m_mutex;
    std::map<std::wstring, int> m_calls;
    std::set<std::wstring> m_failing;
    std::atomic<int> m_total{0};
    int m_delayMs = 0;
};

// A machine whose memory load the test sets; counts the readings.
class CMemoryLoad {
public:
    s57::CSencState::MemoryStatusSource Source()
    {
        return [this] {
            ++m_readings;
            winx::CMemoryStatus::Record record;
            record.memoryLoad = m_load.load();
            return winx::CMemoryStatus(1, record, [] { return uint64_t{0}; });
        };
    }
    void Set(uint32_t percent) { m_load = percent; }
    int Readings() const { return m_readings.load(); }

private:
    std::atomic<uint32_t> m_load{0};
    std::atomic<int> m_readings{0};
};

} // namespace sencstatetest
