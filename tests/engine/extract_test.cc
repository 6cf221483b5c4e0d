// Whole runs of the engine through the packed plug-in image, each checked
// against what 7z x makes of the same archive.
#include <sys/stat.h>

#include <functional>

#include "plugin/interfaces.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

// One row of the table behind TreeTest. The test calls fill on an empty source folder, packs the
// result with options and compares what comes out. gtest takes name as part of the test's own
// name, so it must be unique and hold only letters, digits and underscores.
struct TreeCase {
  const char* name;
  std::function<void(const fs::path& source)> fill;
  const char* options;  // for 7z a
  bool onlyClosingProgress = false;  // no item with data: no progress but the final one
};

// Writes the files first, then the folders. Parents of files need no entry in folders; that list
// is for folders that would otherwise be empty or absent. Some callers pass a source that does not
// exist yet and rely on WriteFile to make it. Since files is a map, a path given twice keeps only
// its first contents.
void Fill(const fs::path& source, const std::map<std::string, std::string>& files,
          const std::vector<std::string>& folders = {}) {
  for (const auto& [path, bytes] : files) WriteFile(source / path, bytes);
  for (const auto& folder : folders) fs::create_directories(source / folder);
}

// The contents are made inside the lambdas, so the megabytes of the large case are built when its
// test runs, not when the table is initialised. Rows that leave out the last member get false for
// it.
const TreeCase kTreeCases[] = {
    {"SingleFile", [](const fs::path& s) { Fill(s, {{"hello.txt", "hello, world\n"}}); }, ""},
    {"EmptyFile", [](const fs::path& s) { Fill(s, {{"empty.bin", ""}}); }, "", true},
    {"EmptyFolder", [](const fs::path& s) { Fill(s, {{"a.txt", "a"}}, {"nothing-here"}); }, ""},
    {"NestedFolders",
     [](const fs::path& s) {
       Fill(s, {{"top.txt", "top"}, {"d1/one.txt", "1"}, {"d1/d2/two.txt", NoiseBytes(5000, 2)},
                {"d1/d2/d3/three.bin", NoiseBytes(70000, 3)}},
            {"d1/empty"});
     },
     ""},
    // Large enough to be written a chunk behind the plug-in.
    {"LargeFiles",
     [](const fs::path& s) {
       // The loop appends whole blocks of 2000 bytes until 5 MiB is reached: 5,242,880 / 2000 is
       // 2621.44, so 2622 rounds give 5,244,000 bytes.
       std::string text;
       while (text.size() < (5u << 20)) text += NoiseBytes(2000, 6);
       Fill(s, {{"text.txt", text}, {"d/noise.bin", NoiseBytes(3u << 20, 7)}, {"tail.txt", "after"}});
     },
     "-mx1"},
    {"NonSolidStored",
     [](const fs::path& s) { Fill(s, {{"x/a.bin", NoiseBytes(3000, 4)}, {"y/b.bin", NoiseBytes(4000, 5)}}); },
     "-mx0 -ms=off"},
};

// EngineTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class TreeTest : public EngineTest, public ::testing::WithParamInterface<TreeCase> {};

// The expected tree is not written down anywhere: 7z itself extracts the same archive, and both
// results are compared. A new row in the table therefore needs no expectations beyond
// onlyClosingProgress.
TEST_P(TreeTest, ExtractsWhat7zExtracts) {
  const fs::path source = work_ / "source";
  fs::create_directories(source);
  GetParam().fill(source);
  const fs::path archive = Make7z(source, "test.7z", GetParam().options);
  const fs::path destination = root_ / "out";
  fs::create_directories(destination);
  Prepare(archive, destination);

  EXPECT_EQ(Run(), 0);
  // A return value of 0 is not enough. A run that gets to the end returns 0 even when single items
  // failed, and those show up only in ErrorCount.
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(engine_.LastResult, 0);
  EXPECT_TRUE(engine_.LastErrorText.empty());
  // Tree maps each relative path to the file's bytes, or to "<dir>" for a folder, so a missing
  // empty folder fails the comparison just as a wrong byte does.
  EXPECT_EQ(Tree(destination), Tree(Extract7z(archive)));
  // The run ends with 100/100, raised after the archive was closed.
  ASSERT_FALSE(ProgressEvents().empty());
  // The assertion before this has to stop the test when there was no progress, because back() on
  // an empty vector is undefined.
  const Event& last = events_.back();
  EXPECT_EQ(last.kind, Event::kProgress);
  EXPECT_EQ(last.fileProgress, 100);
  EXPECT_EQ(last.totalProgress, 100);
  // engineOpen was noted while the event was being raised, whereas IsOpen() below asks for the
  // state after Run() has returned. Only the first shows that the archive was closed before the
  // final report.
  EXPECT_FALSE(last.engineOpen);
  EXPECT_FALSE(engine_.IsOpen());
  if (GetParam().onlyClosingProgress) {
    EXPECT_EQ(ProgressEvents().size(), 1u);
  }
}

// The third argument replaces the numeric suffix, so a case can be picked by name, as in
// Archives/TreeTest.ExtractsWhat7zExtracts/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Archives, TreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Destinations that are taken already ------------------------------------

class ExistingDestinationTest : public EngineTest {
 protected:
  // The base SetUp has to come first, as the paths below are built on the folders it provides. The
  // destination is left existing but empty, and each test then puts its own obstacle there before
  // Prepare.
  void SetUp() override {
    EngineTest::SetUp();
    const fs::path source = work_ / "source";
    Fill(source, {{"hello.txt", "hello, world\n"}, {"other.txt", "other"}});
    archive_ = Make7z(source, "test.7z");
    destination_ = root_ / "out";
    fs::create_directories(destination_);
  }
  fs::path archive_, destination_;
};

// Nothing here asks for the old file to be replaced. Keeping it is a normal outcome: the item is
// still announced, the other file is still written and the error count stays at 0.
TEST_F(ExistingDestinationTest, FileLeftInPlaceByOnBeginIsSkippedUntouched) {
  WriteFile(destination_ / "hello.txt", "older bytes");
  Prepare(archive_, destination_);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(ReadFileBytes(destination_ / "hello.txt"), "older bytes");
  EXPECT_EQ(ReadFileBytes(destination_ / "other.txt"), "other");
  bool announced = false;
  for (const Event& e : BeginEvents(0)) {
    if (e.destination != (destination_ / "hello.txt").string()) continue;
    announced = true;
    // rfind with position 0 tests for a prefix; the date and time after it are left open. The size
    // tells which file is described: the archive's "hello, world\n" has 13 bytes, the older file
    // on disk has 11.
    EXPECT_EQ(e.file.rfind("13 bytes, ", 0), 0u) << e.file;
  }
  // Without this flag the test would also pass if the loop found no event for hello.txt at all.
  EXPECT_TRUE(announced);
}

TEST_F(ExistingDestinationTest, FileDeletedByOnBeginIsWritten) {
  WriteFile(destination_ / "hello.txt", "older bytes");
  // The handler leaves its last argument alone and only frees the name. The item is then written
  // because the engine goes by what stands at the path after the handler has returned, not before.
  engine_.OnBegin = [](TSevenZip*, uint8_t mode, const std::u16string&, const std::u16string& destination, bool&) {
    if (mode == 0) fs::remove(fs::path(U8(destination)));
  };
  Prepare(archive_, destination_);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(ReadFileBytes(destination_ / "hello.txt"), "hello, world\n");
}

TEST_F(ExistingDestinationTest, FolderAtAFilePathCountsAsFailed) {
  fs::create_directories(destination_ / "hello.txt");
  Prepare(archive_, destination_);
  EXPECT_EQ(Run(), 0);
  // In contrast to a file in the way, a folder at the item's name is an error. It costs only that
  // one item: the run still returns 0, other.txt is written, and both items were announced.
  EXPECT_EQ(engine_.ErrorCount, 1);
  EXPECT_TRUE(fs::is_directory(destination_ / "hello.txt"));
  EXPECT_EQ(ReadFileBytes(destination_ / "other.txt"), "other");
  EXPECT_EQ(BeginEvents(0).size(), 2u);
}

TEST_F(ExistingDestinationTest, PlantedLinkIsNotFollowed) {
  // A dangling link: it stands at the name as a file would, and a handler
  // that does not ask for its replacement keeps it; nothing creates the
  // link's target.
  fs::create_symlink(root_ / "target.txt", destination_ / "hello.txt");
  Prepare(archive_, destination_);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_FALSE(fs::exists(root_ / "target.txt"));
  // is_symlink looks at the link itself. fs::exists on the same path would follow it to the
  // missing target and return false, which could not be told from a deleted link.
  EXPECT_TRUE(fs::is_symlink(destination_ / "hello.txt"));
  EXPECT_EQ(fs::read_symlink(destination_ / "hello.txt"), root_ / "target.txt");
}

TEST_F(ExistingDestinationTest, MissingDestinationFolderIsCreatedWithParents) {
  const fs::path deep = root_ / "new" / "deeper" / "out";
  Prepare(archive_, deep);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(ReadFileBytes(deep / "hello.txt"), "hello, world\n");
  // The property gains its delimiter.
  EXPECT_EQ(U8(engine_.ExtractBaseDir), (deep / "").string());
}

TEST_F(ExistingDestinationTest, EmptyOrRelativeBaseDirFailsEveryFile) {
  Prepare(archive_, fs::path());
  EXPECT_EQ(Run(), 0);
  // Both files of the archive are counted, yet the run itself returns 0. The empty property also
  // stays empty: it must not gain a delimiter, since a lone "/" would mean the root folder.
  EXPECT_EQ(engine_.ErrorCount, 2);
  EXPECT_TRUE(engine_.ExtractBaseDir.empty());

  // Nothing is made relative to whatever the current folder is.
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back straight after the run.
  // Nothing between the two changes may leave the test early, which is why only EXPECT is used
  // there.
  fs::current_path(work_);
  Prepare(archive_, "relative/out");
  EXPECT_EQ(Run(), 0);
  fs::current_path(previous);
  // Again 2 and not 4: the count starts anew with each run.
  EXPECT_EQ(engine_.ErrorCount, 2);
  EXPECT_FALSE(fs::exists(work_ / "relative"));
}

// ---- Folder names dropped ----------------------------------------------------

TEST_F(EngineTest, WithoutFolderNamesEveryFileGoesToTheBaseAndTheSecondIsSkipped) {
  const fs::path source = work_ / "source";
  Fill(source, {{"a/x.txt", "from a"}, {"b/x.txt", "from b"}, {"c/d/y.txt", "y"}});
  const fs::path archive = Make7z(source, "test.7z");
  const fs::path destination = root_ / "out";
  engine_.UseFolderNames = false;
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  const auto tree = Tree(destination);
  // Two entries in all also means that none of the folders a, b, c and d was made, since Tree
  // would list them.
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.at("y.txt"), "y");
  // Whichever came first stays.
  const std::vector<Event> begins = BeginEvents(0);
  // Three announcements for two files: the second x.txt is announced with the same destination as
  // the first, finds the name taken and is skipped without counting as an error.
  ASSERT_EQ(begins.size(), 3u);
  EXPECT_EQ(begins[0].destination, (destination / "x.txt").string());
  EXPECT_EQ(begins[1].destination, (destination / "x.txt").string());
  EXPECT_TRUE(tree.at("x.txt") == "from a" || tree.at("x.txt") == "from b");
  EXPECT_EQ(tree.at("x.txt"), "from a");
}

// ---- Failures ---------------------------------------------------------------

TEST_F(EngineTest, DamagedItemIsNeverPlacedAndAnOldFileAtItsNameStays) {
  const fs::path source = work_ / "source";
  const std::string first = NoiseBytes(4000, 7);
  Fill(source, {{"a.bin", first}, {"b.bin", NoiseBytes(3000, 8)}});
  // Stored, not solid: the items' bytes lie plainly behind the 32-byte start header.
  const fs::path archive = Make7z(source, "test.7z", "-mx0 -ms=off");
  std::string bytes = ReadFileBytes(archive);
  // Makes sure that a.bin's bytes really start at offset 32 before the test relies on it. With
  // another layout the change below could hit the headers, and the archive would fail to open
  // instead of one item failing its check.
  ASSERT_EQ(bytes.substr(32, 16), first.substr(0, 16));
  // This is byte 100 of a.bin, whose 4000 stored bytes take up offsets 32 to 4031, so b.bin is
  // untouched. XOR with a value other than zero is certain to change the byte, and the length
  // stays the same.
  bytes[32 + 100] = static_cast<char>(bytes[32 + 100] ^ 0x55);
  WriteFile(archive, bytes);

  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "new file");
    const fs::path destination = root_ / (existing ? "over" : "new");
    if (existing) WriteFile(destination / "a.bin", "the user's own a.bin");
    // Asked to replace whatever is there.
    engine_.OnBegin = [](TSevenZip*, uint8_t, const std::u16string&, const std::u16string&, bool& proceed) {
      // With the replacement allowed, the old file cannot survive merely by being skipped. It
      // survives because the new contents failed their check before they took its name.
      proceed = true;
    };
    Prepare(archive, destination);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(engine_.ErrorCount, 1);
    std::map<std::string, std::string> expected{{"b.bin", ReadFileBytes(source / "b.bin")}};
    if (existing) expected["a.bin"] = "the user's own a.bin";
    EXPECT_EQ(Tree(destination), expected);
    const std::vector<TExtractFault> faults = engine_.Faults.All();
    // Has to be an ASSERT, since the lines below index the first fault.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].Kind, TFaultKind::kDamaged);
    EXPECT_EQ(U8(faults[0].File), (destination / "a.bin").string());
    EXPECT_EQ(faults[0].Cause, "CRC error");
  }
}

TEST_F(EngineTest, FileThatIsNoArchiveFailsTheRun) {
  WriteFile(work_ / "plain.7z", NoiseBytes(2000, 9));
  // Set only to show that a failed open does not clear a password the caller has given.
  engine_.Password = u"kept";
  Prepare(work_ / "plain.7z", root_ / "out");
  // An archive that cannot be opened makes the run return 1, unlike a damaged item, which leaves
  // the result at 0. No closing 100/100 is raised either, and the destination folder is not
  // created.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(engine_.ErrorCount, 1);
  EXPECT_EQ(engine_.LastResult, 1);
  EXPECT_FALSE(engine_.IsOpen());
  EXPECT_TRUE(ProgressEvents().empty());
  EXPECT_EQ(engine_.Password, u"kept");
  EXPECT_FALSE(fs::exists(root_ / "out"));
}

TEST_F(EngineTest, MissingArchiveFailsTheRun) {
  Prepare(work_ / "absent.7z", root_ / "out");
  EXPECT_FALSE(engine_.OpenArchive());
  EXPECT_EQ(Run(), 1);
  // Still 1 after two failed opens: the direct OpenArchive call above adds nothing to the run's
  // count.
  EXPECT_EQ(engine_.ErrorCount, 1);
  EXPECT_TRUE(ProgressEvents().empty());
}

TEST_F(EngineTest, CancelInProgressStopsTheRun) {
  const fs::path source = work_ / "source";
  // Eight items of 300,000 bytes, stored and not solid, make 2.4 MB in separate blocks. That
  // leaves enough input after the first progress report for the stop to take effect before the
  // last item.
  for (int i = 0; i < 8; ++i) WriteFile(source / ("f" + std::to_string(i) + ".bin"), NoiseBytes(300000, 20 + i));
  const fs::path archive = Make7z(source, "test.7z", "-mx0 -ms=off");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  int progressEvents = 0;
  engine_.OnProgress = [&](TSevenZip*, uint8_t, uint8_t total, bool& cancel) {
    ++progressEvents;
    // Checked inside the handler, so a closing 100/100 after the cancel would fail the test here.
    EXPECT_LT(total, 100);
    cancel = true;
  };
  const int32_t result = Run();
  // The input stream's refusal comes back from the plug-in as the result.
  EXPECT_EQ(result, E_ABORT);
  EXPECT_TRUE(engine_.CancelFlag);
  EXPECT_EQ(engine_.LastResult, result);
  // The code is printed as a signed decimal number. E_ABORT is 0x80004004, which as an int32_t
  // reads -2147467260, so the text begins "Error -2147467260 when extracting".
  EXPECT_EQ(U8(engine_.LastErrorText),
            "Error " + std::to_string(result) + " when extracting " + (work_ / "test.7z").string());
  // No 100/100 followed. The plug-in does not wait for the handler, so a
  // report it made before it saw the stop may still come; not one per item.
  EXPECT_GE(progressEvents, 1);
  EXPECT_LT(progressEvents, 8);
  // Items after the stop raise no OnBegin and are not written.
  const std::vector<Event> begins = BeginEvents(0);
  EXPECT_LT(begins.size(), 8u);
  const auto tree = Tree(destination);
  // The counts may differ, because an item that was announced and then interrupted leaves no file.
  // How many items get through depends on timing, so the test sets bounds and checks each file
  // that did arrive.
  EXPECT_LE(tree.size(), begins.size());
  for (const auto& [name, bytes] : tree) {
    bool announced = false;
    for (const Event& e : begins) announced |= e.destination == (destination / name).string();
    EXPECT_TRUE(announced) << name;
    // The file being written at the stop is dropped, not left cut short.
    EXPECT_EQ(bytes, ReadFileBytes(source / name)) << name;
  }
}

// ---- Passwords ---------------------------------------------------------------

class EncryptedHeaderTest : public EngineTest {
 protected:
  // -mhe=on encrypts the archive's header as well as the data. Even the item names are unreadable
  // without the password, so it is needed to open the archive and not just to extract from it.
  void SetUp() override {
    EngineTest::SetUp();
    const fs::path source = work_ / "source";
    Fill(source, {{"secret/plan.txt", "the plan"}, {"note.txt", NoiseBytes(2000, 30)}});
    archive_ = Make7z(source, "locked.7z", "-mhe=on -pSECRET");
  }
  fs::path archive_;
};

TEST_F(EncryptedHeaderTest, OpensWithThePasswordFromOnPassword) {
  int asked = 0;
  engine_.OnPassword = [&](TSevenZip* sender, const std::u16string&, std::u16string& password) {
    EXPECT_EQ(sender, &engine_);
    EXPECT_TRUE(password.empty());
    ++asked;
    password = u"SECRET";
  };
  const fs::path destination = root_ / "out";
  Prepare(archive_, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  // Only a lower bound: the test does not fix how often the engine may ask. Each time it asks, the
  // handler expects to be given an empty password.
  EXPECT_GE(asked, 1);
  EXPECT_EQ(Tree(destination), Tree(Extract7z(archive_, "SECRET")));
}

TEST_F(EncryptedHeaderTest, NoPasswordOrAWrongOneFailsTheOpen) {
  for (const std::u16string answer : {u"", u"wrong"}) {
    // answer is captured by reference, which holds because it lives until the end of this pass and
    // the run is over by then.
    engine_.OnPassword = [&](TSevenZip*, const std::u16string&, std::u16string& password) { password = answer; };
    Prepare(archive_, root_ / "out");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(engine_.ErrorCount, 1);
  }
  // The last handler still refers to the loop's answer, which is gone, so it must be removed
  // before another run. This also covers the case with no handler at all.
  engine_.OnPassword = nullptr;
  Prepare(archive_, root_ / "out");
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(fs::exists(root_ / "out"));
}

// ---- Testing and listing without writing -----------------------------------------

TEST_F(EngineTest, TestArchiveDecodesWithoutWritingAndNamesEachResult) {
  const fs::path source = work_ / "source";
  Fill(source, {{"a.bin", NoiseBytes(60000, 41)}, {"b.bin", NoiseBytes(60000, 42)}, {"c.txt", "c"}}, {"d"});
  const fs::path archive = Make7z(source, "t.7z", "-mx1 -ms=off");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  std::vector<std::pair<std::string, int>> ends;
  engine_.OnEnd = [&](TSevenZip*, const std::u16string& name, uint8_t result) { ends.emplace_back(U8(name), result); };

  // All items, then one by its index; then the same after damage in a's data.
  EXPECT_EQ(engine_.TestArchive(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  // The order is that of the archive: the folder d is item 0, then a.bin, b.bin and c.txt follow
  // as 1 to 3. This is why index 2 in the next call selects b.bin alone.
  EXPECT_EQ(ends, (std::vector<std::pair<std::string, int>>{{"d", 0}, {"a.bin", 0}, {"b.bin", 0}, {"c.txt", 0}}));
  ends.clear();
  EXPECT_EQ(engine_.TestArchive({2}), 0);
  EXPECT_EQ(ends, (std::vector<std::pair<std::string, int>>{{"b.bin", 0}}));

  std::string bytes = ReadFileBytes(archive.string());
  // Inverting is certain to change each of these 40 bytes and keeps the file's length. As the
  // archive is not solid, the damage stays within one item's block and the others still decode.
  for (size_t i = 1000; i < 1040; ++i) bytes[i] = char(~bytes[i]);
  WriteFileBytes(archive.string(), bytes);
  ends.clear();
  engine_.TestArchive();
  EXPECT_EQ(engine_.ErrorCount, 1);
  // All four items are reported again, so testing goes on after a failure. a.bin is at position 1,
  // behind the folder.
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[1].first, "a.bin");
  EXPECT_NE(ends[1].second, kOK);
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_TRUE(BeginEvents(0).empty());
}

TEST_F(EngineTest, ListItemsDescribesEachItem) {
  const fs::path source = work_ / "source";
  Fill(source, {{"x/one.txt", "one"}, {"two.bin", NoiseBytes(3000, 43)}});
  struct Case {
    const char* options;
    bool encrypted;
  } cases[] = {{"-mx1", false}, {"-mx1 -pPW", true}, {"-mx1 -pPW -mhe=on", true}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // 7z a adds to an archive that already exists, so each set of options gets a file name of its
    // own: list1.7z, list2.7z and list3.7z.
    const fs::path archive = Make7z(source, "list" + std::to_string(++number) + ".7z", c.options);
    Prepare(archive, root_ / "out");
    engine_.OnPassword = [](TSevenZip*, const std::u16string&, std::u16string& password) { password = u"PW"; };
    std::vector<TArchiveItem> items;
    // Listing needs an open archive. This holds on the later passes too, because each one ends
    // with CloseArchive.
    EXPECT_FALSE(engine_.ListItems(items));
    ASSERT_TRUE(engine_.OpenArchive());
    ASSERT_TRUE(engine_.ListItems(items));
    ASSERT_EQ(items.size(), 3u);
    std::map<std::string, const TArchiveItem*> by_path;
    for (const TArchiveItem& item : items) {
      std::string path = U8(item.Path);
      for (char& c : path)
        if (c == '\\') c = '/';  // the plug-in's own separator where it runs
      // The map points into items, so the vector must not grow or be reassigned while by_path is
      // in use.
      by_path[path] = &item;
    }
    ASSERT_EQ(by_path.size(), 3u);
    const TArchiveItem& folder = *by_path.at("x");
    const TArchiveItem& one = *by_path.at("x/one.txt");
    const TArchiveItem& two = *by_path.at("two.bin");
    EXPECT_TRUE(folder.IsFolder);
    // A folder has no data to encrypt, so its flag stays false even in the archives made with a
    // password.
    EXPECT_FALSE(folder.Encrypted);
    EXPECT_FALSE(one.IsFolder);
    EXPECT_EQ(one.Size, 3u);
    EXPECT_EQ(two.Size, 3000u);
    EXPECT_EQ(one.Encrypted, c.encrypted);
    EXPECT_EQ(two.Encrypted, c.encrypted);
    EXPECT_TRUE(one.HasTime);
    // One solid block: only its first item carries the packed size.
    EXPECT_NE(one.HasPackedSize, two.HasPackedSize);
    // Index is the item's position in the list, so it can be used directly to look an item up.
    for (const TArchiveItem& item : items) EXPECT_EQ(&items[item.Index], &item);
    // The search without a list finds what a look through the list finds.
    const TArchiveItem* expected = nullptr;
    // Takes the first match in list order and skips folders and empty files. In the archive
    // without a password expected stays null, and FirstEncryptedFile must then return false.
    for (const TArchiveItem& item : items)
      if (expected == nullptr && item.Encrypted && !item.IsFolder && item.Size > 0) expected = &item;
    TArchiveItem first;
    ASSERT_EQ(engine_.FirstEncryptedFile(first), expected != nullptr);
    if (expected != nullptr) {
      EXPECT_EQ(first.Index, expected->Index);
      EXPECT_EQ(first.Path, expected->Path);
    }
    engine_.CloseArchive();
    EXPECT_FALSE(engine_.FirstEncryptedFile(first));
  }
}

// ---- Item names that leave the destination ------------------------------------

TEST_F(EngineTest, ItemPathsLeavingTheDestinationWriteNothingAndCount) {
  WriteFile(work_ / "content", "payload");
  const fs::path absolute = root_ / "absolute-target.txt";
  // Four of the six names leave the destination root_/box/out, hence the error count of 4.
  // "../up.txt" leads to box/up.txt and "a/../../up2.txt" to box/up2.txt. "deep/../../../up3.txt"
  // goes up from out/deep to out, box and root_, ending at root_/up3.txt.
  const std::vector<std::string> names = {"ok.txt", "../up.txt", absolute.string(), "a/../../up2.txt",
                                          "deep/../../../up3.txt", "back\\slash.txt"};
  std::string command = "/usr/bin/python3 " + Quote(fs::path(TAVRO_SOURCE_DIR) / "tests/engine/make_unsafe_archive.py") +
                        " " + Quote(work_ / "unsafe.7z") + " " + Quote(work_ / "content");
  for (const auto& name : names) command += " " + Quote(name);
  ASSERT_EQ(Shell(command), 0) << command;

  // The destination lies two levels below root_ so that the names climbing out of it still end up
  // where the test can look for them.
  const fs::path destination = root_ / "box" / "out";
  fs::create_directories(destination);
  const auto before = Tree(root_ / "box");
  Prepare(work_ / "unsafe.7z", destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 4);
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(root_ / "up.txt"));
  EXPECT_FALSE(fs::exists(root_ / "box" / "up.txt"));
  EXPECT_FALSE(fs::exists(root_ / "box" / "up2.txt"));
  EXPECT_FALSE(fs::exists(root_ / "up3.txt"));
  // A backslash is an ordinary character here: that item stays inside.
  const auto tree = Tree(destination);
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{"ok.txt", "payload"}, {"back\\slash.txt", "payload"}}));
  // The two accepted files are the only new entries, so the refused items have not left even an
  // empty folder such as "a" or "deep" behind.
  EXPECT_EQ(Tree(root_ / "box").size(), before.size() + 2);
  // Refused items raise no OnBegin.
  EXPECT_EQ(BeginEvents(0).size(), 2u);
}

// An archive may name one file twice. The second finds the first on disk and
// its handler is told so, whether the run made the folders or found them.
class RepeatedNameTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RepeatedNameTest, TheSecondItemFindsTheFirst) {
  WriteFile(work_ / "content", "payload");
  const std::string command = "/usr/bin/python3 " +
                              Quote(fs::path(TAVRO_SOURCE_DIR) / "tests/engine/make_unsafe_archive.py") + " " +
                              Quote(work_ / "twice.7z") + " " + Quote(work_ / "content") +
                              " top.txt top.txt d/x.txt d/x.txt";
  ASSERT_EQ(Shell(command), 0) << command;
  const bool destinationExists = GetParam();
  const fs::path destination = root_ / "out";
  // Making d beforehand gives the second pair of items a parent folder that the run finds instead
  // of creating. The folder is empty, so the expected answers are the same in both variants.
  if (destinationExists) fs::create_directories(destination / "d");
  std::vector<bool> found;
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string&, bool&) {
    // BeginFileExists is read from the sender during the event because it describes the item being
    // announced at that moment.
    if (mode == 0) found.push_back(sender->BeginFileExists);
  };
  Prepare(work_ / "twice.7z", destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(found, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(Tree(destination),
            (std::map<std::string, std::string>{
                {"top.txt", "payload"}, {"d", "<dir>"}, {(fs::path("d") / "x.txt").string(), "payload"}}));
}

INSTANTIATE_TEST_SUITE_P(Destinations, RepeatedNameTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Existing" : "MadeByTheRun"; });

// ---- Times and permissions --------------------------------------------------

#if !defined(_WIN32)  // Unix permission bits and nanosecond times
TEST_F(EngineTest, TimesAndPermissionBitsAreApplied) {
  const fs::path source = work_ / "source";
  Fill(source, {{"odd.txt", "odd"}, {"old.txt", "old"}, {"tool.sh", "#!/bin/sh\n"}, {"suid.bin", "s"},
                {"readonly.txt", "r"}});
  ASSERT_EQ(Shell("touch -m -d '2020-05-06 07:08:09' " + Quote(source / "odd.txt")), 0);
  ASSERT_EQ(Shell("touch -m -d '1975-03-04 05:06:07' " + Quote(source / "old.txt")), 0);
  fs::permissions(source / "tool.sh", fs::perms(0750));
  // 06755 is 0755 plus the set-user-ID and set-group-ID bits. The extracted file is expected to
  // have only 0755, so these two are dropped.
  ASSERT_EQ(::chmod((source / "suid.bin").c_str(), 06755), 0);
  fs::permissions(source / "readonly.txt", fs::perms(0444));
  const fs::path archive = Make7z(source, "test.7z");
  const fs::path destination = root_ / "out";
  // Two seconds are taken off so that a file system with coarse timestamps cannot make a file
  // written right away look older than the start.
  const auto started = fs::file_time_type::clock::now() - std::chrono::seconds(2);
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);

  struct stat st;
  ASSERT_EQ(::stat((destination / "odd.txt").c_str(), &st), 0);
  struct stat original;
  ASSERT_EQ(::stat((source / "odd.txt").c_str(), &original), 0);
  // A DOS time counts seconds in steps of two, so an odd second is rounded down. odd.txt gets an
  // odd second on purpose, as an even one would pass without any rounding.
  EXPECT_EQ(st.st_mtim.tv_sec, original.st_mtim.tv_sec - 1);  // 09 seconds become 08
  EXPECT_EQ(st.st_mtim.tv_nsec, 0);
  // Outside the years a DOS date holds: the time of writing stays.
  EXPECT_GE(fs::last_write_time(destination / "old.txt"), started);
  const auto mode = [&](const char* name) {
    struct stat s;
    EXPECT_EQ(::stat((destination / name).c_str(), &s), 0);
    // The mask keeps the set-ID bits as well as the nine permission bits; with 0777 the check on
    // suid.bin could not notice them.
    return s.st_mode & 07777;
  };
  EXPECT_EQ(mode("tool.sh"), 0750u);
  EXPECT_EQ(mode("suid.bin"), 0755u);
  EXPECT_EQ(mode("readonly.txt"), 0444u);
}
#endif

// ---- The plug-in library --------------------------------------------------------

TEST_F(EngineTest, PluginIsFoundOnlyWhereDllDirSaysAndLoadsAgainAfterRelease) {
  const fs::path source = work_ / "source";
  Fill(source, {{"a.txt", "a"}});
  const fs::path archive = Make7z(source, "test.7z");
  Prepare(archive, root_ / "out");

  // Without its final delimiter the folder's name and the file name run together.
  engine_.DLLDir = U16(pluginDir_.string());
  EXPECT_FALSE(engine_.OpenArchive());
  EXPECT_EQ(Run(), 1);
  engine_.DLLDir = U16((work_ / "").string());
  EXPECT_FALSE(engine_.OpenArchive());

  engine_.DLLDir = U16((pluginDir_ / "").string());
  EXPECT_TRUE(engine_.OpenArchive());
  EXPECT_TRUE(engine_.IsOpen());
  EXPECT_TRUE(events_.empty());  // opening raises no event
  // Released while the archive is still open. The next OpenArchive has to load the library again
  // by itself.
  engine_.ReleasePlugin();
  EXPECT_TRUE(engine_.OpenArchive());
  engine_.CloseArchive();
  engine_.CloseArchive();  // closing twice is harmless
  EXPECT_FALSE(engine_.IsOpen());
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFileBytes(root_ / "out" / "a.txt"), "a");
}

// Why a plug-in could not be used, in one line, for the window to pass on.
TEST_F(EngineTest, PluginProblemNamesWhyTheOpenFailed) {
  const fs::path source = work_ / "source";
  Fill(source, {{"a.txt", "a"}});
  Prepare(Make7z(source, "test.7z"), root_ / "out");
  struct Case {
    const char* name;
    std::string image;  // bytes of 7Z.DLL; empty: none there
    std::string problem;
  };
  const std::string dll = (root_ / "case" / "7Z.DLL").string();
  // Each problem is compared only as a prefix, because the loader's own wording follows it. The
  // dll path in the texts must match what DLLDir and the file name give when joined.
  const Case cases[] = {
      {"no plug-in copy", "", "the plug-in " + dll + " cannot be loaded: " + dll + ": cannot open shared object file"},
      {"not a library", "not a library", "the plug-in " + dll + " cannot be loaded: "},
      {"a library without the entry", ReadFileBytes("/usr/lib/x86_64-linux-gnu/liblzma.so.5"),
       "the plug-in " + dll + " exports no CreateObject"},
      {"the carried image in a program that carries nothing",
       ReadFileBytes(fs::path(TAVRO_SHARE_DIR) / "plugin-image-carried.so"),
       "the running program carries no 7-Zip plug-in before its plug-in image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "case");
    fs::create_directories(root_ / "case");
    if (!c.image.empty()) WriteFile(root_ / "case" / "7Z.DLL", c.image);
    engine_.DLLDir = U16((root_ / "case" / "").string());
    EXPECT_FALSE(engine_.OpenArchive());
    EXPECT_EQ(engine_.PluginProblem.substr(0, c.problem.size()), c.problem) << engine_.PluginProblem;
    // All cases put their image at the same path, so what this one loaded is let go before the
    // next one is tried.
    engine_.ReleasePlugin();
  }
  engine_.DLLDir = U16((pluginDir_ / "").string());
  EXPECT_TRUE(engine_.OpenArchive());
  // A successful open leaves no text from the failed attempts before it.
  EXPECT_EQ(engine_.PluginProblem, "");
}

TEST_F(EngineTest, SolidFlagComesFromTheArchive) {
  const fs::path source = work_ / "source";
  // Two files are needed, since a block with a single file would not show whether the archive is
  // solid.
  Fill(source, {{"a.txt", NoiseBytes(1000, 1)}, {"b.txt", NoiseBytes(1000, 2)}});
  for (const bool solid : {true, false}) {
    Prepare(Make7z(source, solid ? "solid.7z" : "plain.7z", solid ? "-ms=on" : "-ms=off"), root_ / "out");
    ASSERT_TRUE(engine_.OpenArchive());
    EXPECT_EQ(engine_.Solid, solid);
    EXPECT_EQ(engine_.OldSolid(), solid);
    engine_.CloseArchive();
  }
}

}  // namespace
}  // namespace tavro::testing
