// The single-instance guard of a program: a small named shared-memory block
// whose existence marks the running copy and whose content is that copy's
// main window id. A second copy, or the SDK before it starts an importer,
// tests the name and brings the running copy's window to the front instead
// of starting another one. The block belongs to the current user: other
// users can neither see nor change it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <plat/SharedMemory.h>

namespace winx {

class CApplicationMutex {
public:
    struct CMappedInfo {
        int64_t window = 0;
        uint32_t word = 0;
        bool found = false;
        void Reset() { found = false; }
    };

    // No name: the program's name followed by " application mutex".
    CApplicationMutex();
    explicit CApplicationMutex(const std::wstring& name);
    ~CApplicationMutex() = default;
    CApplicationMutex(const CApplicationMutex&) = delete;
    CApplicationMutex& operator=(const CApplicationMutex&) = delete;

    // True when another holder of the name exists; with activate its
    // window is brought to the front.
    bool IsRunning(bool activate);
    // Takes the name and records the window; false when another holder
    // exists or the block cannot be made.
    bool Lock(int64_t window, bool activate);

    const std::wstring& GetName() const { return m_name; }
    // What the last IsRunning found.
    const CMappedInfo& GetMappedInfo() const { return m_info; }

    // Brings a window to the front; returns whether it was a window. The
    // user-interface layer installs the real one; without it nothing is
    // activated.
    using WindowActivator = std::function<bool(int64_t window)>;
    static void SetWindowActivator(WindowActivator activator);

private:
    static void Activate(int64_t window);

    std::wstring m_name;
    plat::shm::CSharedMemory m_mapping;
    CMappedInfo m_info;
};

} // namespace winx
