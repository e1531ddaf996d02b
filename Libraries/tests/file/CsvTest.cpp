/*
 * Splits CSV records into fields and walks a file record by record, dropping blank lines and
 * treating a line feed inside quotes as part of the field.
 */
#include <file/Csv.h>

#include <env/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Csv, FieldsOfOneRecord)
{
    // Quotes may open in the middle of a field and a doubled quote stands for one: x"y""z"w gives
    // xy"zw. A separator at the end adds an empty last field, and blanks around a field stay.
    const struct {
        const wchar_t* record;
        std::vector<std::wstring> fields;
    } rows[] = {
        {L"a,\"b,c\",d", {L"a", L"b,c", L"d"}},
        {L"a,,b,", {L"a", L"", L"b", L""}},
        {L"x\"y\"\"z\"w", {L"xy\"zw"}},
        {L" a , b ", {L" a ", L" b "}},
        {L",", {L"", L""}},
    };
    for (const auto& r : rows) {
        std::vector<std::wstring> fields;
        file::SplitCsvRecord(r.record, L',', fields);
        EXPECT_EQ(fields, r.fields) << std::wstring(r.record).size();
    }
}

TEST(Csv, RecordsOfAFile)
{
    const fs::path path = fs::path(testing::TempDir()) / "qv_csv.txt";
    // The carriage return inside the quoted field is dropped, giving "multi\nline", and the last
    // line yields no record because its quote is not closed.
    std::ofstream(path, std::ios::binary) << "\r\n\r\none,two\r\n\"multi\r\nline\",x\r\n\r\nlast;semi\r\n\"open";
    file::CCsvFile csv(path.wstring(), L',');
    std::vector<std::vector<std::wstring>> records;
    for (auto it = csv.begin(); it != csv.end(); ++it)
        records.push_back(*it);
    EXPECT_EQ(records, (std::vector<std::vector<std::wstring>>{
                           {L"one", L"two"}, {L"multi\nline", L"x"}, {L"last;semi"}}));

    // A last line without a line feed is still a record.
    std::ofstream(path, std::ios::binary) << "a,b\nc,\"d\"";
    file::CCsvFile unterminated(path.wstring(), L',');
    records.clear();
    for (auto it = unterminated.begin(); it != unterminated.end(); ++it)
        records.push_back(*it);
    EXPECT_EQ(records, (std::vector<std::vector<std::wstring>>{{L"a", L"b"}, {L"c", L"d"}}));

    std::ofstream(path, std::ios::binary) << "\n\n\r\n";
    file::CCsvFile empty(path.wstring(), L',');
    EXPECT_TRUE(empty.begin() == empty.end());
    fs::remove(path);
    // The file has just been removed, so the constructor itself must throw.
    try {
        file::CCsvFile missing(path.wstring(), L',');
        ADD_FAILURE();
    } catch (const env::CExceptionBase& e) {
        EXPECT_EQ(e.GetProblem(), L"File not opened correctly");
    }
}
