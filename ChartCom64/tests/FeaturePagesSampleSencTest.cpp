// The page processor over SENCs: the harbour cell US5HA24M installed by the
// importer's tool, picked with records made for FOIDs of GDAL's listings
// (Libraries/tests/s57/fixtures/US5HA24M_C_ASSO.txt and _LIGHTS.txt); its
// cells stay pinned while the pages are read, also when the cache is
// trimmed after the draw let go; collections are registered and toggled;
// a pick deletes the files of the one before and the processor takes its
// private folder with it. And "shellexecute:" on a made-up cell whose
// features name files: only a picture or PDF the record's own feature
// names, inside its cell's auxiliary folder, reaches a fake xdg-open.
#include "pages/FeaturePropertiesHtmlProcessor.h"
#include "pages/NodeArgument.h"
#include "pages/OpenFeatureFile.h"
#include "senc/Senc.h"

#include <qvx/Logger.h>
#include <s57/model/Cell.h>
#include <s57/model/Feature.h>

#include <plat/Text.h>

#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "SencIteratorTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace feature_pages_sample_test {

namespace fs = std::filesystem;
using s57::CFeaturePropertiesHtmlProcessor;
using s57::CHtmlPresentation;

// The same value goes into the records, the slot lookups and the made-up cell's directory entry.
// FindSlot takes it as part of the cell's identity, so they have to agree.
constexpr uint16_t kHarbour = 0x0105;

// FOIDs of the listings: a C_ASSO of two members, and a light.
s57::SFeatureInfo HarbourRecord(uint32_t fidn, int32_t drawn, std::vector<s57::SFeatureInfo> slaves = {})
{
  s57::SFeatureInfo info;
  // The listings print a FOID as one hexadecimal text: agency, FIDN, FIDS. 0226106BFDA91082 splits
  // into 0226, 106BFDA9 and 1082, which are 550, 275512745 and 4226 here. Only the FIDN differs
  // between the harbour records, so it is the only part passed in.
  info.identifier = {s57::SCellIdentifier(L"US5HA24M", kHarbour), s57::SFoid{550, fidn, 4226}};
  info.drawnPrimitive = drawn;
  info.slaves = std::move(slaves);
  return info;
}

// 0226106BFDA91082 associates 0226106BE3BB1082 and 0226106BFD091082.
std::vector<s57::SFeatureInfo> HarbourPick()
{
  // The association has members but drawnPrimitive 0. That combination gets it registered as a
  // collection; its members and the light carry 1 and are not. With the members counted, the pick
  // has four records, all in one cell.
  return {HarbourRecord(275512745, 0, {HarbourRecord(0x106BE3BB, 1), HarbourRecord(0x106BFD09, 1)}),
          HarbourRecord(275512654, 1)};
}

// Keeps each logged text in order, so a test can count refusals and compare the message. The
// logger is handed a plain pointer to it, so the tests remove the destination before this object
// leaves scope.
class CCollectLog : public qvx::CLogger::CDestination {
public:
  void Write(const std::wstring& text) override { texts.push_back(text); }
  std::vector<std::wstring> texts;
};

// The user's data folder moved into the test's own folder.
class CDataHome {
public:
  // The tests create this before the processor, so it is destroyed after it. The processor's
  // private folder lies below this one and is still reachable when the processor deletes it.
  explicit CDataHome(const fs::path& folder) : m_folder(folder), m_set("XDG_DATA_HOME", folder.string())
  {
    fs::create_directories(folder);
  }
  const fs::path& Folder() const { return m_folder; }

private:
  fs::path m_folder;
  pagestest::CEnvironment m_set;
};

std::unique_ptr<CFeaturePropertiesHtmlProcessor> MakeProcessor()
{
  // All ten arguments are null: picks, events and temporary files as used here get by without
  // them. A test that reaches further into the processor may need real ones.
  return std::make_unique<CFeaturePropertiesHtmlProcessor>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
}

// Each call replaces the pick before it: collections, temporary files and record handles of the
// earlier one are gone. References to nodes taken before a second call should not be used after
// it.
void Pick(CFeaturePropertiesHtmlProcessor& processor, const std::vector<s57::SFeatureInfo>& records,
          const std::shared_ptr<s57::CSenc>& senc)
{
  // The records decide which features are shown, not the point. The ShellOpen tests pass this same
  // position although their areas lie around 50.5, 0.5.
  processor.ShowFeaturesAtPoint(records, senc, 0, 0xFF000000u, 0, pvc::CDateTime::Now(), pvc::CGeoPoint(21.3, -157.9),
                                false, false);
}

// The import runs once for the suite and its folder is shared, while each test opens its own CSenc
// on it. Cache state and use counts therefore start fresh per test. Each test must leave the slot
// pinned once, because TearDown unpins it once.
class HarbourSenc : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    senc = new sencstatetest::CTestSenc("qv_feature_pages");
    const fs::path data = fs::path(QV_SHARED_DATA) / "s57" / "noaa_US5HA24M";
    EXPECT_TRUE(senc_iterator_test::SencToolSucceeds({"import", senc->Path().string(), data.string()}));
  }
  static void TearDownTestSuite()
  {
    delete senc;
    senc = nullptr;
  }

  void SetUp() override
  {
    opened = std::make_shared<s57::CSenc>();
    // Set before Open, so the state works with the test's memory figure from the start and
    // trimming does not depend on the machine's real load.
    opened->SetMemoryStatusSource(memory.Source());
    opened->Open(senc->Folder(), false);
    state = opened->GetState();
    slot = state->FindSlot(s57::SCellIdentifier(L"US5HA24M", kHarbour));
    ASSERT_NE(slot, nullptr);
    // The chart draw holds the cell while it draws.
    slot->Pin(*state, 0);
    // GetCell loads the cell. GetLoadedCell, which the tests use later, only reports what is
    // already loaded and gives null after a trim.
    ASSERT_NE(slot->GetCell(*state, 0), nullptr);
  }
  void TearDown() override
  {
    slot->Unpin(*state, 0);
    opened->Close();
  }
  // Trims until the idle list is empty, with the memory load high.
  void TrimAll()
  {
    // One TrimCache call need not empty the idle list, hence the loop. The limit of 20 rounds lets
    // a cell that is never released show up as a failed expectation instead of a hanging test. The
    // load goes back to 0 so that later loads are not made under pressure.
    memory.Set(95);
    for (int i = 0; i < 20 && state->GetIdleCount() > 0; ++i) state->TrimCache();
    memory.Set(0);
  }

  static sencstatetest::CTestSenc* senc;
  // Declared before the SENC that was given its source, so it is destroyed after it.
  sencstatetest::CMemoryLoad memory;
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<s57::CSencState> state;
  // Not owned here; it comes from the state, which the member above keeps alive.
  s57::CSencState::CCellSlot* slot = nullptr;
};

sencstatetest::CTestSenc* HarbourSenc::senc = nullptr;

TEST_F(HarbourSenc, PickedCellsStayLoadedWhileTheProcessorHoldsThePick)
{
  CDataHome home(senc->Root() / "data-home");
  auto processor = MakeProcessor();
  Pick(*processor, HarbourPick(), opened);
  // This refers into the processor, so it ends with processor.reset() below. The checks after that
  // go through the slot only.
  const CHtmlPresentation& presentation = processor->Presentation();
  const CHtmlPresentation::SFeatureNode& light = presentation.GetFeatures()[1];
  ASSERT_NE(presentation.FindRecordFeature(light), nullptr);
  EXPECT_EQ(presentation.FindRecordFeature(light)->ObjectCode(), 75u);
  // The four records of the pick share one cell and add a single pin between them: 1 from SetUp
  // plus 1 makes 2.
  EXPECT_EQ(slot->GetUseCount(0), 2) << "the draw's pin and the presentation's";

  // The draw lets go; the cache is trimmed before the page is built.
  slot->Unpin(*state, 0);
  TrimAll();
  // After the draw's unpin the count is 1, not 0, so the trim must pass the cell over.
  EXPECT_NE(slot->GetLoadedCell(0), nullptr);
  ASSERT_NE(presentation.FindRecordFeature(light), nullptr);
  EXPECT_EQ(presentation.FindRecordFeature(light)->Foid().fidn, 275512654u);

  // Once the processor is gone nothing holds the cell: the trim takes it.
  processor.reset();
  // Destroying the processor destroys its presentation, which gives back the last pin.
  EXPECT_EQ(slot->GetUseCount(0), 0);
  TrimAll();
  EXPECT_EQ(slot->GetLoadedCell(0), nullptr);
  slot->Pin(*state, 0);  // as TearDown expects
}

TEST_F(HarbourSenc, CollectionsAreRegisteredAndToggledByTheirRecords)
{
  CDataHome home(senc->Root() / "data-home");
  auto processor = MakeProcessor();
  Pick(*processor, HarbourPick(), opened);
  const CHtmlPresentation& presentation = processor->Presentation();
  const CHtmlPresentation::SFeatureNode& association = presentation.GetFeatures()[0];
  ASSERT_EQ(presentation.GetCollections().size(), 1u) << "the drawn light and members are no collection";
  EXPECT_EQ(presentation.GetCollections().begin()->first, association.identifier);
  // The flag tells whether the collection is unfolded; a fresh pick starts it at false.
  EXPECT_FALSE(presentation.GetCollections().begin()->second);

  // The argument names the record, and the events below find the collection through it. The second
  // part is empty because no file is involved.
  const std::wstring key = s57::NodeArgument(association, L"");
  EXPECT_EQ(processor->ProcessEvent(L"morefeatures:" + key), mfcx::SHA_UpdatePagesAndReloadCurrentPage);
  EXPECT_TRUE(presentation.GetCollections().at(association.identifier));
  // The light's record names no collection: nothing is added.
  EXPECT_EQ(processor->ProcessEvent(L"morefeatures:" + s57::NodeArgument(presentation.GetFeatures()[1], L"")),
            mfcx::SHA_UpdatePagesAndReloadCurrentPage);
  // The event answers with the same reload for a record that is no collection, so the size of the
  // map is what shows that nothing was added.
  EXPECT_EQ(presentation.GetCollections().size(), 1u);
  EXPECT_EQ(processor->ProcessEvent(L"fewerfeatures:" + key), mfcx::SHA_UpdatePagesAndReloadCurrentPage);
  EXPECT_FALSE(presentation.GetCollections().at(association.identifier));

  // A collection that was drawn itself is not registered; one nested in a
  // slave list is.
  std::vector<s57::SFeatureInfo> drawn = HarbourPick();
  // Only this value changes and the members stay, so having members alone does not make a record a
  // collection.
  drawn[0].drawnPrimitive = 3;
  Pick(*processor, drawn, opened);
  EXPECT_TRUE(presentation.GetCollections().empty());
  // The outer light is drawn and not counted; the one entry is the association inside its slave
  // list, so registration has to descend into the slaves.
  Pick(*processor, {HarbourRecord(275512654, 1, {HarbourPick()[0]})}, opened);
  EXPECT_EQ(presentation.GetCollections().size(), 1u);
}

TEST_F(HarbourSenc, APickDeletesTheFilesOfTheOneBeforeAndTheProcessorItsFolder)
{
  CDataHome home(senc->Root() / "data-home");
  auto processor = MakeProcessor();
  Pick(*processor, HarbourPick(), opened);
  CHtmlPresentation& presentation = processor->Presentation();
  // The folder's text ends in a separator, and parent_path() then removes just that: "/x/y/" gives
  // "/x/y", the folder itself.
  const fs::path folder = fs::path(plat::text::ToUtf8(presentation.GetTemporaryFolder().AsString())).parent_path();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.parent_path(), home.Folder() / "Quarvane" / "SencStateTest") << "the application's data folder";
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "private to the user";

  const std::wstring light = presentation.TemporaryFile(L"light:US5HA24M 1.2", L".bmp");
  // Space and dot in a key count as an underscore, and the extension may come with or without its
  // dot. Both calls thus yield one name, and two keys that differ only in such characters would
  // share a file.
  EXPECT_EQ(presentation.TemporaryFile(L"light:US5HA24M_1_2", L"bmp"), light) << "the same key";
  const std::wstring icon = presentation.TemporaryFile(L"hl_area", L".jpg");
  EXPECT_NE(icon, light);
  EXPECT_EQ(fs::path(plat::text::ToUtf8(light)).extension(), ".bmp");
  EXPECT_EQ(fs::path(plat::text::ToUtf8(light)).parent_path(), folder);
  std::ofstream(plat::text::ToUtf8(icon)) << "picture";
  // The test never wrote this file, so TemporaryFile itself creates it. The icon was filled above,
  // so the pick below has to delete an empty file and one with content.
  ASSERT_TRUE(fs::exists(plat::text::ToUtf8(light)));
  ASSERT_TRUE(fs::exists(plat::text::ToUtf8(icon)));

  Pick(*processor, HarbourPick(), opened);
  EXPECT_FALSE(fs::exists(plat::text::ToUtf8(light)));
  EXPECT_FALSE(fs::exists(plat::text::ToUtf8(icon)));
  EXPECT_TRUE(presentation.GetTemporaryFiles().empty());
  // The old key works again because the list was emptied along with the files. The new file also
  // means the folder is not empty when the processor has to remove it.
  EXPECT_NE(presentation.TemporaryFile(L"light:US5HA24M 1.2", L".bmp"), L"") << "a new file after the pick";

  processor.reset();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(HarbourSenc, TheTextFilesOfTheCellAreNeverShellOpened)
{
  CDataHome home(senc->Root() / "data-home");
  auto processor = MakeProcessor();
  CCollectLog log;
  // The number given here is the one RemoveDestination takes at the end of the test.
  processor->Logger().SetDestination(2, &log);
  // Features of the harbour cell naming US5HA24B.TXT: the text page shows
  // them, the desktop never opens them.
  const s57::CCell* cell = slot->GetLoadedCell(0);
  ASSERT_NE(cell, nullptr);
  const s57::CFeature* named = nullptr;
  for (const s57::CFeature* f : cell->GetDiscreteFeatures())
    if (!s57::FeatureFileName(*f, 158).empty()) {
      named = f;
      break;
    }
  ASSERT_NE(named, nullptr);
  // The helper fills in the agency and FIDS of the listed features, which this feature need not
  // share, so the whole FOID is then replaced by its own.
  s57::SFeatureInfo record = HarbourRecord(named->Foid().fidn, 1);
  record.identifier.foid = named->Foid();
  Pick(*processor, {record}, opened);
  const std::wstring file = s57::AuxiliaryFolderOfCell(*state, record.identifier.cell).AsString() +
                            s57::FeatureFileName(*named, 158);
  // The file must exist, or the refusal below would prove nothing about its kind.
  EXPECT_TRUE(fs::is_regular_file(plat::text::ToUtf8(file))) << plat::text::ToUtf8(file);
  EXPECT_EQ(s57::OpenableFeatureFile(processor->Presentation(), processor->Presentation().GetFeatures()[0], file), "");
  EXPECT_EQ(processor->ProcessEvent(L"shellexecute:" + s57::NodeArgument(processor->Presentation().GetFeatures()[0], file)),
            mfcx::SHA_DoNothing);
  // A successful open returns SHA_DoNothing too, so the return value cannot tell refusal from
  // success. The logged failure does.
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0], L"failed to open\n\n" + file);
  processor->Logger().RemoveDestination(2);
}

// A made-up harbour cell whose features name the files of its auxiliary
// folder, a fake xdg-open on PATH that records what it is asked to open.
class ShellOpen : public testing::Test {
protected:
  static constexpr uint16_t kLndmrk = 74;
  static constexpr uint16_t kPicrep = 120;
  // The two attributes treat a name without extension differently: 158 turns "NOTES" into
  // "NOTES.txt", while 120 leaves "PHOTO" as it is.
  static constexpr uint16_t kTxtdsc = 158;

  void SetUp() override
  {
    made = std::make_unique<senc_iterator_test::CMadeUpSenc>("qv_feature_pages_open");
    const s57::CCellDirectoryEntry entry = sencstatetest::CTestSenc::Entry(L"GB5X01SW", kHarbour, 51, 50, 1, 0);
    id = entry.identifier;
    // The order matters. The entry at index i becomes the feature with FIDN i + 1 and later the
    // node at index i: "run.sh" is entry 3, FIDN 4, nodes[3]. Add new names at the end, and raise
    // the record loop's limit with them.
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {kPicrep, "photo.png"},  {kPicrep, "inner.png"},   {kPicrep, "link.png"}, {kTxtdsc, "run.sh"},
        {kPicrep, "app.desktop"}, {kPicrep, "../outside.png"}, {kTxtdsc, "manual.pdf"}, {kPicrep, "page.htm"},
        {kPicrep, "nothing.png"}, {kPicrep, "folder.png"}};
    // The names are captured by copy because the builder is stored and runs when the cell is read,
    // which may be after this local list is gone.
    made->AddCell(entry, {{0, [names] {
                             senc_iterator_test::FeatureList features;
                             uint32_t fidn = 1;
                             for (const auto& [code, name] : names)
                               features.push_back(senc_iterator_test::MakeArea(
                                   kLndmrk, {{code, name}}, senc_iterator_test::Rect(50.6, 50.4, 0.6, 0.4), fidn++));
                             return features;
                           }}});
    // The directory has to be on disk before Open, and the reader has to be set before the cell is
    // first loaded.
    made->senc.SaveDirectory();
    opened = std::make_shared<s57::CSenc>();
    opened->SetCellReader(made->Reader());
    opened->Open(made->senc.Folder(), false);
    state = opened->GetState();
    slot = state->FindSlot(id);
    ASSERT_NE(slot, nullptr);
    slot->Pin(*state, 0);
    ASSERT_NE(slot->GetCell(*state, 0), nullptr);

    // The folder's text ends in "/"; the path names the folder itself.
    auxText = plat::text::ToUtf8(s57::AuxiliaryFolderOfCell(*state, id).AsString());
    aux = fs::path(auxText).parent_path();
    const fs::path root = made->senc.Root();
    fs::create_directories(aux);
    fs::create_directories(root / "elsewhere");
    for (const char* file : {"photo.png", "run.sh", "app.desktop", "manual.pdf", "page.htm"})
      std::ofstream(aux / file) << "content";
    // A folder with a picture's extension passes a check of the name alone, so only a look at the
    // file system can refuse it.
    fs::create_directories(aux / "folder.png");
    std::ofstream(root / "elsewhere" / "secret.png") << "not the cell's";
    std::ofstream(aux.parent_path() / "outside.png") << "beside the folder";
    // This link stays within the folder and resolves to photo.png; the next one resolves to a file
    // outside it. Only the resolved path tells them apart.
    fs::create_symlink(aux / "photo.png", aux / "inner.png");
    fs::create_symlink(root / "elsewhere" / "secret.png", aux / "link.png");

    // The fake desktop opener.
    bin = root / "bin";
    fs::create_directories(bin);
    opens = root / "opens.log";
    // The script appends one line per call, so openers running side by side do not overwrite each
    // other. The stream is a temporary and closes at the end of the statement, before the script
    // is run.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opens.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The fake's folder comes first so that it is found ahead of an installed xdg-open; the rest
    // of PATH stays usable.
    pathWithFake = std::make_unique<pagestest::CEnvironment>("PATH", bin.string() + ":" + (path ? path : ""));
    home = std::make_unique<CDataHome>(root / "data-home");
  }
  void TearDown() override
  {
    pathWithFake.reset();
    home.reset();
    slot->Unpin(*state, 0);
    opened->Close();
    // Last, because the opened SENC takes its cells from this object's reader and lives in its
    // folder; unpinning and closing come first.
    made.reset();
  }

  // Returns the lines the fake opener has written. It waits up to 10 seconds for the expected
  // number, since the openers run detached, then another 300 ms and reads the file again. An open
  // too many thus appears as an extra line, and one too few as a short list rather than an endless
  // wait.
  std::vector<std::string> Opened(size_t expected)
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> lines;
    while (true) {
      // Each round reads the whole file anew, so lines of the round before must go. A file not yet
      // created simply gives no lines.
      lines.clear();
      std::ifstream in(opens);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= expected || std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Time for an opener that should not have run.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lines.clear();
    std::ifstream in(opens);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<senc_iterator_test::CMadeUpSenc> made;
  s57::SCellIdentifier id;
  std::shared_ptr<s57::CSenc> opened;
  std::shared_ptr<s57::CSencState> state;
  s57::CSencState::CCellSlot* slot = nullptr;
  // Ends in "/", so the tests form a target by adding a file name.
  std::string auxText;
  fs::path aux, bin, opens;
  std::unique_ptr<pagestest::CEnvironment> pathWithFake;
  std::unique_ptr<CDataHome> home;
};

TEST_F(ShellOpen, OnlyThePicturesAndDocumentsOfTheRecordsOwnFeatureReachTheOpener)
{
  auto processor = MakeProcessor();
  CCollectLog log;
  processor->Logger().SetDestination(2, &log);
  std::vector<s57::SFeatureInfo> records;
  // One record per entry of the fixture's name list, with FIDNs from 1, so that a node's index
  // equals the entry's index.
  for (uint32_t fidn = 1; fidn <= 10; ++fidn) {
    s57::SFeatureInfo info;
    info.identifier = {id, s57::SFoid{550, fidn, 1}};
    info.drawnPrimitive = 3;
    records.push_back(info);
  }
  Pick(*processor, records, opened);
  const auto& nodes = processor->Presentation().GetFeatures();
  const std::string& folder = auxText;
  const auto open = [&](size_t record, const std::string& target) {
    return processor->ProcessEvent(L"shellexecute:" + s57::NodeArgument(nodes[record], plat::text::FromUtf8(target)));
  };
  // A copy, not a reference: the second pick replaces the nodes, and this record's old handle is
  // needed after it.
  const CHtmlPresentation::SFeatureNode photoRecord = nodes[0];
  // Each row pairs a node's index with a target, and most break one rule only. The row with ".."
  // leads back to the very photo.png that feature 0 names, so it is the wording of the path that
  // gets it refused.
  const struct {
    size_t record;
    std::string target;
    const char* why;
  } refused[] = {
      {2, folder + "link.png", "a symbolic link leading out of the folder"},
      {3, folder + "run.sh", "a script"},
      {4, folder + "app.desktop", "a desktop entry"},
      {5, folder + "../outside.png", "a name with a folder part"},
      {0, folder + "../" + aux.filename().string() + "/photo.png", "\"..\" in the target"},
      {0, "/etc/passwd", "a path outside the folder"},
      {0, (made->senc.Root() / "elsewhere" / "secret.png").string(), "a picture outside the folder"},
      {1, folder + "photo.png", "a file another feature names"},
      {7, folder + "page.htm", "a page"},
      {8, folder + "nothing.png", "a file that is not there"},
      {9, folder + "folder.png", "a folder"},
      {0, "photo.png", "a bare name"},
  };
  for (const auto& row : refused) EXPECT_EQ(open(row.record, row.target), mfcx::SHA_DoNothing) << row.why;
  // A handle naming no record of the pick.
  CHtmlPresentation::SFeatureNode madeUp = photoRecord;
  // Everything else in the node, its FOID included, still matches a real record, so the lookup
  // must go by the handle. With ten records picked, 100 further names none of them.
  madeUp.handle += 100;
  EXPECT_EQ(processor->ProcessEvent(L"shellexecute:" + s57::NodeArgument(madeUp, plat::text::FromUtf8(folder + "photo.png"))),
            mfcx::SHA_DoNothing);
  // Each refusal logs exactly one text: 12 rows and the made-up handle give 13.
  EXPECT_EQ(log.texts.size(), std::size(refused) + 1);
  EXPECT_EQ(log.texts.front(), L"failed to open\n\n" + plat::text::FromUtf8(folder + "link.png"));

  // What may be opened: the picture, one through a link inside the folder,
  // the PDF (TXTDSC keeps its extension).
  EXPECT_EQ(open(0, folder + "photo.png"), mfcx::SHA_DoNothing);
  EXPECT_EQ(open(1, folder + "inner.png"), mfcx::SHA_DoNothing);
  EXPECT_EQ(open(6, folder + "manual.pdf"), mfcx::SHA_DoNothing);
  // The opener receives the resolved path, so the expected one is resolved as well; otherwise a
  // temporary folder reached through a link would make the comparison fail.
  const std::string real = fs::canonical(aux).string() + "/";
  // The openers run detached, so they may write in any order.
  std::vector<std::string> openedFiles = Opened(3);
  std::sort(openedFiles.begin(), openedFiles.end());
  // photo.png is expected twice: once under its own name and once for inner.png, which resolves to
  // it.
  EXPECT_EQ(openedFiles, (std::vector<std::string>{real + "manual.pdf", real + "photo.png", real + "photo.png"}));
  EXPECT_EQ(log.texts.size(), std::size(refused) + 1) << "the opens are not failures";

  // After a new pick the records of the last one name nothing.
  Pick(*processor, records, opened);
  // The same record and target were opened above. The same features are picked again, but under
  // new handles, so an argument from an older page no longer works.
  EXPECT_EQ(processor->ProcessEvent(L"shellexecute:" + s57::NodeArgument(photoRecord, plat::text::FromUtf8(folder + "photo.png"))),
            mfcx::SHA_DoNothing);
  // The three earlier lines are already there, so this call goes straight to its final wait, in
  // which a fourth open would show.
  EXPECT_EQ(Opened(3).size(), 3u) << "nothing more opened";
  processor->Logger().RemoveDestination(2);
}

TEST(FeatureFileNames, PlainNamesOnly)
{
  // An empty name means the attribute names no usable file. A slash, a backslash, a colon or ".."
  // makes the whole value void; it is not cut down to its last part.
  const struct {
    uint16_t code;
    const char* value;
    const wchar_t* name;
  } rows[] = {
      {158, "US5HA24A.TXT", L"US5HA24A.TXT"}, {158, "NOTES", L"NOTES.txt"}, {120, "PHOTO", L"PHOTO"},
      {120, "a/b.png", L""},                  {158, "a\\b.txt", L""},         {120, "c:x.png", L""},
      {120, "..", L""},                       {158, "", L""},
  };
  for (const auto& row : rows) {
    // The name comes from the attribute alone, so an empty rectangle will do as geometry.
    const auto feature = senc_iterator_test::MakeArea(74, {{row.code, row.value}}, pvc::CGeoRect(), 1);
    EXPECT_EQ(s57::FeatureFileName(*feature, row.code), row.name) << row.value;
  }
  // The extension is compared without regard to case.
  for (const wchar_t* name : {L"a.PDF", L"b.jpeg", L"c.Tiff", L"d.bmp"}) EXPECT_TRUE(s57::IsOpenableDocument(name));
  // Only the last extension of the last path part counts: "f.png.sh" is a .sh, and "dir.png/x" has
  // none because ".png" belongs to the folder.
  for (const wchar_t* name : {L"a.html", L"b.sh", L"c.desktop", L"d.exe", L"e", L"f.png.sh", L"dir.png/x"})
    EXPECT_FALSE(s57::IsOpenableDocument(name)) << plat::text::ToUtf8(name);
}

}  // namespace feature_pages_sample_test
