// Volume sets: the input stream joins name.001, name.002 ... into one
// archive for the plug-in and reports every volume it moves to.
#include "fileio/file_streams.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

class VolumeSetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    source_ = work_ / "source";
    // Poorly compressible, so the packed data crosses several volume ends.
    WriteFile(source_ / "a.bin", NoiseBytes(25000, 11));
    WriteFile(source_ / "sub/b.bin", NoiseBytes(18000, 12));
    WriteFile(source_ / "sub/c.txt", "small");
    Make7z(source_, "set.7z", "-v10k");
    first_ = work_ / "set.7z.001";
    ASSERT_TRUE(fs::exists(first_));
    ASSERT_TRUE(fs::exists(work_ / "set.7z.005"));
  }
  fs::path Volume(int n) const {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    return work_ / ("set.7z" + std::string(suffix));
  }

  fs::path source_, first_;
};

TEST_F(VolumeSetTest, ExtractsTheWholeSetAndReportsEachVolume) {
  const fs::path destination = root_ / "out";
  Prepare(first_, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(engine_.SpanSize, 10240);
  EXPECT_EQ(Tree(destination), Tree(Extract7z(first_)));

  std::vector<std::string> opened;
  for (const Event& e : BeginEvents(10)) {
    EXPECT_TRUE(e.destination.empty());
    opened.push_back(e.file);
  }
  EXPECT_TRUE(BeginEvents(11).empty());
  // Every later volume was reached by the extraction, in order.
  int next = 2;
  for (const std::string& path : opened)
    if (next <= 5 && path == Volume(next).string()) ++next;
  EXPECT_EQ(next, 6) << ::testing::PrintToString(opened);
  EXPECT_EQ(events_.back().kind, Event::kProgress);
  EXPECT_EQ(events_.back().totalProgress, 100);
}

TEST_F(VolumeSetTest, SpanSizeComesOnlyFromAFirstVolume) {
  engine_.SpanSize = 777;
  Prepare(Volume(2), root_ / "out");
  engine_.OpenArchive();
  EXPECT_EQ(engine_.SpanSize, 0);
  engine_.CloseArchive();
  fs::rename(first_, work_ / "SET.7Z.001");
  Prepare(work_ / "SET.7Z.001", root_ / "out");
  engine_.OpenArchive();
  EXPECT_EQ(engine_.SpanSize, 10240);  // the extension in any case
  engine_.CloseArchive();
}

TEST_F(VolumeSetTest, MissingMiddleVolumeIsReportedAndStopsTheRun) {
  fs::remove(Volume(3));
  const fs::path destination = root_ / "out";
  Prepare(first_, destination);
  const int32_t result = Run();
  // The input stream's refusal comes back from the plug-in as the result.
  EXPECT_EQ(result, E_ABORT);
  EXPECT_TRUE(engine_.CancelFlag);
  const std::vector<Event> missing = BeginEvents(11);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].file, Volume(3).string());
  EXPECT_TRUE(missing[0].destination.empty());
  // No closing 100/100 after a stop.
  for (const Event& e : ProgressEvents()) EXPECT_FALSE(e.totalProgress == 100 && e.fileProgress == 100 && !e.engineOpen);
}

// ---- The stream itself, over volumes of known bytes ------------------------------

class InStreamTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    whole_ = NoiseBytes(3 * 1000 + 123, 40);
    for (int n = 1; n <= 4; ++n) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".%03d", n);
      WriteFile(work_ / ("arc.7z" + std::string(suffix)), whole_.substr((n - 1) * 1000, 1000));
    }
    // The stream asks the engine it serves whether to stop, as in a run.
    engine_.CancelFlag = false;
    stream_ = new TInFileStream(&engine_);
    stream_->AddRef();
    stream_->SpanSize = 1000;
    ASSERT_TRUE(stream_->Open(U16(work_ / "arc.7z.001"), 0, u""));
  }
  void TearDown() override {
    EXPECT_EQ(stream_->Release(), 0u);
    EngineTest::TearDown();
  }
  std::string ReadAll(uint32_t chunk) {
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;) {
      uint32_t got = 0;
      EXPECT_EQ(stream_->Read(buffer.data(), chunk, &got), S_OK);
      if (got == 0) return out;
      out.append(buffer.data(), got);
    }
  }

  std::string whole_;
  TInFileStream* stream_ = nullptr;
};

TEST_F(InStreamTest, ReadsAcrossVolumeEndsAsOneStream) {
  EXPECT_EQ(stream_->BaseName, U16(work_ / "arc.7z"));
  for (uint32_t chunk : {1u, 7u, 999u, 1000u, 1001u, 5000u}) {
    uint64_t position = 1;
    ASSERT_EQ(stream_->Seek(0, 0, &position), S_OK);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(ReadAll(chunk), whole_) << chunk;
  }
}

TEST_F(InStreamTest, SeeksCountAcrossTheWholeSet) {
  struct Case {
    int64_t offset;
    uint32_t origin;
    uint64_t expected;
  };
  const Case cases[] = {
      {0, 2, 3123},      // the end of the set, not of the first volume
      {-123, 2, 3000},   // from the end
      {2005, 0, 2005},   // into the third volume
      {-10, 1, 1995},    // from the current position
      {1000 + 6, 0, 1006},
  };
  for (const Case& c : cases) {
    uint64_t position = 0;
    ASSERT_EQ(stream_->Seek(c.offset, c.origin, &position), S_OK);
    EXPECT_EQ(position, c.expected);
    char byte = 0;
    uint32_t got = 0;
    if (c.expected < whole_.size()) {
      ASSERT_EQ(stream_->Read(&byte, 1, &got), S_OK);
      ASSERT_EQ(got, 1u);
      EXPECT_EQ(byte, whole_[c.expected]) << c.expected;
      ASSERT_EQ(stream_->Seek(-1, 1, &position), S_OK);
    } else {
      EXPECT_EQ(stream_->Read(&byte, 1, &got), S_OK);
      EXPECT_EQ(got, 0u);
    }
  }
  uint64_t position = 0;
  EXPECT_EQ(stream_->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_NE(stream_->Seek(-1, 0, &position), S_OK);
}

TEST_F(InStreamTest, VolumeChangesRaiseModeTenWithTheVolumePath) {
  std::vector<std::pair<int, std::string>> seen;
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string& file, const std::u16string& dest,
                        bool& proceed) {
    EXPECT_EQ(sender, &engine_);
    EXPECT_TRUE(dest.empty());
    EXPECT_FALSE(proceed);
    seen.emplace_back(mode, U8(file));
  };
  uint64_t position = 0;
  std::string buffer(1500, '\0');
  uint32_t got = 0;
  ASSERT_EQ(stream_->Seek(900, 0, &position), S_OK);
  ASSERT_EQ(stream_->Read(buffer.data(), 1500, &got), S_OK);  // 900..2399: volumes 1, 2, 3
  EXPECT_EQ(got, 1500u);
  EXPECT_EQ(buffer, whole_.substr(900, 1500));
  ASSERT_EQ(stream_->Read(buffer.data(), 10, &got), S_OK);  // stays in volume 3: no event
  ASSERT_EQ(stream_->Seek(0, 0, &position), S_OK);
  ASSERT_EQ(stream_->Read(buffer.data(), 10, &got), S_OK);  // back to volume 1
  const std::vector<std::pair<int, std::string>> expected = {
      {10, (work_ / "arc.7z.002").string()}, {10, (work_ / "arc.7z.003").string()},
      {10, (work_ / "arc.7z.001").string()}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InStreamTest, MissingVolumeRaisesModeElevenOnceAndAbortsEveryLaterRead) {
  fs::remove(work_ / "arc.7z.003");
  // The set's end is still that of its last volume.
  ASSERT_EQ(stream_->Release(), 0u);
  stream_ = new TInFileStream(&engine_);
  stream_->AddRef();
  stream_->SpanSize = 1000;
  ASSERT_TRUE(stream_->Open(U16(work_ / "arc.7z.001"), 0, u""));
  uint64_t position = 0;
  ASSERT_EQ(stream_->Seek(0, 2, &position), S_OK);
  EXPECT_EQ(position, 3123u);

  int missing = 0;
  engine_.OnBegin = [&](TSevenZip*, uint8_t mode, const std::u16string& file, const std::u16string&, bool&) {
    if (mode != 11) return;
    ++missing;
    EXPECT_EQ(U8(file), (work_ / "arc.7z.003").string());
  };
  ASSERT_EQ(stream_->Seek(1990, 0, &position), S_OK);
  std::string buffer(100, '\0');
  uint32_t got = 0;
  // The bytes before the gap arrive; the stop request comes with the next read.
  EXPECT_EQ(stream_->Read(buffer.data(), 100, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_TRUE(engine_.CancelFlag);
  for (int i = 0; i < 3; ++i) {
    got = 99;
    EXPECT_EQ(stream_->Read(buffer.data(), 100, &got), E_ABORT);
    EXPECT_EQ(got, 0u);
  }
  EXPECT_EQ(missing, 1);
}

TEST_F(InStreamTest, CancelFlagMakesEveryReadAbort) {
  engine_.CancelFlag = true;
  char byte;
  uint32_t got = 5;
  EXPECT_EQ(stream_->Read(&byte, 1, &got), E_ABORT);
  EXPECT_EQ(got, 0u);
}

TEST_F(InStreamTest, SingleFileStreamIsThePlainFile) {
  WriteFile(work_ / "one.7z", whole_);
  auto* single = new TInFileStream(&engine_);
  single->AddRef();
  ASSERT_TRUE(single->Open(U16(work_ / "one.7z"), 0, u""));
  uint64_t position = 0;
  EXPECT_EQ(single->Seek(0, 2, &position), S_OK);
  EXPECT_EQ(position, whole_.size());
  EXPECT_EQ(single->Seek(-3, 1, &position), S_OK);
  char bytes[8];
  uint32_t got = 0;
  EXPECT_EQ(single->Read(bytes, 8, &got), S_OK);
  EXPECT_EQ(std::string(bytes, got), whole_.substr(whole_.size() - 3));
  EXPECT_EQ(single->Release(), 0u);

  // A stream whose file could not be opened fails every read, set or not.
  for (const int64_t span : {0, 1000}) {
    auto* missing = new TInFileStream(&engine_);
    missing->AddRef();
    missing->SpanSize = span;
    EXPECT_FALSE(missing->Open(U16(work_ / "none.7z.001"), 0, u""));
    EXPECT_EQ(missing->Seek(0, 0, &position), span == 0 ? E_FAIL : S_OK);
    EXPECT_EQ(missing->Read(bytes, 8, &got), E_FAIL);
    EXPECT_EQ(missing->Release(), 0u);
  }
}

TEST_F(InStreamTest, OffersNoInterfaceThroughQueries) {
  for (const GUID& iid : {IID_IUnknown, IID_IInStream, IID_ISequentialInStream}) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(stream_->QueryInterface(iid, &object), E_NOTIMPL);
    EXPECT_EQ(object, nullptr);
  }
}

TEST_F(InStreamTest, ReadsThatFollowOneAnotherNeedNoSeek) {
  CallCounter counter;
  Env::SetDefault(&counter);
  EXPECT_EQ(ReadAll(700), whole_);
  const int whileReading = counter.seeks;
  uint64_t position = 0;
  ASSERT_EQ(stream_->Seek(1500, 0, &position), S_OK);
  std::string buffer(10, '\0');
  uint32_t got = 0;
  EXPECT_EQ(stream_->Read(buffer.data(), 10, &got), S_OK);
  Env::SetDefault(nullptr);
  EXPECT_EQ(whileReading, 0);
  EXPECT_EQ(counter.seeks, 1);  // back into volume 2: one seek, no position query
  EXPECT_EQ(buffer, whole_.substr(1500, 10));
}

// The set ends with the highest volume that is a file; other names beside
// it do not count, and only the candidates are looked at.
struct SetEndCase {
  const char* name;
  std::vector<std::string> planted;  // beside arc.7z.001 to .004; "name/" is a folder
  uint64_t setSize;
};
void PrintTo(const SetEndCase& c, std::ostream* os) { *os << c.name; }

class SetEndTest : public InStreamTest, public ::testing::WithParamInterface<SetEndCase> {};

TEST_P(SetEndTest, FoundWithOneListing) {
  for (const std::string& name : GetParam().planted) {
    if (name.back() == '/') {
      fs::create_directories(work_ / name);
    } else {
      WriteFile(work_ / name, "xyz");
    }
  }
  CallCounter counter;
  Env::SetDefault(&counter);
  TInFileStream* stream = new TInFileStream(&engine_);
  stream->AddRef();
  stream->SpanSize = 1000;
  EXPECT_TRUE(stream->Open(U16(work_ / "arc.7z.001"), 0, u""));
  Env::SetDefault(nullptr);
  EXPECT_EQ(stream->SetSizeFound(), GetParam().setSize);
  EXPECT_EQ(counter.listings, 1);
  // An Env that cannot list folders looks name by name instead.
  std::vector<std::u16string> names;
  if (Env::Default()->FolderNames(U16(work_), &names)) {
    EXPECT_LE(counter.fileLooks, 2);
  }
  stream->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Names, SetEndTest,
    ::testing::Values(SetEndCase{"JustTheSet", {}, 3123},
                      SetEndCase{"OtherNames", {"arc.7z.1000", "arc.7z.0x9", "arc.7z.256", "arc.7z", "xarc.7z.009"}, 3123},
                      SetEndCase{"AfterAGap", {"arc.7z.007"}, 6003},
                      SetEndCase{"FolderIsNoVolume", {"arc.7z.009/", "arc.7z.006"}, 5003}),
    [](const auto& info) { return std::string(info.param.name); });

// The window opens the archive before the run, and the run opens it again:
// the set's end is looked for once.
TEST_F(VolumeSetTest, OpenThenExtractLooksForTheSetEndOnce) {
  CallCounter counter;
  Env::SetDefault(&counter);
  Prepare(first_, root_ / "out");
  ASSERT_TRUE(engine_.OpenArchive());
  EXPECT_EQ(Run(), 0);
  Env::SetDefault(nullptr);
  EXPECT_EQ(counter.listings, 1);
  EXPECT_EQ(Tree(root_ / "out"), Tree(source_));
}

TEST(VolumeSuffixTest, ThreeDigits) {
  EXPECT_EQ(VolumeSuffix(1), u".001");
  EXPECT_EQ(VolumeSuffix(12), u".012");
  EXPECT_EQ(VolumeSuffix(255), u".255");
}

}  // namespace
}  // namespace tavro::testing
