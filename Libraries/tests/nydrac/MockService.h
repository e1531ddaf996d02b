// The chart update service's stand-in for the tests: a child process
// serving HTTPS on 127.0.0.1 from routes the test writes, recording every
// request; and a test fixture that trusts it in a private registry.
#pragma once

#include "../qvx/RegistryFolder.h"

#include <qvx/AppRegistry.h>
#include <qvx/ProfileLocalMachine.h>
#include <xml/Dom2.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Tests of other folders name the script where it lies.
#ifndef QV_NYDRAC_MOCK_SCRIPT
#define QV_NYDRAC_MOCK_SCRIPT QV_TEST_SOURCE_DIR "/mock_service.py"
#endif

namespace nydractest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A copy of a zip with bytes in the middle of its data changed, as a
// damaged download would have them.
inline std::string CorruptedZip(const std::string& zip)
{
    std::string corrupt = zip;
    for (size_t i = zip.size() / 2; i < zip.size() / 2 + 64 && i < zip.size(); ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    return corrupt;
}

// Bytes as a JSON string of the characters U+0000 to U+00FF, one a byte
// (the mock takes them back as Latin-1).
inline std::string JsonString(const std::string& bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One entry of a zip the mock makes as it answers: head, then repeat count
// times, then tail (any bytes).
struct SMadeEntry {
    std::string name;
    std::string head;
    std::string repeat;
    uint64_t count = 0;
    std::string tail;
};

// The route option of an answer that is such a zip, deflated: a small
// answer that unpacks to as much as the test asks, never held here.
inline std::string MadeZip(const std::vector<SMadeEntry>& entries)
{
    std::string route = ", \"zip_of\": [";
    for (size_t i = 0; i < entries.size(); ++i)
        route += std::string(i ? ", " : "") + "[" + JsonString(entries[i].name) + ", " + JsonString(entries[i].head) +
                 ", " + JsonString(entries[i].repeat) + ", " + std::to_string(entries[i].count) + ", " +
                 JsonString(entries[i].tail) + "]";
    return route + "]";
}

// The peak resident memory of this process since the last reset, in MB: a
// bounded reader's own figure, whatever earlier tests of the run took.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
// A figure of /proc/self/status ("VmHWM", "VmRSS") in MB; 0 where unknown.
inline double StatusMb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}
inline double PeakMemoryMb() { return StatusMb("VmHWM"); }
inline double CurrentMemoryMb() { return StatusMb("VmRSS"); }
// Under the address sanitizer freed blocks stay resident in its quarantine
// (256 MB by default), so a peak says nothing of what a reader keeps.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryTellsWhatIsKept = false;
#else
inline constexpr bool kPeakMemoryTellsWhatIsKept = true;
#endif

// A certificate for 127.0.0.1 made once per test run with the openssl tool,
// removed again when the program ends.
inline const fs::path& CertificateFolder()
{
    struct SRemoved {
        fs::path folder;
        ~SRemoved()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    static const fs::path folder = [] {
        const fs::path dir = fs::path(testing::TempDir()) / ("qv_nydrac_cert_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                    "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "openssl could not make the test certificate";
        return dir;
    }();
    static const SRemoved removed{folder};
    return folder;
}

// The mock service in a child process, answering from its routes.
class CMockService {
public:
    CMockService()
    {
        m_folder = fs::path(testing::TempDir()) /
                   ("qv_nydrac_mock_" + std::to_string(::getpid()) + "_" + std::to_string(s_count++));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::copy_file(CertificateFolder() / "cert.pem", m_folder / "cert.pem");
        fs::copy_file(CertificateFolder() / "key.pem", m_folder / "key.pem");
        const std::string script = QV_NYDRAC_MOCK_SCRIPT;
        const std::string folder = m_folder.string();
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(folder.c_str()), nullptr};
        if (posix_spawnp(&m_pid, "python3", nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
        for (int i = 0; i < 200 && !fs::exists(m_folder / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_port = std::stoi(ReadBytes(m_folder / "port").empty() ? "0" : ReadBytes(m_folder / "port"));
    }
    ~CMockService()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    int Port() const { return m_port; }
    std::wstring Base() const { return L"https://127.0.0.1:" + std::to_wstring(m_port) + L"/svc"; }
    std::wstring CertificateFile() const { return (m_folder / "cert.pem").wstring(); }

    // A route answering the path with a body of these bytes.
    void Route(const std::string& path, int status, const std::string& body = "", const std::string& extra = "")
    {
        const fs::path bodyFile = m_folder / ("body" + std::to_string(m_routes.size()));
        std::ofstream(bodyFile, std::ios::binary) << body;
        std::ostringstream route;
        route << "\"" << path << "\": {\"status\": " << status << ", \"body\": \"" << bodyFile.string() << "\""
              << extra << "}";
        m_routes.push_back(route.str());
        std::ostringstream all;
        all << "{";
        for (size_t i = 0; i < m_routes.size(); ++i)
            all << (i ? ", " : "") << m_routes[i];
        all << "}";
        std::ofstream(m_folder / "routes.json") << all.str();
    }
    // The requests received so far, one JSON line each.
    std::string Requests() const { return ReadBytes(m_folder / "requests.log"); }

private:
    static inline int s_count = 0;
    fs::path m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
    std::vector<std::string> m_routes;
};

// Requests to the mock go to it directly (no proxy, in this process and the
// programs it starts), and the current machine hive trusts its certificate.
inline void TrustMockService(const CMockService& mock)
{
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    qvx::CProfileLocalMachine(L"Web").SetString(L"CA file", mock.CertificateFile());
}

class CServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(m_mock.Port(), 0) << "the mock service did not start";
        qvx::SetApplicationRegistryKey(L"Quarvane", L"ImportEnc");
        TrustMockService(m_mock);
    }

    void TearDown() override { qvx::SetApplicationRegistryKey(L""); }

    CRegistryFolder m_registry;
    CMockService m_mock;
    xml::dom2::CXercesScope m_xerces;
};


} // namespace nydractest
