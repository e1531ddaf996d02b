/*
 * Checks what is read from executables and volumes: version resources, import tables, file format
 * detection and the description of the root volume. The version tests on PE fixtures are built
 * only when QV_PE_FIXTURES is defined, and the import test skips itself without the MinGW runtime.
 * Refusals are tested with files made on the spot, either by patching a copy of a good module or
 * by building small headers byte by byte. Version reading answers bad input with zeros and empty
 * strings, whereas opening an executable returns false with an error text.
 */
#include <file/FilePE.h>
#include <file/FileVersionInfo.h>
#include <file/VolumeInfo.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// MinGW's PE32 runtime libraries (Debian package gcc-mingw-w64-i686-win32-runtime).
const char* const kMingwDir = "/usr/lib/gcc/i686-w64-mingw32/12-win32";

// The destructor sets the language to 0 on every way out of the test, including an early return
// from a failed ASSERT, so the language chosen here does not carry over into later tests.
struct LanguageGuard {
    explicit LanguageGuard(uint16_t l) { file::SetUserDefaultLanguage(l); }
    ~LanguageGuard() { file::SetUserDefaultLanguage(0); }
};
} // namespace

#ifdef QV_PE_FIXTURES
// The user language decides between several language pairs: version_uk.dll yields its 0809 pair
// although that comes second. With one pair, as in version_us.dll, that pair is used whatever the
// user's language. Without a list the result is 0809/04b0, and hexadecimal 04B0 is the 1200
// expected as code page.
TEST(FileVersionInfo, ReadsTheVersionResourceOfPeModules)
{
    LanguageGuard ukUser(0x0809);
    struct Row {
        const char* file;
        const wchar_t* version;
        uint16_t language, codePage;
        const wchar_t* description;
    };
    const Row rows[] = {
        {"version_uk.dll", L"3,1,7,12", 0x0809, 1200, L"Chart module (UK)"}, // second pair is the user's
        {"version_us.dll", L"1,2,3,4", 0x0409, 1252, L"US module"},          // only pair
        {"version_none.dll", L"5,0,0,1", 0x0809, 1200, L"Default module"},   // no list: 0809/04b0
    };
    for (const auto& r : rows) {
        const std::wstring path = fs::path(QV_PE_FIXTURES).wstring() + L"/" + plat::text::FromUtf8(r.file);
        const file::CFileVersionInfo v(path.c_str());
        EXPECT_EQ(v.GetFixedInfo().signature, file::kFixedFileInfoSignature) << r.file;
        EXPECT_EQ(v.FormatVersion(), r.version) << r.file;
        EXPECT_EQ(v.GetLanguage(), r.language) << r.file;
        EXPECT_EQ(v.GetCodePage(), r.codePage) << r.file;
        EXPECT_EQ(v.GetString(L"FileDescription"), r.description) << r.file;
    }
    const std::wstring uk = fs::path(QV_PE_FIXTURES).wstring() + L"/version_uk.dll";
    EXPECT_EQ(file::CFileVersionInfo(uk.c_str()).GetString(L"SpecialBuild"), L"Trial");
    // A string name that the resource does not hold gives empty text, not an exception.
    EXPECT_EQ(file::CFileVersionInfo(uk.c_str()).GetString(L"Missing"), L"");
}

// A version resource whose directory offsets point outside the resource
// section: no version is read, nothing outside the section is touched.
TEST(FileVersionInfo, ResourceOffsetsOutsideTheSectionAreRefused)
{
    const fs::path original = fs::path(QV_PE_FIXTURES) / "version_us.dll";
    std::ifstream in(original, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The cast through uint8_t stops bytes of 0x80 and above from being sign-extended. Values are
    // little-endian: the bytes 0B 01 give 0x10B.
    const auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The resource section's file offset, from the PE headers.
    const size_t pe = u32(0x3C), optional = pe + 24, sections = optional + u16(pe + 20);
    // The data directories start 96 bytes into a PE32 optional header (magic 0x10B) and 112 bytes
    // into a PE32+ one. Each entry takes 8 bytes, and entry 2 is the resource directory.
    const size_t directory = optional + (u16(optional) == 0x10B ? 96 : 112) + 2 * 8;
    const uint32_t rva = u32(directory);
    size_t resources = 0;
    for (size_t i = 0; i < u16(pe + 6); ++i) {
        const size_t h = sections + 40 * i;
        // Finds the section whose address range holds the resources and turns the address into a
        // file offset. With a section at address 0x5000 stored at 0x600, address 0x5010 would give
        // 0x610.
        if (u32(h + 12) <= rva && rva < u32(h + 12) + std::max(u32(h + 8), u32(h + 16)))
            resources = rva - u32(h + 12) + u32(h + 20);
    }
    ASSERT_NE(resources, 0u);
    // The root's first entry (type 16) points at its name directory.
    ASSERT_EQ(u32(resources + 16), 16u);
    const fs::path dir = fs::path(testing::TempDir()) / ("qv_pe_offsets_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The top bit of this field marks a subdirectory and the other 31 bits are an offset from the
    // start of the resources. The values cover a huge offset without the bit, huge offsets with
    // it, and one equal to the file's size, which lies past its end once the section start is
    // added.
    for (const uint32_t offset : {0x7FFFFFF0u, 0xFFFFFFF0u, 0x8FFFFFFFu, 0x80000000u | uint32_t(bytes.size())}) {
        std::string damaged = bytes;
        // Overwrites the offset half of the first entry, which sits 20 bytes in: a 16-byte
        // directory header, then 4 bytes of type. The low byte goes first, so 0x7FFFFFF0 is
        // written as F0 FF FF 7F.
        for (int k = 0; k < 4; ++k)
            damaged[resources + 20 + k] = char(offset >> (8 * k));
        const fs::path p = dir / "damaged.dll";
        std::ofstream(p, std::ios::binary) << damaged;
        const file::CFileVersionInfo v(p.wstring().c_str());
        EXPECT_EQ(v.FormatVersion(), L"0,0,0,0") << std::hex << offset;
        EXPECT_EQ(v.GetString(L"FileDescription"), L"") << std::hex << offset;
    }
    fs::remove_all(dir);
}
#endif

TEST(FileVersionInfo, ThisProgramAndSharedLibraries)
{
    // Without a path the object describes the running test program, so these values must match the
    // version data built into it.
    const file::CFileVersionInfo self;
    EXPECT_EQ(self.FormatVersion(), L"3,0,0,0");
    EXPECT_EQ(self.GetString(L"FileDescription"), L"Tests of file");
    EXPECT_FALSE(self.GetFilePath().empty());

    // A shared library's version comes from its real file name.
    const file::CFileVersionInfo xml(L"libxml2.so.2");
    EXPECT_EQ(xml.GetFixedInfo().signature, file::kFixedFileInfoSignature);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and accepts any 2.x version.
    EXPECT_EQ(xml.FormatVersion().rfind(L"2,", 0), 0u) << xml.FormatVersion();

    const file::CFileVersionInfo missing(L"no-such-module.so");
    EXPECT_EQ(missing.GetFilePath(), L"");
    EXPECT_EQ(missing.FormatVersion(), L"0,0,0,0");
}

TEST(FilePE, WalksImportTablesOfRealModules)
{
    if (!fs::exists(fs::path(kMingwDir) / "libstdc++-6.dll"))
        GTEST_SKIP() << "MinGW runtime not installed";
    const auto saved = fs::current_path();
    // The module is given by bare name, so the current folder is changed while the list is built.
    // It is put back before the first ASSERT, which could otherwise leave the test with the
    // process in the wrong folder.
    fs::current_path(kMingwDir);
    const file::CModuleDependancyList list(L"libstdc++-6.dll");
    fs::current_path(saved);
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0], L"libstdc++-6.dll");
    // Asked in capitals on purpose: the lookup must ignore case.
    EXPECT_TRUE(list.Contains(L"LIBGCC_S_DW2-1.DLL"));
    EXPECT_TRUE(list.Contains(L"kernel32.dll"));
    EXPECT_TRUE(list.Contains(L"msvcrt.dll"));
    // Each name once, although both runtime libraries import the system ones.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            EXPECT_NE(plat::text::ToLower(list[i]), plat::text::ToLower(list[j]));

    file::CFilePE pe;
    std::wstring error;
    ASSERT_TRUE(pe.Open(fs::path(kMingwDir).wstring() + L"/libgcc_s_dw2-1.dll", error)) << error;
    EXPECT_EQ(pe.GetKind(), file::CFileExe::PE);
    EXPECT_GT(pe.GetDataDirectorySize(1), 0);
    // Directory indexes run from 0 to 15, so 16 is out of range and gives -1, which differs from
    // the size 0 of an empty directory.
    EXPECT_EQ(pe.GetDataDirectorySize(16), -1);
    EXPECT_EQ(pe.RvaToPointer(0xFFFFFFF0u), nullptr);
}

TEST(FilePE, RefusesWhatIsNoPeFile)
{
    const fs::path dir = fs::path(testing::TempDir()) / "qv_pe";
    fs::create_directories(dir);
    struct Row { const char* name; std::string bytes; bool opensAsExe; int kind; const wchar_t* error; };
    std::string dos(64, '\0');
    // The field at 0x18 tells old and new headers apart: below 0x40 the file is plain DOS, and at
    // 0x40 the offset at 0x3C is followed.
    dos[0] = 'M'; dos[1] = 'Z'; dos[0x18] = 0x20;
    std::string badOffset(64, '\0');
    // Offset 0x7F is 127, beyond the end of this 64-byte file.
    badOffset[0] = 'M'; badOffset[1] = 'Z'; badOffset[0x18] = 0x40; badOffset[0x3C] = 0x7F;
    std::string truncatedPe(68, '\0');
    // The signature at 64 just fits into 68 bytes, but no header follows. That is enough for
    // CFileExe to call the file PE and too little for CFilePE to open it.
    truncatedPe[0] = 'M'; truncatedPe[1] = 'Z'; truncatedPe[0x18] = 0x40; truncatedPe[0x3C] = 64;
    truncatedPe[64] = 'P'; truncatedPe[65] = 'E';
    const Row rows[] = {
        {"short.exe", "MZ", false, 0, L"Invalid format"},
        {"elf.so", std::string("\x7f" "ELF", 4).append(60, '\0'), false, 0, L"Invalid format"},
        {"dos.exe", dos, true, file::CFileExe::Dos, L"Not a valid PE file"},
        {"offset.exe", badOffset, false, 0, L"Invalid format"},
        {"truncated.dll", truncatedPe, true, file::CFileExe::PE, L"Not a valid PE file"},
    };
    for (const auto& r : rows) {
        const fs::path p = dir / r.name;
        { std::ofstream(p, std::ios::binary) << r.bytes; }
        file::CFileExe exe;
        std::wstring error;
        EXPECT_EQ(exe.Open(p.wstring(), error), r.opensAsExe) << r.name;
        if (r.opensAsExe) {
            EXPECT_EQ(exe.GetKind(), r.kind) << r.name;
        }
        file::CFilePE pe;
        EXPECT_FALSE(pe.Open(p.wstring(), error)) << r.name;
        // The second Open has replaced the text from the first, so this is the message of CFilePE,
        // also for files that CFileExe accepts.
        EXPECT_EQ(error, r.error) << r.name;
    }
    fs::remove_all(dir);
}

TEST(VolumeInfo, TheRootIsReadyAndDescribed)
{
    const file::CVolumeInfo root(L"/");
    EXPECT_TRUE(root.IsReady());
    EXPECT_EQ(root.GetRoot(), L"/");
    EXPECT_EQ(root.GetDescription().rfind(L"/ [", 0), 0u) << root.GetDescription();
    EXPECT_NE(file::GetDriveTypeText(L"/"), L"");
}
