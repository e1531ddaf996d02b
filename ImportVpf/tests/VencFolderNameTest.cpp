/*
 * Checks how vpf::CVencFolderName derives a VENC's paths, creates a VENC and recognises one. The
 * paths and the new marker are held against vpf::CVenc, the reader of the same folders, so the two
 * must stay in step. Create needs an existing, empty folder and turns it into one that IsValid
 * accepts; a second Create on it throws. The last test forks a child that locks the marker while
 * the parent asks again.
 */
#include "venc/VencFolderName.h"

#include <gtest/gtest.h>

#include <env/Exception.h>
#include <plat/File.h>
#include <plat/Text.h>
#include <vpf/Venc.h>

#include <filesystem>
#include <regex>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "RasTestSupport.h"

namespace {

using vpf::CVencFolderName;

std::string Bytes(const std::string& path)
{
    const auto bytes = rastest::ReadAllBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(VencFolderName, PathsJoinTheFolderAndAgreeWithTheReader)
{
    const CVencFolderName venc(file::CFolderName(L"/charts/DNC"));
    // The name was given without its final separator; the folder getters answer with one, and the
    // marker, being a file, has none.
    EXPECT_EQ(venc.GetFolder().AsString(), L"/charts/DNC/");
    EXPECT_EQ(venc.GetMarkerFile(), L"/charts/DNC/quarvane.venc");
    EXPECT_EQ(venc.GetMarkerFile(), vpf::CVenc::MarkerPath(L"/charts/DNC/"));
    EXPECT_EQ(venc.GetDatabaseFolder().AsString(), L"/charts/DNC/database/");
    EXPECT_EQ(venc.GetDatabaseFolder().AsString(), vpf::CVenc::DatabaseFolder(L"/charts/DNC/"));
    EXPECT_EQ(venc.GetWorkingFolder().AsString(), L"/charts/DNC/working/");
    EXPECT_EQ(venc.GetLogFolder().AsString(), L"/charts/DNC/log/");
    // Letter case and the final separator do not make another VENC.
    EXPECT_TRUE(venc == L"/CHARTS/dnc/");
    EXPECT_TRUE(venc == L"/Charts/DNC");
    EXPECT_FALSE(venc != L"/charts/dnc/");
    EXPECT_TRUE(venc != L"/charts/DNC2/");
    // A parent folder is a different VENC; sharing the start of the path is not enough.
    EXPECT_TRUE(venc != L"/charts/");
}

TEST(VencFolderName, CreateMakesTheSubFoldersAndATwoLineMarkerTheReaderOpens)
{
    rastest::CTempFolder temp;
    std::filesystem::create_directory(temp.Utf8("venc"));
    CVencFolderName venc(file::CFolderName(temp.Wide("venc")));
    EXPECT_FALSE(venc.IsValid()) << "an empty folder is no VENC yet";
    venc.Create();
    EXPECT_TRUE(venc.IsValid());
    EXPECT_TRUE(std::filesystem::is_directory(temp.Utf8("venc/database")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Utf8("venc/working")));
    EXPECT_FALSE(std::filesystem::exists(temp.Utf8("venc/log"))) << "the first run log makes it";
    const std::string marker = Bytes(temp.Utf8("venc/quarvane.venc"));
    // The first line is a time stamp such as 20261217T130203Z, the second the folder with its
    // final separator. Both end in CR LF, which is why the file is compared as raw bytes.
    const std::regex form("[0-9]{8}T[0-9]{6}Z\r\n" + temp.Utf8("venc/") + "\r\n");
    EXPECT_TRUE(std::regex_match(marker, form)) << marker;

    // Opening the folder through the reader shows that it accepts the marker just written.
    const auto opened = std::make_shared<vpf::CVenc>(venc.GetFolder().AsString());
    vpf::CVenc::CDatabaseIterator databases(*opened);
    EXPECT_FALSE(databases.Next()) << "a new VENC holds no database";
}

TEST(VencFolderName, CreateRefusesAVencAndAFolderThatHoldsAnything)
{
    rastest::CTempFolder temp;
    std::filesystem::create_directories(temp.Utf8("venc"));
    CVencFolderName venc(file::CFolderName(temp.Wide("venc")));
    venc.Create();
    // Kept from before the refused calls, to prove at the end that Create did not rewrite the time
    // stamp.
    const std::string marker = Bytes(temp.Utf8("venc/quarvane.venc"));
    std::filesystem::create_directories(temp.Utf8("logonly/log"));
    std::filesystem::create_directories(temp.Utf8("hidden"));
    rastest::WriteAllBytes(temp.Utf8("hidden/.x"), {1});

    const struct {
        const char* folder;
        const wchar_t* problem;
        const char* why;
    } rows[] = {
        {"venc", L"This folder is already a valid VENC", "made just now"},
        {"logonly", L"Cannot create VENC - Folder is not empty", "a \"log/\" sub-folder is something"},
        {"hidden", L"Cannot create VENC - Folder is not empty", "a hidden file counts too"},
    };
    for (const auto& row : rows) {
        CVencFolderName target(file::CFolderName(temp.Wide(row.folder)));
        // Caught by hand because the problem and the detail are both compared. Reaching the line
        // after Create is itself a failure.
        try {
            target.Create();
            ADD_FAILURE() << row.why;
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), row.problem) << row.why;
            EXPECT_EQ(e.GetDetail(), L"m_folder(" + target.GetFolder().AsString() + L")") << row.why;
        }
        // The "venc" row is left out, since its working folder exists from the successful Create
        // above.
        if (std::string(row.folder) != "venc") {
            EXPECT_FALSE(std::filesystem::exists(temp.Utf8(std::string(row.folder) + "/working")))
                << row.why << ": nothing is written";
        }
    }
    EXPECT_EQ(Bytes(temp.Utf8("venc/quarvane.venc")), marker) << "the marker is left as it was";
    // A log sub-folder alone does not make a VENC, and the refused Create added no marker.
    EXPECT_FALSE(CVencFolderName(file::CFolderName(temp.Wide("logonly"))).IsValid());
}

TEST(VencFolderName, AnEmptyMarkerOrOneUnderAWritersLockStillMakesAVenc)
{
    rastest::CTempFolder temp;
    std::filesystem::create_directories(temp.Utf8("venc"));
    // Validity rests on the marker being there, not on what it contains.
    rastest::WriteAllBytes(temp.Utf8("venc/quarvane.venc"), {});
    const CVencFolderName venc(file::CFolderName(temp.Wide("venc")));
    EXPECT_TRUE(venc.IsValid()) << "a zero-byte marker";
    EXPECT_FALSE(CVencFolderName(file::CFolderName(temp.Wide("missing"))).IsValid());
    EXPECT_FALSE(CVencFolderName().IsValid());

    // Another process holds the marker as the writers' lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child must leave through _exit: running on would repeat the rest of the test, and
    // unwinding would delete the temporary folder that the parent still uses.
    if (writer == 0) {
        int code = 0;
        try {
            // The lock lasts until the end of the try block, about a second. The byte is sent only
            // once the lock is held; if opening fails, the child ends with code 1 and sends
            // nothing.
            plat::fs::CFile lock(temp.Utf8("venc/quarvane.venc"), plat::fs::Access::ReadWrite,
                                 plat::fs::Share::DenyWrite);
            (void)!::write(ready[1], "L", 1);
            ::usleep(1000 * 1000);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has the lock. With the parent's own write end closed, a child that
    // failed gives end of file here, not an endless wait.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(venc.IsValid()) << "while the writer holds the marker";
    // A copy, because Create changes its object and venc is const. The marker already makes this a
    // VENC, so Create must refuse here too.
    CVencFolderName again = venc;
    EXPECT_THROW(again.Create(), env::CExceptionUser);
    int status = -1;
    // Exit code 0 confirms that the child really took the lock. Waiting also keeps the folder in
    // place until the child is done.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
