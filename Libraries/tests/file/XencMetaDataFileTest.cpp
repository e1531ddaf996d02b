#include <file/XencMetaDataFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct MetaFile {
    fs::path path;
    explicit MetaFile(const char* name) : path(fs::path(testing::TempDir()) / name) { fs::remove(path); }
    ~MetaFile() { fs::remove(path); }
    void Write(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::string Read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CXencMetaData Meta() const { return CXencMetaData(path.wstring()); }
};

} // namespace

TEST(XencMetaData, ReadsValuesAsTheStoresWroteThem)
{
    struct Row {
        const char* file;
        const wchar_t* tag;
        const wchar_t* defaultValue;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {"<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r\n", L"<VersionNumber> ", L"2", L"3"},
        {"<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r\n", L"<VersionNumber>", L"2", L"3"},
        {"<shared>1\r\n", L"Shared", L"-1", L"1"},                   // no closing tag: to the line end
        {"</shared><shared>1\r\n", L"Shared", L"-1", L""},           // closing tag before the opening one
        {"no block at all\r\n<readonly>1</readonly>", L"ReadOnly", L"-1", L"1"},
        {"<metadata>\r\n</metadata>\r\n", L"SencType", L"-1", L"-1"}, // absent: the default
        {"<x>1</x>", L" <> ", L"def", L"def"},                        // tag of brackets only
    };
    MetaFile f("qv_meta_read");
    for (const auto& r : rows) {
        f.Write(r.file);
        EXPECT_EQ(f.Meta().GetValue(r.tag, r.defaultValue), r.expected) << r.file;
    }
    EXPECT_EQ(MetaFile("qv_meta_missing").Meta().GetValue(L"VersionNumber", L"2"), L"2");
}

TEST(XencMetaData, IntegersAreStrictDecimal)
{
    struct Row { const char* value; int32_t expected; };
    const Row rows[] = {{"007", 7}, {"-3", -3}, {"0", 0}, {"000", 0}, {"0x1A", -9}, {"0x10", -9},
                        {"1.5", -9}, {"", -9}, {"12 ", -9}, {"99999999999", INT32_MAX}};
    MetaFile f("qv_meta_int");
    for (const auto& r : rows) {
        f.Write(std::string("<metadata>\r\n<readonly>") + r.value + "</readonly>\r\n</metadata>\r\n");
        EXPECT_EQ(f.Meta().GetInt(L"ReadOnly", -9), r.expected) << r.value;
    }
}

TEST(XencMetaData, WritesTheBlockExactly)
{
    MetaFile f("qv_meta_write");
    f.Meta().SetInt(L"VersionNumber", 2);
    EXPECT_EQ(f.Read(), "<metadata>\r\n<versionnumber>2</versionnumber>\r\n</metadata>\r\n");
    EXPECT_EQ(f.Meta().GetInt(L"versionnumber", 0), 2);

    struct Row { const char* before; const wchar_t* tag; const wchar_t* value; const char* after; };
    const Row rows[] = {
        // Lines without a block move inside the new block, in their order.
        {"one\r\ntwo\r\n", L"Shared", L"1", "<metadata>\r\none\r\ntwo\r\n<shared>1</shared>\r\n</metadata>\r\n"},
        // A tag on two lines: both replaced.
        {"<metadata>\r\n<a>1</a>\r\nx<a>2</a>y\r\n</metadata>\r\n", L"A", L"9",
         "<metadata>\r\n<a>9</a>\r\nx<a>9</a>y\r\n</metadata>\r\n"},
        // A shorter value: the file ends right after the block.
        {"<metadata>\r\n<versionnumber>123456</versionnumber>\r\n</metadata>\r\n", L"VersionNumber", L"3",
         "<metadata>\r\n<versionnumber>3</versionnumber>\r\n</metadata>\r\n"},
        // Lines around the block stay where they are.
        {"head\r\n<metadata>\r\n</metadata>\r\ntail\r\n", L"T", L"v",
         "head\r\n<metadata>\r\n<t>v</t>\r\n</metadata>\r\ntail\r\n"},
        // No closing tag: the rest of the old line is dropped.
        {"<metadata>\r\n<t>old rest\r\n</metadata>\r\n", L"T", L"new", "<metadata>\r\n<t>new</t>\r\n</metadata>\r\n"},
        // A value from outside cannot break its line or forge a tag.
        {"", L"CatalogDescription.P", L"a\r\nb<readonly>1</readonly>",
         "<metadata>\r\n<catalogdescription.p>a  breadonly>1/readonly></catalogdescription.p>\r\n</metadata>\r\n"},
    };
    for (const auto& r : rows) {
        f.Write(r.before);
        f.Meta().SetValue(r.tag, r.value);
        EXPECT_EQ(f.Read(), r.after) << r.before;
    }
    f.Write("<metadata>\r\n</metadata>\r\n");
    f.Meta().SetValue(L" <> ", L"x"); // empty tag writes nothing
    EXPECT_EQ(f.Read(), "<metadata>\r\n</metadata>\r\n");
    EXPECT_EQ(f.Meta().GetInt(L"ReadOnly", -1), -1);
}
