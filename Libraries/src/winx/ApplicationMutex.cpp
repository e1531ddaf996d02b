/*
 * Guards a named shared memory record through which one instance of a program announces itself and
 * others find its window. Lock creates the record, writes the window value into it and keeps the
 * mapping; IsRunning opens the same name briefly and copies the record into m_info. Both recognise
 * another holder by AlreadyExisted and pass the stored window to one process-wide activator, so
 * SetWindowActivator has to run before either can bring a window forward.
 */
#include <winx/ApplicationMutex.h>

#include <env/ContextScope.h>
#include <plat/VersionInfo.h>

#include <cstring>
#include <mutex>

namespace winx {
namespace {

const wchar_t* const kSource = L"ApplicationMutex";
constexpr size_t kRecordSize = 12;

std::mutex g_activatorLock;
CApplicationMutex::WindowActivator g_activator;

int64_t ReadInt64(const uint8_t* p)
{
    // Goes from the highest byte down, so p[0] ends up lowest: 2C 01 followed by six zeros gives
    // 300.
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

uint32_t ReadUInt32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

CApplicationMutex::CApplicationMutex()
    : m_name(plat::version::ThisModule().productName + L" application mutex")
{
}

CApplicationMutex::CApplicationMutex(const std::wstring& name) : m_name(name) {}

void CApplicationMutex::SetWindowActivator(WindowActivator activator)
{
    std::lock_guard<std::mutex> lock(g_activatorLock);
    g_activator = std::move(activator);
}

void CApplicationMutex::Activate(int64_t window)
{
    // The activator runs with the lock held, so it must not call SetWindowActivator or Activate
    // itself.
    std::lock_guard<std::mutex> lock(g_activatorLock);
    if (g_activator)
        g_activator(window);
}

bool CApplicationMutex::IsRunning(bool activate)
{
    env::CContextScope scope(L"Testing applicatiuon mutex", L"", kSource, 0);
    // Clears the last answer first, so a probe that fails or finds nothing leaves found false.
    m_info = CMappedInfo{};
    plat::shm::CSharedMemory probe;
    if (probe.Create(m_name, kRecordSize, plat::shm::Access::ReadOnly) != 0)
        return false;
    if (probe.AlreadyExisted() && probe.Data() && probe.Size() >= kRecordSize) {
        const auto* p = static_cast<const uint8_t*>(probe.Data());
        m_info.window = ReadInt64(p);
        m_info.word = ReadUInt32(p + 8);
        m_info.found = true;
    }
    probe.Close();
    if (m_info.found && activate)
        Activate(m_info.window);
    return m_info.found;
}

bool CApplicationMutex::Lock(int64_t window, bool activate)
{
    env::CContextScope scope(L"Locking application mutex", L"", kSource, 0);
    plat::shm::CSharedMemory mapping;
    if (mapping.Create(m_name, kRecordSize, plat::shm::Access::ReadWrite) != 0)
        return false;
    if (mapping.AlreadyExisted()) {
        if (activate && mapping.Data() && mapping.Size() >= kRecordSize)
            Activate(ReadInt64(static_cast<const uint8_t*>(mapping.Data())));
        return false;
    }
    if (!mapping.Data() || mapping.Size() < kRecordSize)
        return false;
    auto* p = static_cast<uint8_t*>(mapping.Data());
    const auto w = static_cast<uint64_t>(window);
    // Lowest byte first, the order ReadInt64 expects.
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(w >> (8 * i));
    std::memset(p + 8, 0, 4);
    // Only a successful Lock reaches this move; a refused one leaves m_mapping as it was.
    m_mapping = std::move(mapping);
    return true;
}

} // namespace winx
