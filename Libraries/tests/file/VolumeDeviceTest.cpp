#include <file/VolumeDevice.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/cdrom.h>

#include <string>
#include <vector>

namespace {

// Records every device call; the drive kind and the answers are the test's.
class CRecordingDeviceIo : public file::CVolumeDevice::CDeviceIo {
public:
    bool cdRomDrive = false;
    // Any non-negative number would do as descriptor. Control compares against it and the tests
    // expect it in closed, so a call with another descriptor shows up.
    int openResult = 7;
    int failingRequest = 0; // the request that fails, 0 none

    std::vector<std::wstring> kindAsked;
    std::vector<std::pair<std::wstring, int>> opened;
    std::vector<unsigned long> requests;
    std::vector<unsigned long> arguments;
    std::vector<int> closed;

    bool IsCdRomDrive(const std::wstring& device) override
    {
        kindAsked.push_back(device);
        return cdRomDrive;
    }
    int Open(const std::wstring& device, int flags) override
    {
        opened.emplace_back(device, flags);
        return openResult;
    }
    // The request is recorded before the answer is chosen, so a failing request still appears in
    // the list. That lets a test tell a request that was refused from one that was not sent.
    int Control(int descriptor, unsigned long request, unsigned long argument) override
    {
        EXPECT_EQ(descriptor, openResult);
        requests.push_back(request);
        arguments.push_back(argument);
        return int(request) == failingRequest ? -1 : 0;
    }
    void Close(int descriptor) override { closed.push_back(descriptor); }
};

} // namespace

TEST(VolumeDevice, OnlyAnOpticalDiscOnACdRomDriveIsOpenedAndEjected)
{
    struct Row {
        file::SMountEntry entry;
        bool cdRomDrive;
        const char* why;
    };
    // Both conditions have to hold, and two rows break just one of them: the USB stick with
    // iso9660 has an optical file system without the drive, and /dev/sr0 with ext4 has the drive
    // without the file system.
    const Row untouched[] = {
        {{L"/dev/nvme0n1p2", L"/", L"ext4"}, false, "the system's own fixed disk"},
        {{L"/dev/sda1", L"/data", L"ext4"}, false, "a data disk holding a copied update CD"},
        {{L"tmpfs", L"/tmp", L"tmpfs"}, false, "a memory file system"},
        {{L"server:/charts", L"/mnt/charts", L"nfs4"}, false, "a network share"},
        {{L"/dev/sdb1", L"/media/usb", L"vfat"}, false, "a USB stick"},
        {{L"/dev/sdb1", L"/media/usb", L"iso9660"}, false, "a disc image written to a USB stick"},
        {{L"/dev/ram0", L"/mnt/ram", L"ext2"}, false, "a RAM disk"},
        {{L"", L"", L""}, false, "a path without a mount entry"},
        {{L"/dev/sr0", L"/media/cdrom", L"ext4"}, true, "a CD-ROM drive without an optical file system"},
    };
    for (const Row& r : untouched) {
        SCOPED_TRACE(r.why);
        CRecordingDeviceIo io;
        io.cdRomDrive = r.cdRomDrive;
        {
            // The device works on io by reference, so io is declared outside this block and
            // outlives it. The block's end runs the destructor, after which closed is final.
            file::CVolumeDevice device(file::CVolumeInfo(r.entry), io);
            EXPECT_FALSE(device.IsOpen());
            EXPECT_FALSE(device.Eject());
        }
        EXPECT_TRUE(io.opened.empty());
        EXPECT_TRUE(io.requests.empty());
        EXPECT_TRUE(io.closed.empty());
    }

    for (const wchar_t* type : {L"iso9660", L"udf"}) {
        SCOPED_TRACE(type);
        CRecordingDeviceIo io;
        io.cdRomDrive = true;
        {
            file::CVolumeDevice device(file::CVolumeInfo(file::SMountEntry{L"/dev/sr0", L"/media/cdrom0", type}), io);
            EXPECT_TRUE(device.IsOpen());
            EXPECT_TRUE(device.Eject());
            EXPECT_TRUE(io.closed.empty()) << "the device stays open until the object ends";
        }
        // Comparing the whole vector also proves that the drive kind was asked exactly once and
        // for the device, not for the mount point.
        EXPECT_EQ(io.kindAsked, std::vector<std::wstring>{L"/dev/sr0"});
        ASSERT_EQ(io.opened.size(), 1u);
        EXPECT_EQ(io.opened[0].first, L"/dev/sr0");
        EXPECT_EQ(io.opened[0].second, O_RDONLY | O_NONBLOCK) << "read-only, without waiting for a disc";
        // The order matters: the door is unlocked first, with argument 0, and the eject follows,
        // since a drive with a locked door refuses to eject.
        EXPECT_EQ(io.requests, (std::vector<unsigned long>{CDROM_LOCKDOOR, CDROMEJECT}));
        EXPECT_EQ(io.arguments[0], 0u) << "removal allowed";
        EXPECT_EQ(io.closed, std::vector<int>{7}) << "closed exactly once";
    }
}

TEST(VolumeDevice, AFailingStepEndsTheEjectAndAFailedOpenClosesNothing)
{
    const file::SMountEntry disc{L"/dev/sr1", L"/media/cdrom1", L"iso9660"};
    struct Row {
        // The request that Control answers with -1. The requests sent must end with it: if
        // CDROM_LOCKDOOR fails, CDROMEJECT is missing from the list.
        int failingRequest;
        std::vector<unsigned long> sent;
        const char* why;
    };
    const Row rows[] = {
        {CDROM_LOCKDOOR, {CDROM_LOCKDOOR}, "the door cannot be unlocked: no eject is sent"},
        {CDROMEJECT, {CDROM_LOCKDOOR, CDROMEJECT}, "the disc is still mounted: the drive refuses"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        CRecordingDeviceIo io;
        io.cdRomDrive = true;
        io.failingRequest = int(r.failingRequest);
        {
            file::CVolumeDevice device(file::CVolumeInfo(disc), io);
            EXPECT_FALSE(device.Eject());
        }
        EXPECT_EQ(io.requests, r.sent);
        // The open had succeeded, so the descriptor is closed once even though the eject failed.
        EXPECT_EQ(io.closed.size(), 1u);
    }

    CRecordingDeviceIo io;
    io.cdRomDrive = true;
    // A negative descriptor stands for a failed open. It must not reach Control or Close.
    io.openResult = -1;
    {
        file::CVolumeDevice device(file::CVolumeInfo(disc), io);
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(device.Eject());
    }
    // The attempt is recorded although it failed, and the count of one shows that Eject does not
    // try to open the device again.
    EXPECT_EQ(io.opened.size(), 1u);
    EXPECT_TRUE(io.requests.empty());
    EXPECT_TRUE(io.closed.empty()) << "nothing was opened, so nothing is closed";
}

TEST(VolumeDevice, TheSystemsOwnFoldersAreNeverOpened)
{
    // The real mount table and device calls: none of these folders lies on
    // an optical disc on a test machine.
    for (const wchar_t* folder : {L"/", L"/tmp/", L"/proc/"}) {
        // Built from a folder name and without a recorder, so the volume is looked up in the
        // machine's mount table.
        const file::CVolumeDevice device{file::CFolderName(folder)};
        EXPECT_FALSE(device.IsOpen()) << folder;
    }
    file::CVolumeDevice root{file::CFolderName(L"/")};
    EXPECT_FALSE(root.Eject());
    // The global name CRemovableDrive is checked on the root folder as well, so code that uses it
    // gets the same refusal.
    const CRemovableDrive alias{file::CFolderName(L"/")};
    EXPECT_FALSE(alias.IsOpen());
}

TEST(VolumeInfo, FreeSpaceIsTheCallersShareAndZeroWhenTheRootCannotBeAsked)
{
    const file::CVolumeInfo tmp(L"/tmp/");
    // Needs a machine with some space left under /tmp, because a full volume would report 0 as
    // well.
    EXPECT_GT(tmp.GetFreeSpace(), 0.0);
    struct Row {
        file::SMountEntry entry;
        const char* why;
    };
    // Failure is reported as 0.0 and not as an exception, so a caller cannot tell an unreachable
    // volume from a full one by this value.
    const Row unanswered[] = {
        {{L"", L"", L""}, "no mount entry"},
        {{L"/dev/sr0", L"/media/no-such-cdrom", L"iso9660"}, "a mount point that is not there"},
    };
    for (const Row& r : unanswered)
        EXPECT_EQ(file::CVolumeInfo(r.entry).GetFreeSpace(), 0.0) << r.why;
}
