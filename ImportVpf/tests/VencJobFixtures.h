// What the install and update tests share: a logger that keeps every
// message with its destinations, a new VENC in a temporary folder, the
// marker's time set back so that a touch shows, and a second process
// holding the VENC's writer lock.
#pragma once

#include "venc/VencFolderName.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <qvx/Logger.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vpftest {

inline file::CFolderName Folder(const std::filesystem::path& path)
{
    return file::CFolderName(plat::text::FromUtf8(path.string()));
}

inline std::filesystem::path Path(const file::CFolderName& folder)
{
    return std::filesystem::path(plat::text::ToUtf8(folder.GetWithoutBackslash()));
}

// "problem | detail" of the failure of the call.
inline std::wstring Problem(const std::function<void()>& run)
{
    try {
        run();
    } catch (const env::CExceptionUser& e) {
        return e.GetProblem() + L" | " + e.GetDetail();
    }
    return L"(no failure)";
}

class CRecordingLogger : public qvx::CLogger {
public:
    CRecordingLogger() : qvx::CLogger(SNoDestinations{}) {}
    struct SMessage {
        uint32_t destinations;
        std::wstring text;
    };
    void OnLog(CDestinationSet destinations, const std::wstring& text) override
    {
        messages.push_back({destinations.Bits(), text});
    }
    // The texts sent to that destination, in order.
    std::vector<std::wstring> To(int destination) const
    {
        std::vector<std::wstring> texts;
        for (const SMessage& m : messages) {
            if (m.destinations & (1u << destination))
                texts.push_back(m.text);
        }
        return texts;
    }
    std::vector<SMessage> messages;
};

inline vpf::CVencFolderName MakeVenc(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    vpf::CVencFolderName venc{file::CFolderName(plat::text::FromUtf8(folder.string()))};
    venc.Create();
    return venc;
}

// Sets the marker a day back and answers the time set.
inline std::filesystem::file_time_type AgeMarker(const vpf::CVencFolderName& venc)
{
    const std::filesystem::path marker(plat::text::ToUtf8(venc.GetMarkerFile()));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(marker, old);
    return std::filesystem::last_write_time(marker);
}

inline std::filesystem::file_time_type MarkerTime(const vpf::CVencFolderName& venc)
{
    return std::filesystem::last_write_time(plat::text::ToUtf8(venc.GetMarkerFile()));
}

// A child process that holds the marker open as a writer until destroyed.
class COtherWriter {
public:
    explicit COtherWriter(const vpf::CVencFolderName& venc)
    {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        m_child = ::fork();
        if (m_child == 0) {
            ::close(release[1]);
            ::close(ready[0]);
            int code = 0;
            try {
                plat::fs::CFile lock(plat::text::ToUtf8(venc.GetMarkerFile()), plat::fs::Access::ReadWrite,
                                     plat::fs::Share::DenyWrite);
                (void)!::write(ready[1], "L", 1);
                char byte;
                (void)!::read(release[0], &byte, 1);
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the other writer took the lock";
        ::close(ready[0]);
    }
    ~COtherWriter()
    {
        ::close(m_release);
        int status = -1;
        ::waitpid(m_child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    COtherWriter(const COtherWriter&) = delete;
    COtherWriter& operator=(const COtherWriter&) = delete;

private:
    pid_t m_child = -1;
    int m_release = -1;
};

} // namespace vpftest
