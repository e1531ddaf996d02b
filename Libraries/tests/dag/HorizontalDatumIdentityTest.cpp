/*
 * Checks datum identities, which are index values into one process-wide description list, from
 * lookup through registration to their archive records. Store and StoreID turn a writer or an
 * identity into bytes, Load turns bytes back into an identity, and CodeRecord and Entry build the
 * input and the expected data by hand. The tests share the list and take nothing out of it, so
 * cases that add entries use codes of their own and compare sizes with one read shortly before.
 * The built-in rows are checked by fixed index, 0 to 241.
 */
#include <dag/HorizontalDatumIdentity.h>

#include <env/ContextScope.h>
#include <env/Exception.h>

#include <plat/Archive.h>
#include <plat/MfcException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using dag::CHorDatumID;
using dag::FindHorDatumIdentity;

std::vector<uint8_t> Store(const std::function<void(plat::mfc::CArchive&)>& write)
{
    plat::mfc::CMemoryArchiveStream stream;
    {
        // The archive lives in an inner scope and is closed there, because it buffers what is
        // written: the stream holds the whole record only once the archive has flushed.
        plat::mfc::CArchive ar(stream, plat::mfc::CArchive::store);
        write(ar);
        ar.Close();
    }
    return stream.Bytes();
}

// Serialize both reads and writes, depending on the archive's mode, so it needs an object it may
// modify; taking the identity by value lets callers pass a temporary.
std::vector<uint8_t> StoreID(CHorDatumID id)
{
    return Store([&](plat::mfc::CArchive& ar) { id.Serialize(ar); });
}

CHorDatumID Load(const std::vector<uint8_t>& bytes)
{
    plat::mfc::CMemoryArchiveStream stream(bytes);
    plat::mfc::CArchive ar(stream, plat::mfc::CArchive::load);
    // The start value lies far beyond the list, so a Serialize that left the identity untouched
    // could not pass for one that read index 0.
    CHorDatumID id(99999);
    id.Serialize(ar);
    return id;
}

// A record of the older or built-in form: schema, code, letter, zero.
std::vector<uint8_t> CodeRecord(uint8_t schema, const std::wstring& code, uint8_t letter)
{
    // The letter goes out as one byte, not as a wide character. CodeRecord(3, L"WGE", 0x20) gives
    // 13 bytes: the schema, three marker bytes, the length 3, six bytes of text, the letter and
    // the zero.
    return Store([&](plat::mfc::CArchive& ar) { ar << schema << code << letter << uint8_t{0}; });
}

CHorDatumID::CEntry Entry(const std::wstring& code, wchar_t letter, std::vector<std::wstring> names,
                          const std::wstring& longText = L"Long", const std::wstring& shortText = L"Short")
{
    CHorDatumID::CEntry entry;
    entry.code = code;
    entry.subAreaLetter = letter;
    entry.alternativeNames = std::move(names);
    entry.longDescription = longText;
    entry.shortDescription = shortText;
    // Region and variant are fixed here; the archive round trip expects exactly these two texts at
    // the end of a registered record.
    entry.region = L"Region";
    entry.variant = L"Variant";
    return entry;
}

TEST(HorizontalDatumIdentity, LookupsByCodeLetterAndAlternativeName)
{
    struct Case {
        std::wstring name;
        wchar_t letter;
        int32_t expected;
        const char* why;
    };
    // A three-letter name is tried as a code with the given letter, a four-letter one as code plus
    // letter, and only then are alternative names searched. So NAS with C and NASC both give 158,
    // while NAS with a blank is a different row, 155. Index 0 stands for "not found".
    const Case cases[] = {
        {L"NAS", L'C', 158, "code and letter"},
        {L"NASC", L' ', 158, "four-letter code"},
        {L"NAD27", L' ', 158, "alternative name"},
        {L"NAD27", L'X', 158, "the letter plays no part in the alias search"},
        {L"NAS", L' ', 155, "the datum without a sub-area"},
        {L"INH", L' ', 103, "a code shadows another row's alternative name"},
        {L"MIN", L' ', 137, "a code shadows another row's alternative name"},
        {L"OHA", L' ', 182, "a later code still shadows an earlier alias"},
        {L"SAN", L' ', 204, "a later code still shadows an earlier alias"},
        {L"ARC1950", L' ', 12, "first of two alternative names"},
        {L"ARF", L' ', 12, "second of two alternative names"},
        {L"WGS84", L' ', 236, "alternative name"},
        {L"WGE", L' ', 236, "code"},
        {L"UND", L' ', 1, "the undetermined datum"},
        {L"UNK", L' ', 0, "the unknown datum is not in the code map"},
        {L"wge", L' ', 0, "letter case matters"},
        {L"Nad27", L' ', 0, "letter case matters"},
        {L"NASZ", L' ', 0, "no such sub-area"},
        {L"", L' ', 0, "empty"},
        {L"ABI", L' ', 2, "first row"},
        {L"ZAN", L' ', 241, "last row"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindHorDatumIdentity(c.name, c.letter).GetIndex(), c.expected) << c.why;
    // Identities compare by their row: WGS 84 is row 236 and no other.
    EXPECT_EQ(CHorDatumID::WGS84(), CHorDatumID(236));
    EXPECT_EQ(FindHorDatumIdentity(L"WGE", L' '), CHorDatumID::WGS84());
    EXPECT_FALSE(CHorDatumID::WGS84() == CHorDatumID(235));
    EXPECT_FALSE(FindHorDatumIdentity(L"NAS", L'C') == CHorDatumID::WGS84());
}

TEST(HorizontalDatumIdentity, BuiltInRows)
{
    const CHorDatumID::CDescriptionList& list = CHorDatumID::DescriptionList();
    EXPECT_EQ(list.GetBuiltInCount(), 242);
    // The total is only bounded from below, because other tests in the same process may already
    // have appended entries; the built-in count is not affected by that.
    EXPECT_GE(list.GetSize(), 242u);

    struct Row {
        int32_t id;
        const wchar_t *code, *letter, *longText, *shortText, *region, *variant;
    };
    // The blanks after Hawaii belong to the stored text. The comparison is exact, so trimming the
    // descriptions would fail here.
    const Row rows[] = {
        {0, L"UNK", L" ", L"Unknown Horizontal Datum", L"Unknown", L"", L""},
        {1, L"UND", L" ", L"Undetermined Horizontal Datum", L"Undetermined", L"", L""},
        {12, L"ARF", L"M", L"ARC 1950, Africa", L"ARC1950", L"Central Africa", L"Mean"},
        {154, L"NAR", L"H", L"North American Datum 1983", L"NAD83", L"Hawaii ", L"Hawaii "},
        {158, L"NAS", L"C", L"North American Datum 1927", L"NAD27", L"North America (CONUS)", L"CONUS"},
        {198, L"QAT", L" ", L"Qatar National", L"Qatar", L"Qatar", L""},
        {236, L"WGE", L" ", L"World Geodetic System 1984", L"WGS84", L"Whole World", L""},
        {241, L"ZAN", L" ", L"Zanderij (Suriname)", L"Zanderij", L"Suriname", L""},
    };
    for (const Row& r : rows) {
        const CHorDatumID id(r.id);
        EXPECT_EQ(id.Code(), r.code) << r.id;
        EXPECT_EQ(id.SubAreaLetter(), r.letter[0]) << r.id;
        EXPECT_EQ(id.LongDescription(), r.longText) << r.id;
        EXPECT_EQ(id.ShortDescription(), r.shortText) << r.id;
        EXPECT_EQ(id.Region(), r.region) << r.id;
        EXPECT_EQ(id.Variant(), r.variant) << r.id;
    }
    const CHorDatumID::CEntry wge = list.GetEntry(CHorDatumID(236));
    EXPECT_EQ(wge.alternativeNames, (std::vector<std::wstring>{L"WGD", L"WGS84"}));
    EXPECT_TRUE(list.GetEntry(CHorDatumID(2)).alternativeNames.empty());
    // INH is a code of its own, so it does not remain with row 111 when the
    // names are resolved; the row still lists it.
    EXPECT_EQ(list.GetEntry(CHorDatumID(111)).alternativeNames, std::vector<std::wstring>{L"INH"});

    // Every built-in row: a three-letter code, a short text of at most eight
    // characters, and its own short text for Puerto Rico (not Qatar's).
    std::set<std::wstring> keys;
    // Rows 0 and 1 are the unknown and the undetermined entry, so the loop covers the datums
    // proper: 2 to 241, which makes the 240 keys expected below.
    for (int32_t i = 2; i < 242; ++i) {
        const CHorDatumID::CEntry e = list.GetEntry(CHorDatumID(i));
        EXPECT_EQ(e.code.size(), 3u) << i;
        EXPECT_FALSE(e.longDescription.empty()) << i;
        EXPECT_FALSE(e.shortDescription.empty()) << i;
        EXPECT_LE(e.shortDescription.size(), 8u) << i;
        // Code and letter together must be unique, since the code map is searched by both. A
        // duplicate pair would leave the set smaller than 240, and the lookup on the next line
        // would return the wrong row for one of the two.
        keys.insert(e.code + e.subAreaLetter);
        EXPECT_EQ(FindHorDatumIdentity(e.code, e.subAreaLetter).GetIndex(), i) << i;
    }
    EXPECT_EQ(keys.size(), 240u);
    const CHorDatumID pur = FindHorDatumIdentity(L"PUR", L' ');
    EXPECT_EQ(pur.GetIndex(), 197);
    EXPECT_EQ(pur.LongDescription(), L"Puerto Rico 1927, Puerto Rico");
    EXPECT_NE(pur.ShortDescription(), CHorDatumID(198).ShortDescription());
    EXPECT_NE(pur.ShortDescription(), L"QatarNat");

    // A position the list does not hold reads as the unknown entry.
    EXPECT_EQ(CHorDatumID(-3).Code(), L"UNK");
    EXPECT_EQ(CHorDatumID(1000000).LongDescription(), L"Unknown Horizontal Datum");
}

TEST(HorizontalDatumIdentity, AddAndRegisterEntries)
{
    CHorDatumID::CDescriptionList& list = CHorDatumID::DescriptionList();
    // Add reports a refusal by returning the unknown identity, RegisterEntry by returning false.
    // Refused here are codes of two and four letters, and a sub-area letter given with UNK or with
    // an empty code.
    EXPECT_TRUE(list.Add(Entry(L"AB", L' ', {})).IsUnknown());
    EXPECT_TRUE(list.Add(Entry(L"NASC", L' ', {})).IsUnknown());
    EXPECT_TRUE(list.Add(Entry(L"UNK", L'A', {})).IsUnknown());
    EXPECT_FALSE(CHorDatumID::RegisterEntry(Entry(L"", L'A', {})));

    // An empty code registers a fresh identity every time.
    const size_t before = list.GetSize();
    EXPECT_TRUE(CHorDatumID::RegisterEntry(Entry(L"", L' ', {})));
    EXPECT_TRUE(CHorDatumID::RegisterEntry(Entry(L"", L' ', {})));
    EXPECT_EQ(list.GetSize(), before + 2);
    // New entries are appended, so the old size is the index of the first one added. Its empty
    // code reads back as UNK.
    EXPECT_EQ(CHorDatumID(static_cast<int32_t>(before)).Code(), L"UNK");

    // A known code merges the names it brings; a name held already stays
    // with its first holder.
    EXPECT_TRUE(CHorDatumID::RegisterEntry(Entry(L"NAS", L'C', {L"NAD27", L"Nad 1927 (test)"})));
    EXPECT_EQ(FindHorDatumIdentity(L"Nad 1927 (test)").GetIndex(), 158);
    // WGS84 already leads to row 236, so the new entry loses that name and keeps only the second
    // one; the lookups below check both sides of this.
    const CHorDatumID added = list.Add(Entry(L"QQA", L'Z', {L"WGS84", L"QQA test name"}));
    EXPECT_GE(added.GetIndex(), 242);
    EXPECT_EQ(list.GetEntry(added).alternativeNames, std::vector<std::wstring>{L"QQA test name"});
    EXPECT_EQ(FindHorDatumIdentity(L"WGS84").GetIndex(), 236);
    EXPECT_EQ(FindHorDatumIdentity(L"QQA", L'Z'), added);
    EXPECT_EQ(FindHorDatumIdentity(L"QQAZ"), added);
    // Adding a known code and letter again returns the existing identity instead of appending a
    // second row.
    EXPECT_EQ(list.Add(Entry(L"QQA", L'Z', {})), added);
    EXPECT_EQ(added.Code(), L"QQA");
    EXPECT_EQ(added.SubAreaLetter(), L'Z');

    // Rows read their alternative names as a settings list.
    const CHorDatumID row = list.AddRow(L"QQBY", L"QQB first,\"QQB, second\"", nullptr, L"QQB", nullptr, L"");
    // The first comma separates two names, while the one inside the quotes is part of the second
    // name. The code text QQBY is split into QQB and the letter Y.
    EXPECT_EQ(list.GetEntry(row).alternativeNames, (std::vector<std::wstring>{L"QQB first", L"QQB, second"}));
    EXPECT_EQ(row.SubAreaLetter(), L'Y');
    // A null text pointer is stored as an empty text.
    EXPECT_EQ(row.LongDescription(), L"");
    EXPECT_EQ(list.GetEntry(list.AddRow(L"QQC", L"", L"L", L"S", L"R", L"V")).alternativeNames.size(), 0u);
}

TEST(HorizontalDatumIdentity, ArchiveFormsRoundTrip)
{
    // The first byte selects the form: 4 stands alone for the unknown identity, 3 is a built-in
    // code with its letter, 2 a registered entry with its names and texts, and 1 the older layout
    // of 3.
    EXPECT_EQ(StoreID(CHorDatumID()), std::vector<uint8_t>{4});
    EXPECT_EQ(StoreID(CHorDatumID(1)), CodeRecord(3, L"UND", 0x20));
    EXPECT_EQ(StoreID(CHorDatumID(158)), CodeRecord(3, L"NAS", 'C'));
    // Exact bytes of the built-in form: schema, UTF-16 text with its
    // marker and length, letter, zero.
    EXPECT_EQ(StoreID(CHorDatumID(236)), (std::vector<uint8_t>{3, 0xFF, 0xFE, 0xFF, 3, 'W', 0, 'G', 0, 'E', 0, 0x20, 0}));

    for (int32_t i = 0; i < 242; ++i)
        EXPECT_EQ(Load(StoreID(CHorDatumID(i))).GetIndex(), i) << i;

    // The older form reads as the built-in one, except that UNK is unknown.
    EXPECT_EQ(Load(CodeRecord(1, L"NAS", 'C')).GetIndex(), 158);
    EXPECT_EQ(Load(CodeRecord(1, L"UNK", ' ')).GetIndex(), 0);
    EXPECT_EQ(Load(CodeRecord(3, L"UNK", ' ')).GetIndex(), 0);
    // The code of a record goes through the ordinary lookup, so an alternative name in its place
    // is resolved too. A code that nobody holds gives the unknown identity and no exception.
    EXPECT_EQ(Load(CodeRecord(3, L"NAD27", ' ')).GetIndex(), 158);
    EXPECT_EQ(Load(CodeRecord(3, L"XYZ", ' ')).GetIndex(), 0);

    // A registered identity carries its whole entry.
    const CHorDatumID registered =
        CHorDatumID::DescriptionList().Add(Entry(L"QRA", L' ', {L"QRA one", L"QRA two"}, L"Q long", L"Q short"));
    const std::vector<uint8_t> bytes = StoreID(registered);
    const std::vector<uint8_t> expected = Store([](plat::mfc::CArchive& ar) {
        // The field order is fixed by the format: the name count comes before the names, and the
        // short description before the long one, the reverse of the order in which Entry takes
        // them.
        ar << uint8_t{2} << std::wstring(L"QRA") << uint8_t{0x20} << uint8_t{0} << uint32_t{2} << std::wstring(L"QRA one")
           << std::wstring(L"QRA two") << std::wstring(L"Q short") << std::wstring(L"Q long") << std::wstring(L"Region")
           << std::wstring(L"Variant");
    });
    EXPECT_EQ(bytes, expected);
    const size_t size = CHorDatumID::DescriptionList().GetSize();
    // Reading the record finds the entry already in the list, so the index is the same and the
    // size stays as it was.
    EXPECT_EQ(Load(bytes), registered);
    EXPECT_EQ(CHorDatumID::DescriptionList().GetSize(), size);
}

TEST(HorizontalDatumIdentity, RegisteredRecordsJoinKnownIdentities)
{
    // A schema-2 record of a built-in code gets the built-in identity, and
    // its names not yet known join it.
    const std::vector<uint8_t> record = Store([](plat::mfc::CArchive& ar) {
        // OSGB36 already leads to row 178 and stays there, so only the second name joins row 175.
        // The record's own texts, such as the short description S, do not replace those of the
        // built-in row.
        ar << uint8_t{2} << std::wstring(L"OGB") << uint8_t{0x20} << uint8_t{0} << uint32_t{2}
           << std::wstring(L"OSGB36") << std::wstring(L"Airy datum (test)") << std::wstring(L"S") << std::wstring(L"L")
           << std::wstring(L"R") << std::wstring(L"V");
    });
    EXPECT_EQ(Load(record).GetIndex(), 175);
    EXPECT_EQ(FindHorDatumIdentity(L"Airy datum (test)").GetIndex(), 175);
    EXPECT_EQ(FindHorDatumIdentity(L"OSGB36").GetIndex(), 178);
    EXPECT_EQ(CHorDatumID(175).ShortDescription(), L"OSGB36");
}

TEST(HorizontalDatumIdentity, ReadingRecordsAgainDoesNotGrowTheList)
{
    CHorDatumID::CDescriptionList& list = CHorDatumID::DescriptionList();
    // An entry registered without a code is archived under "UNK"; reading
    // it must not append a new identity each time.
    CHorDatumID::CEntry unnamed = Entry(L"UNK", L' ', {}, L"Chart datum of a survey (test)", L"Survey");
    const std::vector<uint8_t> record = Store([&](plat::mfc::CArchive& ar) {
        ar << uint8_t{2} << std::wstring(L"UNK") << uint8_t{0x20} << uint8_t{0} << uint32_t{0}
           << unnamed.shortDescription << unnamed.longDescription << unnamed.region << unnamed.variant;
    });
    const CHorDatumID first = Load(record);
    // In schema 2 the code UNK still means a registered entry, whereas schemas 1 and 3 read it as
    // the unknown identity. UNK is not in the code map, so it cannot serve as the key for finding
    // the entry again.
    EXPECT_FALSE(first.IsUnknown());
    EXPECT_EQ(first.LongDescription(), L"Chart datum of a survey (test)");
    // The size is taken after the first read, which may append the entry; the 50 reads that follow
    // must not.
    const size_t size = list.GetSize();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Load(record), first);
    EXPECT_EQ(list.GetSize(), size);
    // It reads back from its own archive form to the same identity.
    EXPECT_EQ(Load(StoreID(first)), first);

    // A new code is registered once.
    const std::vector<uint8_t> newCode = Store([](plat::mfc::CArchive& ar) {
        ar << uint8_t{2} << std::wstring(L"QSA") << uint8_t{'B'} << uint8_t{0} << uint32_t{0} << std::wstring(L"S")
           << std::wstring(L"L") << std::wstring(L"R") << std::wstring(L"V");
    });
    const size_t beforeNewCode = list.GetSize();
    const CHorDatumID qsa = Load(newCode);
    EXPECT_EQ(Load(newCode), qsa);
    // At most one entry is added, not exactly one: when the tests are repeated in one process, the
    // code is already in the list.
    EXPECT_LE(list.GetSize(), beforeNewCode + 1);
    EXPECT_EQ(FindHorDatumIdentity(L"QSAB"), qsa);
}

TEST(HorizontalDatumIdentity, TheLetterByteIsACharacterCode)
{
    // A letter above 127 must not turn negative on the way in.
    const CHorDatumID accented = CHorDatumID::DescriptionList().Add(Entry(L"QTA", L'\u00E9', {}));
    // The test must stop here if the entry was refused: records with an unresolved code would also
    // read as unknown, and the comparisons below would hold without proving anything.
    ASSERT_FALSE(accented.IsUnknown());
    const std::vector<uint8_t> bytes = StoreID(accented);
    // 0xE9 is 233, but as a signed char it is -23, which would become a different wide character
    // and miss the entry.
    EXPECT_EQ(Load(CodeRecord(3, L"QTA", 0xE9)), accented);
    EXPECT_EQ(Load(CodeRecord(1, L"QTA", 0xE9)), accented);
    EXPECT_EQ(Load(bytes), accented);
}

TEST(HorizontalDatumIdentity, BadRecordsFailWithTheSystemsErrors)
{
    // Valid schemas run from 1 to 4, so 0 and 5 are the nearest bad values and 255 is the largest
    // a byte can hold.
    for (const uint8_t schema : {uint8_t{0}, uint8_t{5}, uint8_t{255}}) {
        // Taking the trail also empties it, so what is found after the catch comes from this one
        // Load.
        env::TakeContextTrail(env::ThreadContextTrail());
        try {
            Load(std::vector<uint8_t>{schema});
            ADD_FAILURE() << "schema " << int(schema) << " accepted";
        } catch (const env::CExceptionUser& e) {
            EXPECT_EQ(e.GetProblem(), L"Bad schema");
            EXPECT_EQ(e.GetDetail(), std::to_wstring(schema));
            EXPECT_EQ(e.GetSourceFile(), L"HorizontalDatumIdentity.cpp");
            // File and line are part of the error that is reported, so this number and the trail's
            // line below must agree with what the serialisation code passes on.
            EXPECT_EQ(e.GetSourceLine(), 774);
        }
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Horizontal datum identity serialisation");
        EXPECT_EQ(trail[0].value, L"");
        EXPECT_EQ(trail[0].line, 686);
    }

    // Truncated records end the archive; a huge name count is not trusted.
    std::vector<uint8_t> huge = Store([](plat::mfc::CArchive& ar) {
        ar << uint8_t{2} << std::wstring(L"QUA") << uint8_t{0x20} << uint8_t{0} << uint32_t{0xFFFFFFFF}
           << std::wstring(L"one name");
    });
    std::vector<uint8_t> truncated = CodeRecord(3, L"NAS", 'C');
    truncated.pop_back();
    // The three inputs end at different places: before the schema byte, just before the closing
    // zero byte, and after the first of 4294967295 announced names.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, truncated, huge}) {
        env::TakeContextTrail(env::ThreadContextTrail());
        EXPECT_THROW(Load(bytes), plat::mfc::CArchiveException);
        const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
        ASSERT_EQ(trail.size(), 1u);
        EXPECT_EQ(trail[0].description, L"Horizontal datum identity serialisation");
    }
    // The failed record leaves nothing behind: an entry may join the list only after its record
    // has been read to the end.
    EXPECT_TRUE(FindHorDatumIdentity(L"QUA").IsUnknown());
}

} // namespace
