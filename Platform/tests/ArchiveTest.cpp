#include <plat/Archive.h>
#include <plat/File.h>
#include <plat/Text.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace plat::mfc;

namespace plat::mfc::test {

// A node that refers to another object (not owning it).
class CTestNode : public CObject {
  PLAT_DECLARE_SERIAL(CTestNode)
public:
  int32_t value = 0;
  CObject* child = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << value << child;
    else ar >> value >> child;
  }
};
PLAT_IMPLEMENT_SERIAL(CTestNode, CObject, 1)

class CTestLeaf : public CObject {
  PLAT_DECLARE_SERIAL(CTestLeaf)
public:
  uint16_t word = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << word;
    else ar >> word;
  }
};
PLAT_IMPLEMENT_SERIAL(CTestLeaf, CObject, 2)

// Accepts every stored schema and remembers the one it was loaded with.
class CTestVersioned : public CObject {
  PLAT_DECLARE_SERIAL(CTestVersioned)
public:
  uint32_t loadedSchema = 0;
  uint32_t secondAsk = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) {
      loadedSchema = ar.GetObjectSchema();
      secondAsk = ar.GetObjectSchema();
    }
  }
};
PLAT_IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

// Registered under an archived name that differs from the C++ name.
class CTestRenamed : public CTestLeaf {
  PLAT_DECLARE_SERIAL(CTestRenamed)
};
PLAT_IMPLEMENT_SERIAL_NAMED(CTestRenamed, CTestLeaf, 1, "CVector_Point")

// A node whose record holds its child; counts live instances so a failed
// load can be checked for objects nobody owns.
class CTestDeepNode : public CObject {
  PLAT_DECLARE_SERIAL(CTestDeepNode)
public:
  static inline int live = 0;
  int32_t value = 0;
  CObject* child = nullptr;
  CTestDeepNode() { ++live; }
  ~CTestDeepNode() override { --live; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << value << child;
    else ar >> value >> child;
  }
};
PLAT_IMPLEMENT_SERIAL(CTestDeepNode, CObject, 1)

} // namespace plat::mfc::test

using namespace plat::mfc::test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Deletes what a loading archive created, whatever happened during the load.
struct CLoadedObjects {
  std::vector<std::unique_ptr<CObject>> owned;
  void Adopt(const CArchive& ar) {
    for (CObject* o : ar.LoadedObjects()) owned.emplace_back(o);
  }
};

template <class F>
Bytes Store(F&& write) {
  CMemoryArchiveStream stream;
  CArchive ar(stream, CArchive::store, 64);
  write(ar);
  ar.Close();
  return stream.Bytes();
}

int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  int cause = -1;
  try {
    read(ar);
  } catch (const CArchiveException& e) {
    cause = e.m_cause;
  }
  objects.Adopt(ar);
  return cause;
}

// The stream of the main round trip, written out by hand from the layout:
// two texts in the UTF-16 form, then an object graph in which one leaf is
// shared by two nodes and written once.
const Bytes kGolden = Concat({
    // L"Hi": marker FF, FFFE; length 2; UTF-16LE.
    {0xFF, 0xFE, 0xFF, 0x02, 'H', 0, 'i', 0},
    // L"Größe ⚓": 7 code units, non-ASCII ones little-endian.
    {0xFF, 0xFE, 0xFF, 0x07, 'G', 0, 'r', 0, 0xF6, 0x00, 0xDF, 0x00, 'e', 0, ' ', 0, 0x93, 0x26},
    // Node A: new class (FFFF, schema 1, name length 9, name) = index 1; object = index 2.
    {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Ascii("CTestNode"),
    {0x07, 0x00, 0x00, 0x00},                       // A.value
    // A.child = leaf L: new class, schema 2 = index 3; object = index 4.
    {0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Ascii("CTestLeaf"),
    {0xEF, 0xBE},                                   // L.word
    // Node B: class back-reference 0x8000 | 1; object = index 5.
    {0x01, 0x80},
    {0x08, 0x00, 0x00, 0x00},                       // B.value
    {0x04, 0x00},                                   // B.child = L again: object index 4
    {0x04, 0x00},                                   // L written on its own: index 4
    {0x00, 0x00},                                   // null
});

} // namespace

TEST(Archive, GoldenBytesAndRoundTripOfTextsAndSharedObjects) {
  CTestLeaf leaf;
  leaf.word = 0xBEEF;
  CTestNode a, b;
  a.value = 7, a.child = &leaf;
  b.value = 8, b.child = &leaf;
  const Bytes bytes = Store([&](CArchive& ar) {
    ar << std::wstring(L"Hi") << std::wstring(L"Gr\u00f6\u00dfe \u2693");
    ar << &a << &b << &leaf;
    ar.WriteObject(nullptr);
  });
  EXPECT_EQ(bytes, kGolden);

  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  std::wstring s1, s2;
  CTestNode *ra = nullptr, *rb = nullptr;
  CTestLeaf* rl = nullptr;
  CObject* rnull = &leaf;
  ar >> s1 >> s2 >> ra >> rb >> rl >> rnull;
  objects.Adopt(ar);
  EXPECT_EQ(s1, L"Hi");
  EXPECT_EQ(s2, L"Gr\u00f6\u00dfe \u2693");
  ASSERT_TRUE(ra && rb && rl);
  EXPECT_EQ(ra->value, 7);
  EXPECT_EQ(rb->value, 8);
  EXPECT_EQ(rl->word, 0xBEEF);
  EXPECT_EQ(ra->child, rl);  // the shared leaf is one object after loading
  EXPECT_EQ(rb->child, rl);
  EXPECT_EQ(rnull, nullptr);
  EXPECT_EQ(objects.owned.size(), 3u);
  EXPECT_EQ(stream.Position(), bytes.size());
}

TEST(Archive, ScalarsAreLittleEndianAtTheirWidths) {
  const Bytes bytes = Store([](CArchive& ar) {
    ar << uint8_t{0x12} << int16_t{-2} << uint32_t{0x01020304} << int32_t{-1} << uint64_t{0x0102030405060708ULL}
       << true << false << 1.0 << 1.5f;
  });
  const Bytes expected = {0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                          0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,
                          0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // 1.0
                          0, 0, 0xC0, 0x3F};             // 1.5f
  EXPECT_EQ(bytes, expected);
  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  uint8_t u8;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  bool t, f;
  double d;
  float fl;
  ar >> u8 >> i16 >> u32 >> i32 >> u64 >> t >> f >> d >> fl;
  EXPECT_EQ(u8, 0x12);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i32, -1);
  EXPECT_EQ(u64, 0x0102030405060708ULL);
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(fl, 1.5f);
  // Any non-zero byte reads as true.
  CMemoryArchiveStream seven(Bytes{7});
  CArchive ar7(seven, CArchive::load);
  bool b = false;
  ar7 >> b;
  EXPECT_TRUE(b);
}

TEST(Archive, CountsUseTheirEscapes) {
  struct Row { uint64_t count; Bytes bytes; };
  const Row rows[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {0x100000000ULL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(r.count); }), r.bytes) << r.count;
    CMemoryArchiveStream stream(r.bytes);
    CArchive ar(stream, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), r.count);
  }
}

TEST(Archive, TextLengthPrefixesInBothForms) {
  struct Row { size_t length; bool wide; Bytes prefix; };
  const Row rows[] = {
      {0, true, {0xFF, 0xFE, 0xFF, 0x00}},
      {254, true, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFD, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {0xFFFE, true, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0, false, {0x00}},
      {254, false, {0xFE}},
      {255, false, {0xFF, 0xFF, 0x00}},
      {0xFFFE, false, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const auto& r : rows) {
    const std::wstring wide(r.length, L'x');
    const std::string narrow(r.length, 'x');
    const Bytes bytes = Store([&](CArchive& ar) {
      if (r.wide) ar << wide;
      else ar << narrow;
    });
    ASSERT_GE(bytes.size(), r.prefix.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r.prefix.size())), r.prefix)
        << r.length << (r.wide ? " wide" : " narrow");
    EXPECT_EQ(bytes.size(), r.prefix.size() + r.length * (r.wide ? 2 : 1));
    // Either form reads back as wide text and as narrow text.
    CMemoryArchiveStream s1(bytes), s2(bytes);
    CArchive a1(s1, CArchive::load), a2(s2, CArchive::load);
    std::wstring w;
    std::string n;
    a1 >> w;
    a2 >> n;
    EXPECT_EQ(w, wide);
    EXPECT_EQ(n, narrow);
  }
}

TEST(Archive, TextConversionBetweenForms) {
  // A narrow text is Windows-1252: 0xE9 is e-acute, 0x80 the euro sign.
  CMemoryArchiveStream narrow(Bytes{0x03, 'c', 0xE9, 0x80});
  CArchive a1(narrow, CArchive::load);
  EXPECT_EQ(a1.ReadStringW(), L"c\u00e9\u20ac");
  // A wide text read as narrow converts to the same code page.
  const Bytes wide = Store([](CArchive& ar) { ar << std::wstring(L"c\u00e9\u20ac"); });
  CMemoryArchiveStream ws(wide);
  CArchive a2(ws, CArchive::load);
  EXPECT_EQ(a2.ReadStringA(), std::string("c\xE9\x80"));
  // Characters beyond the basic plane are surrogate pairs, counted as two units.
  const Bytes astral = Store([](CArchive& ar) { ar << std::wstring(L"\U0001F6A2"); });
  EXPECT_EQ(astral, (Bytes{0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0xA2, 0xDE}));
}

TEST(Archive, LargeIndicesUseTheBigTag) {
  // More than 0x7FFF classes and objects: later indices need the 32-bit form.
  constexpr size_t kCount = 0x8000;
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  for (size_t i = 0; i < kCount; ++i) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->word = static_cast<uint16_t>(i);
  }
  CTestNode late;  // its class is first written at an index above 0x7FFF
  Bytes tail;
  const Bytes bytes = Store([&](CArchive& ar) {
    for (const auto& l : leaves) ar << l.get();
    ar << &late << leaves.back().get() << leaves.front().get() << &late;
    // A second node: its class is a back-reference to a big class index.
    CTestNode other;
    ar << &other;
  });
  // Indices: 1 = leaf class, 2..0x8001 = leaves, 0x8002 = node class, 0x8003 = late.
  // Last leaf (0x8001): 7FFF then 32 bits; first leaf (2): plain word.
  // late.child is null; then late again (0x8003); then the node class (0x8002) as a big class tag.
  const Bytes expectedTail = Concat({
      {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00},              // last leaf
      {0x02, 0x00},                                      // first leaf
      {0xFF, 0x7F, 0x03, 0x80, 0x00, 0x00},              // late
      {0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80},              // class CTestNode, big class tag
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},              // other.value, other.child
  });
  ASSERT_GT(bytes.size(), expectedTail.size());
  EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), bytes.end()), expectedTail);

  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  std::vector<CTestLeaf*> loaded(kCount);
  for (auto& l : loaded) ar >> l;
  CTestNode *rlate = nullptr, *rlate2 = nullptr, *rother = nullptr;
  CTestLeaf *rlast = nullptr, *rfirst = nullptr;
  ar >> rlate >> rlast >> rfirst >> rlate2 >> rother;
  objects.Adopt(ar);
  EXPECT_EQ(loaded[kCount - 1]->word, kCount - 1);
  EXPECT_EQ(rlast, loaded.back());
  EXPECT_EQ(rfirst, loaded.front());
  EXPECT_EQ(rlate, rlate2);
  ASSERT_NE(rother, nullptr);
  EXPECT_NE(rother, rlate);
}

TEST(Archive, RoomReservedAndBufferSizeLeaveTheBytesAlone) {
  // Shared leaves and nodes, written with a small and a large buffer, with
  // and without room reserved up front or half-way: one stream.
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  std::vector<std::unique_ptr<CTestNode>> nodes;
  for (int i = 0; i < 3000; ++i) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->word = static_cast<uint16_t>(i * 7);
    nodes.push_back(std::make_unique<CTestNode>());
    nodes.back()->value = i;
    nodes.back()->child = leaves[static_cast<size_t>(i / 3)].get();
  }
  const auto write = [&](size_t buffer, size_t reserveFirst, size_t reserveHalfWay) {
    CMemoryArchiveStream stream;
    CArchive ar(stream, CArchive::store, buffer);
    ar.ReserveObjects(reserveFirst);
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (i == nodes.size() / 2) ar.ReserveObjects(reserveHalfWay);
      ar << nodes[i].get() << static_cast<uint8_t>(i) << 1.5 * static_cast<double>(i);
      ar.WriteString(L"x");
    }
    ar << leaves.front().get() << nodes.back().get();
    ar.Close();
    return stream.Bytes();
  };
  const Bytes plain = write(64, 0, 0);
  EXPECT_EQ(write(1 << 16, 0, 0), plain);
  EXPECT_EQ(write(64, 6000, 0), plain);
  EXPECT_EQ(write(100, 10, 100000), plain);

  // A closed archive takes no more bytes, however few.
  CMemoryArchiveStream stream;
  CArchive ar(stream, CArchive::store);
  ar << uint32_t{1};
  ar.Close();
  try {
    ar << uint8_t{2};
    FAIL() << "writing to a closed archive";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::genericException);
  }
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 0, 0, 0}));
}

TEST(Archive, MalformedObjectStreamsFailWithTheirCause) {
  const Bytes leafClass = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Ascii("CTestLeaf")});
  struct Row { const char* what; Bytes bytes; int cause; };
  const Row rows[] = {
      {"unknown class", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Ascii("CNoSuch"), {0, 0}}),
       CArchiveException::badClass},
      {"schema differs from the registered one", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Ascii("CTestLeaf"), {0, 0}}),
       CArchiveException::badSchema},
      {"class name too long", Concat({{0xFF, 0xFF, 0x01, 0x00, 0xC8, 0x00}, Bytes(200, 'A')}),
       CArchiveException::badClass},
      {"class back-reference never defined", {0x05, 0x80}, CArchiveException::badIndex},
      {"class back-reference to index 0", {0x00, 0x80}, CArchiveException::badIndex},
      {"object back-reference never defined", {0x09, 0x00}, CArchiveException::badIndex},
      {"object reference pointing at a class", Concat({leafClass, {0x01, 0x00}, {0x01, 0x00}}),
       CArchiveException::badIndex},
      {"class reference pointing at an object", Concat({leafClass, {0x01, 0x00}, {0x02, 0x80}}),
       CArchiveException::badIndex},
      {"big object tag cut short", {0xFF, 0x7F, 0x01}, CArchiveException::endOfFile},
      {"abstract class", Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}, Ascii("CObject")}), CArchiveException::badClass},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(LoadCause(r.bytes,
                        [](CArchive& ar) {
                          ar.ReadObject();
                          ar.ReadObject();
                        }),
              r.cause)
        << r.what;
  }
  // A leaf where a node is required.
  EXPECT_EQ(LoadCause(Concat({leafClass, {0x01, 0x00}}),
                      [](CArchive& ar) {
                        CTestNode* n = nullptr;
                        ar >> n;
                      }),
            CArchiveException::badClass);
  // An object tag where a class is read.
  EXPECT_EQ(LoadCause({0x03, 0x00}, [](CArchive& ar) { ar.ReadClass(); }), CArchiveException::badIndex);
}

// A chain of `levels` CTestDeepNode records, each holding the next, the
// last holding the null reference. Built by hand: storing such a chain
// would recurse as deep as loading it.
Bytes ArchiveTestDeepChain(size_t levels) {
  Bytes out = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00}, Ascii("CTestDeepNode")});
  out.reserve(out.size() + levels * 6 + 2);
  for (size_t i = 0; i < levels; ++i) {
    if (i > 0) out.insert(out.end(), {0x01, 0x80});  // back-reference to class index 1
    const auto v = static_cast<uint32_t>(i);
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  out.insert(out.end(), {0x00, 0x00});
  return out;
}

TEST(Archive, ObjectNestingIsBounded) {
  ASSERT_EQ(CTestDeepNode::live, 0);
  // Up to the limit the chain reads whole, with its values in order.
  for (size_t levels : {size_t{3}, size_t{CArchive::kMaxObjectNesting}}) {
    CMemoryArchiveStream stream(ArchiveTestDeepChain(levels));
    CArchive ar(stream, CArchive::load);
    CLoadedObjects objects;
    CObject* root = ar.ReadObject();
    objects.Adopt(ar);
    size_t count = 0;
    for (CObject* o = root; o; o = static_cast<CTestDeepNode*>(o)->child, ++count) {
      ASSERT_TRUE(o->IsKindOf(PLAT_RUNTIME_CLASS(CTestDeepNode)));
      EXPECT_EQ(static_cast<CTestDeepNode*>(o)->value, static_cast<int32_t>(count));
    }
    EXPECT_EQ(count, levels);
  }
  EXPECT_EQ(CTestDeepNode::live, 0);
  // One past the limit, and far past it (deep enough to exhaust the stack if
  // followed), fail as malformed; every object made so far is handed back.
  for (size_t levels : {size_t{CArchive::kMaxObjectNesting} + 1, size_t{1000000}}) {
    EXPECT_EQ(LoadCause(ArchiveTestDeepChain(levels), [](CArchive& ar) { ar.ReadObject(); }),
              CArchiveException::badIndex)
        << levels;
    EXPECT_EQ(CTestDeepNode::live, 0) << levels;
  }
}

TEST(Archive, EveryTruncationOfTheGoldenStreamIsEndOfFile) {
  for (size_t cut = 0; cut < kGolden.size(); ++cut) {
    const Bytes part(kGolden.begin(), kGolden.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(LoadCause(part,
                        [](CArchive& ar) {
                          std::wstring s;
                          ar >> s >> s;
                          for (int i = 0; i < 4; ++i) ar.ReadObject();
                        }),
              CArchiveException::endOfFile)
        << "cut at " << cut;
  }
}

TEST(Archive, HugeTextLengthFailsWithoutAllocatingIt) {
  // Claims 0xFFFFFFFE UTF-16 units but holds four bytes.
  const Bytes bytes = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0, 'b', 0};
  EXPECT_EQ(LoadCause(bytes, [](CArchive& ar) { ar.ReadStringW(); }), CArchiveException::endOfFile);
  const Bytes count64 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(LoadCause(count64, [](CArchive& ar) { ar.ReadStringA(); }), CArchiveException::endOfFile);
}

TEST(Archive, DirectionAndSchemaRules) {
  CMemoryArchiveStream stream(Bytes{1, 2, 3});
  {
    CArchive ar(stream, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_FALSE(ar.IsStoring());
    try {
      ar << uint8_t{1};
      FAIL() << "writing to a loading archive";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    EXPECT_EQ(ar.GetObjectSchema(), 0xFFFFFFFFu);
  }
  CMemoryArchiveStream out;
  CArchive ar(out, CArchive::store);
  uint8_t b;
  try {
    ar >> b;
    FAIL() << "reading from a storing archive";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
  // A class without a schema cannot be written.
  class CPlain : public CObject {};
  CPlain plain;
  try {
    ar << &plain;
    FAIL() << "writing a non-serialisable object";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badClass);
  }
}

TEST(Archive, VersionableClassAcceptsOlderSchemaAndReportsIt) {
  // Stored with schema 2 by an older program; the class is now at 3.
  const Bytes bytes = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x0E, 0x00}, Ascii("CTestVersioned")});
  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  CTestVersioned* v = nullptr;
  ar >> v;
  objects.Adopt(ar);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->loadedSchema, 2u);
  EXPECT_EQ(v->secondAsk, 0xFFFFFFFFu);
  // Written, the schema word holds the class schema without the flag.
  CTestVersioned now;
  const Bytes stored = Store([&](CArchive& a) { a << &now; });
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0xFF, 0xFF, 0x03, 0x00}));
}

TEST(Archive, RegistryAndNamedClasses) {
  EXPECT_EQ(CRuntimeClass::FromName("CTestNode"), PLAT_RUNTIME_CLASS(CTestNode));
  EXPECT_EQ(CRuntimeClass::FromName("CVector_Point"), PLAT_RUNTIME_CLASS(CTestRenamed));
  EXPECT_EQ(CRuntimeClass::FromName("CTestRenamed"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CObject"), nullptr);
  CTestRenamed r;
  r.word = 5;
  EXPECT_TRUE(r.IsKindOf(PLAT_RUNTIME_CLASS(CTestLeaf)));
  EXPECT_FALSE(r.IsKindOf(PLAT_RUNTIME_CLASS(CTestNode)));
  const Bytes bytes = Store([&](CArchive& ar) { ar << &r; });
  EXPECT_EQ(bytes, Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00}, Ascii("CVector_Point"), {0x05, 0x00}}));
  // Read as its base class: accepted, and the object is the derived one.
  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  CTestLeaf* leaf = nullptr;
  ar >> leaf;
  objects.Adopt(ar);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetRuntimeClass(), PLAT_RUNTIME_CLASS(CTestRenamed));
  EXPECT_EQ(leaf->word, 5);
}

TEST(Archive, MapObjectReservesAnIndex) {
  // An owner serialised directly (not through WriteObject) maps itself so
  // that objects inside it can refer back to it.
  CTestNode owner, inner;
  inner.child = &owner;
  const Bytes bytes = Store([&](CArchive& ar) {
    ar.MapObject(&owner);
    ar << &inner;
  });
  // owner = 1, node class = 2, inner = 3; inner.child refers to index 1.
  EXPECT_EQ(bytes, Concat({{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Ascii("CTestNode"), {0, 0, 0, 0}, {0x01, 0x00}}));
  CMemoryArchiveStream stream(bytes);
  CArchive ar(stream, CArchive::load);
  CLoadedObjects objects;
  CTestNode loadedOwner;
  ar.MapObject(&loadedOwner);
  CTestNode* loadedInner = nullptr;
  ar >> loadedInner;
  objects.Adopt(ar);
  ASSERT_NE(loadedInner, nullptr);
  EXPECT_EQ(loadedInner->child, &loadedOwner);
}

TEST(Archive, CloseLeavesTheStreamAfterTheArchivesData) {
  CMemoryArchiveStream stream(Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  {
    CArchive ar(stream, CArchive::load);
    uint16_t w;
    ar >> w;
    ar.Close();
  }
  EXPECT_EQ(stream.Position(), 2u);
}

TEST(Archive, FileStreamsRoundTripAndReportTheirName) {
  const auto path = std::filesystem::temp_directory_path() / ("plat-archive-" + std::to_string(::getpid()));
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    CFileDescriptorArchiveStream s(fd, L"cell.current", true);
    CArchive ar(s, CArchive::store, 64);
    for (int i = 0; i < 100; ++i) ar << std::wstring(L"entry ") << int32_t{i};
    ar.Close();
  }
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    CStdioArchiveStream s(f, L"cell.current");
    CArchive ar(s, CArchive::load, 64);
    for (int i = 0; i < 100; ++i) {
      std::wstring text;
      int32_t n;
      ar >> text >> n;
      ASSERT_EQ(text, L"entry ");
      ASSERT_EQ(n, i);
    }
    try {
      int32_t more;
      ar >> more;
      FAIL() << "read past the end";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
      EXPECT_EQ(e.m_strFileName, L"cell.current");
      std::wstring message;
      EXPECT_TRUE(e.GetErrorMessage(message));
      EXPECT_NE(message.find(L"cell.current"), std::wstring::npos);
    }
    std::fclose(f);
  }
  std::filesystem::remove(path);
  // A write failure is a file exception with the errno.
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd >= 0) {
    CFileDescriptorArchiveStream s(fd, L"full", true);
    CArchive ar(s, CArchive::store);
    ar << uint32_t{1};
    try {
      ar.Close();
      FAIL() << "writing to a full device";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::diskFull);
      EXPECT_EQ(e.m_lOsError, ENOSPC);
    }
  }
}

TEST(Archive, OverFilesOfTheFileLayer) {
  const auto path = (std::filesystem::temp_directory_path() / ("plat-archive-file-" + std::to_string(::getpid()))).string();
  {
    plat::fs::CFile file(path, plat::fs::Access::Write, plat::fs::Share::DenyAll, plat::fs::Disposition::CreateAlways);
    file.Write("HDR!", 4);  // bytes before the archive, as the cell files have
    CFileArchiveStream stream(file);
    CArchive ar(stream, CArchive::store);
    CTestLeaf leaf;
    leaf.word = 0x1234;
    ar << std::wstring(L"Chart \u00e9") << &leaf;
    ar.Close();
  }
  {
    plat::fs::CFile file(path, plat::fs::Access::Read, plat::fs::Share::DenyWrite);
    char header[4];
    ASSERT_EQ(file.Read(header, 4), 4u);
    CFileArchiveStream stream(file);
    EXPECT_EQ(stream.GetFilePath(), plat::text::FromUtf8(path));
    CArchive ar(stream, CArchive::load);
    CLoadedObjects objects;
    std::wstring text;
    CTestLeaf* leaf = nullptr;
    ar >> text >> leaf;
    objects.Adopt(ar);
    EXPECT_EQ(text, L"Chart \u00e9");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->word, 0x1234);
    // A second writer is refused by the file layer; as an archive stream
    // user sees it, a file exception with the sharing cause.
    try {
      plat::fs::CFile second(path, plat::fs::Access::Write, plat::fs::Share::DenyNone);
      CFileArchiveStream s2(second);
      FAIL() << "opened for writing while writing is denied";
    } catch (const plat::fs::CFileError& e) {
      EXPECT_TRUE(e.IsSharingViolation());
    }
  }
  {
    // Writing through a read-only file: the file layer's error arrives as a file exception.
    plat::fs::CFile file(path, plat::fs::Access::Read, plat::fs::Share::DenyNone);
    CFileArchiveStream stream(file);
    CArchive ar(stream, CArchive::store);
    ar << uint32_t{1};
    try {
      ar.Close();
      FAIL() << "wrote through a file opened for reading";
    } catch (const CFileException& e) {
      EXPECT_NE(e.m_cause, CFileException::none);
      EXPECT_EQ(e.m_strFileName, plat::text::FromUtf8(path));
    }
  }
  std::filesystem::remove(path);
}

TEST(MfcException, MessagesNameTheFile) {
  struct Row { int cause; const wchar_t* file; const wchar_t* message; };
  const Row rows[] = {
      {CFileException::fileNotFound, L"a.txt", L"a.txt was not found."},
      {CFileException::accessDenied, L"", L"Access to an unnamed file was denied."},
      {CFileException::endOfFile, L"b", L"An attempt was made to access b past its end."},
  };
  for (const auto& r : rows) {
    std::wstring text;
    EXPECT_TRUE(CFileException(r.cause, 0, r.file).GetErrorMessage(text));
    EXPECT_EQ(text, r.message);
  }
  EXPECT_EQ(CFileException::ErrnoToCause(ENOENT), CFileException::fileNotFound);
  EXPECT_EQ(CFileException::ErrnoToCause(EACCES), CFileException::accessDenied);
  EXPECT_EQ(CFileException::ErrnoToCause(ENOSPC), CFileException::diskFull);
  EXPECT_EQ(CFileException::ErrnoToCause(EXDEV), CFileException::genericException);

  // The buffer form cuts and terminates; a null buffer gives false.
  const CArchiveException e(CArchiveException::badSchema, L"x.cell");
  wchar_t buffer[8];
  unsigned help = 99;
  EXPECT_TRUE(e.GetErrorMessage(buffer, 8, &help));
  EXPECT_EQ(std::wstring(buffer), L"x.cell ");
  EXPECT_EQ(help, 0u);
  EXPECT_FALSE(e.GetErrorMessage(nullptr, 8));
  // The root has no message of its own.
  std::wstring text = L"stale";
  EXPECT_FALSE(CException().GetErrorMessage(text));
  EXPECT_TRUE(text.empty());
}
