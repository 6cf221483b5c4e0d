// The COM side of the engine: reference counts, interface queries, the
// plug-in's string allocation and the password answers, checked object by
// object (AddressSanitizer catches a double free or a leak in these).
#include <dlfcn.h>
#include <sys/stat.h>

#include "engine/archive_callbacks.h"
#include "fileio/file_streams.h"
#include "tests/engine/engine_test_support.h"

namespace tavro {

// Hands the tests the engine's output stream for a run and its current file name, the latter by
// reference so that a test can set the name a password request reports.
struct TSevenZipTestAccess {
  static TOutFileStream* OutStream(TSevenZip& engine) { return engine.OutStream; }
  static std::u16string& CurrentFileName(TSevenZip& engine) { return engine.CurrentFileName; }
};

namespace testing {
namespace {

TEST(ComStringTest, PluginAndEngineFreeEachOthersStrings) {
  // RTLD_LOCAL keeps the plug-in's own symbols out of the global scope, so its two string
  // functions are reached through dlsym alone and the plain calls below stay with the engine's.
  void* plugin = ::dlopen("/usr/lib/p7zip/7z.so", RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) GTEST_SKIP() << "no system plug-in";
  using Alloc = BSTR (*)(const wchar_t*);
  using Free = void (*)(BSTR);
  auto theirAlloc = reinterpret_cast<Alloc>(::dlsym(plugin, "SysAllocString"));
  auto theirFree = reinterpret_cast<Free>(::dlsym(plugin, "SysFreeString"));
  ASSERT_NE(theirAlloc, nullptr);
  ASSERT_NE(theirFree, nullptr);

  BSTR theirs = theirAlloc(L"abc\U0001F600");
  // A wchar_t holds a whole code point here, so the emoji counts once: three letters and one make
  // 4, while the UTF-16 form has 5 units.
  EXPECT_EQ(SysStringLen(theirs), 4u);
  EXPECT_EQ(BstrToUtf16(theirs), u"abc\U0001F600");
  SysFreeString(theirs);

  // The other direction: 6 UTF-16 units, the last two a surrogate pair, become 5 wide characters,
  // and the plug-in frees what the engine allocated.
  BSTR ours = Utf16ToBstr(u"p\u00e4ss\U0001F600");
  EXPECT_EQ(std::wstring(ours), L"p\u00e4ss\U0001F600");
  EXPECT_EQ(SysStringLen(ours), 5u);
  theirFree(ours);

  PROPVARIANT value{};
  value.vt = VT_BSTR;
  value.bstrVal = theirAlloc(L"x");
  // Clearing frees the plug-in's string with the engine's function, then resets both type and
  // pointer, so a second clear would find nothing to free.
  EXPECT_EQ(PropVariantClear(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  EXPECT_EQ(value.bstrVal, nullptr);
  ::dlclose(plugin);
}

// A null BSTR counts as the empty string: its length is 0, it converts to an empty text, and
// freeing it does nothing.
TEST(ComStringTest, NullStrings) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrToUtf16(nullptr), u"");
}

// Queries answer the right face and count it; other ids are refused.
template <typename T>
void ExpectQueries(T* object, std::initializer_list<GUID> offered, std::initializer_list<GUID> refused) {
  // A new object starts without a reference. This one holds it at 1, so after a query has raised
  // the count to 2, the Release through the face must answer 1 and the final one 0.
  object->AddRef();
  for (const GUID& iid : offered) {
    void* face = nullptr;
    ASSERT_EQ(object->QueryInterface(iid, &face), S_OK);
    ASSERT_NE(face, nullptr);
    // One more reference, taken and given back through the face itself.
    EXPECT_EQ(static_cast<IUnknown*>(face)->Release(), 1u);
  }
  for (const GUID& iid : refused) {
    // The pointer starts as a non-null dummy, so the check below proves that a refused query
    // writes null instead of leaving the caller's value alone.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(iid, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
  }
  EXPECT_EQ(object->Release(), 0u);
}

TEST(ComObjectTest, InterfaceQueries) {
  const GUID openVolumeCallback = PluginInterfaceId(0x06, 0x30);
  ExpectQueries(new TArchiveOpenCallback(), {IID_IUnknown, IID_IArchiveOpenCallback, IID_ICryptoGetTextPassword},
                {openVolumeCallback, IID_IArchiveExtractCallback});
  ExpectQueries(new TArchiveExtractCallback(),
                {IID_IUnknown, IID_IArchiveExtractCallback, IID_ICryptoGetTextPassword},
                {IID_IArchiveOpenCallback, IID_IInStream});
  // The output stream offers the seekable interface only; a query for the sequential one is
  // refused.
  ExpectQueries(new TOutFileStream(), {IID_IUnknown, IID_IOutStream}, {IID_ISequentialOutStream, IID_IInStream});
}

TEST(ComObjectTest, PasswordFaceAnswersThroughTheSameObject) {
  auto* callback = new TArchiveExtractCallback();
  callback->AddRef();
  void* face = nullptr;
  ASSERT_EQ(callback->QueryInterface(IID_ICryptoGetTextPassword, &face), S_OK);
  auto* password = static_cast<ICryptoGetTextPassword*>(face);
  // Another non-null dummy: with no current engine there is nobody to ask, yet the request
  // succeeds and must overwrite the answer with null.
  BSTR answer = reinterpret_cast<BSTR>(1);
  CurrentEngine = nullptr;
  EXPECT_EQ(password->CryptoGetTextPassword(&answer), S_OK);
  EXPECT_EQ(answer, nullptr);
  // The password face shares the callback's count, so releasing it leaves the reference taken at
  // the start.
  EXPECT_EQ(password->Release(), 1u);
  EXPECT_EQ(callback->Release(), 0u);
}

class EnginePartsTest : public EngineTest {};

TEST_F(EnginePartsTest, ItemStreamQueriesAreAnsweredByTheRunsOutputStream) {
  // The item stream is made without arguments and finds its output stream through CurrentEngine,
  // which therefore has to be set first.
  CurrentEngine = &engine_;
  TOutFileStream* out = TSevenZipTestAccess::OutStream(engine_);
  auto* item = new TSequentialOutStream();
  item->AddRef();
  void* face = nullptr;
  ASSERT_EQ(item->QueryInterface(IID_IOutStream, &face), S_OK);
  // The face belongs to the engine's output stream, not to the item, so the reference it carries
  // is counted there and the item's own count stays at 1.
  EXPECT_EQ(face, static_cast<IOutStream*>(out));
  // The engine's own reference keeps the output stream alive through this.
  EXPECT_EQ(static_cast<IUnknown*>(face)->Release(), 1u);
  EXPECT_EQ(item->QueryInterface(IID_ISequentialOutStream, &face), E_NOINTERFACE);
  EXPECT_EQ(item->Release(), 0u);
}

TEST_F(EnginePartsTest, ItemStreamWritesThroughTheOutputStream) {
  CurrentEngine = &engine_;
  TOutFileStream* out = TSevenZipTestAccess::OutStream(engine_);
  ASSERT_TRUE(out->Open(U16(work_ / "item.bin"), false));
  auto* item = new TSequentialOutStream();
  item->AddRef();
  uint32_t written = 9;
  EXPECT_EQ(item->Write("abc", 3, &written), S_OK);
  EXPECT_EQ(written, 3u);
  // An empty write is a success that sets the count, here from 3 to 0.
  EXPECT_EQ(item->Write("", 0, &written), S_OK);
  EXPECT_EQ(written, 0u);
  uint64_t position = 77;
  EXPECT_EQ(item->Seek(0, 0, &position), S_OK);
  EXPECT_EQ(position, 77u);  // it reports nothing
  EXPECT_EQ(item->Release(), 0u);
  // The file takes its name only when it is complete.
  EXPECT_FALSE(fs::exists(work_ / "item.bin"));
  ASSERT_TRUE(out->Commit(nullptr, 0));
  EXPECT_EQ(Tree(work_), (std::map<std::string, std::string>{{"item.bin", "abc"}}));
  // A write the file refuses fails the item's stream.
  item = new TSequentialOutStream();
  // After the commit the output stream takes no more bytes, and the item passes that failure on as
  // kWriteFailed.
  item->AddRef();
  EXPECT_EQ(item->Write("abc", 3, &written), kWriteFailed);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(item->Release(), 0u);
}

TEST_F(EnginePartsTest, OutputStreamSeekAndSetSize) {
  auto* out = new TOutFileStream();
  out->AddRef();
  ASSERT_TRUE(out->Open(U16(work_ / "o.bin"), false));
  uint32_t written = 0;
  ASSERT_EQ(out->Write("0123456789", 10, &written), S_OK);
  // Shorter than the position: the pointer stays beyond the new end.
  EXPECT_EQ(out->SetSize(4), S_OK);
  uint64_t position = 0;
  // Origin 1 with distance 0 asks for the current position: still 10, although the file now ends
  // at 4.
  EXPECT_EQ(out->Seek(0, 1, &position), S_OK);
  EXPECT_EQ(position, 10u);
  // Origins run from 0 to 2 (start, current, end); 3 is refused as an invalid function.
  EXPECT_EQ(out->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
  ASSERT_TRUE(out->Commit(nullptr, 0));
  // The commit keeps the size that was set and does not stretch the file to the position at 10.
  // With the file gone from the stream, another SetSize fails.
  EXPECT_EQ(fs::file_size(work_ / "o.bin"), 4u);
  EXPECT_EQ(out->SetSize(4), E_FAIL);
  EXPECT_EQ(out->Release(), 0u);
}

TEST_F(EnginePartsTest, RoomSetAsideForAnItemIsGivenBackWhenLessArrives) {
  // A damaged archive may bring fewer bytes than an item's size promises.
  Env* env = Env::Default();
  TOutFileStream::Place place;
  ASSERT_TRUE(env->OpenFolderHandle(U16(work_), &place.Folder));
  place.Name = u"big.bin";
  place.Path = U16(work_ / "big.bin");
  // 64 MiB are promised and five bytes written, so nearly all of the room has to be given back.
  place.Size = 64 << 20;
  auto* out = new TOutFileStream();
  out->AddRef();
  ASSERT_TRUE(out->OpenIn(place));
  uint32_t written = 0;
  ASSERT_EQ(out->Write("short", 5, &written), S_OK);
  ASSERT_TRUE(out->Commit(nullptr, 0));
  EXPECT_EQ(out->Release(), 0u);
  // The test opened the folder handle and closes it itself, once the commit is done and the stream
  // released.
  env->CloseFolderHandle(place.Folder);
  EXPECT_EQ(ReadFileBytes(work_ / "big.bin"), "short");
  struct stat st;
  ASSERT_EQ(::stat((work_ / "big.bin").c_str(), &st), 0);
  // The file's length would read 5 even with blocks still reserved past its end, so the allocation
  // itself is checked. st_blocks counts units of 512 bytes; the limit of 1 MiB leaves the file
  // system some slack but is far below the 64 MiB.
  EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the room set aside stays allocated";
}

TEST_F(EnginePartsTest, PasswordRequestsAskTheHandlerEachTime) {
  CurrentEngine = &engine_;
  TSevenZipTestAccess::CurrentFileName(engine_) = u"dir/item.txt";
  int asked = 0;
  engine_.OnPassword = [&](TSevenZip* sender, const std::u16string& file, std::u16string& password) {
    EXPECT_EQ(sender, &engine_);
    EXPECT_EQ(file, u"dir/item.txt");
    EXPECT_TRUE(password.empty());
    // The first request leaves the password empty and the second fills it in. The check above it
    // shows that the handler gets an empty string on both calls.
    if (++asked == 2) password = u"s\u00e9same";
  };
  auto* callback = new TArchiveOpenCallback();
  callback->AddRef();
  BSTR answer = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(callback->CryptoGetTextPassword(&answer), S_OK);
  EXPECT_EQ(answer, nullptr);  // an empty answer is no string at all
  EXPECT_EQ(callback->CryptoGetTextPassword(&answer), S_OK);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(std::wstring(answer), L"s\u00e9same");
  // The answer belongs to whoever asked, so the test frees it as the plug-in would.
  SysFreeString(answer);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(callback->Release(), 0u);
}

TEST_F(EnginePartsTest, NewEngineLooksForThePluginBesideTheExecutable) {
  TSevenZip fresh;
  // The link /proc/self/exe leads to the running test program. The folder is expected with its
  // closing slash, so a file name can be appended directly.
  EXPECT_EQ(U8(fresh.DLLDir), fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
  EXPECT_FALSE(fresh.IsOpen());
  EXPECT_FALSE(fresh.CancelFlag);
  EXPECT_FALSE(fresh.CanUac);
  EXPECT_EQ(fresh.VssMode, TVssMode::vsmNone);
}

}  // namespace
}  // namespace testing
}  // namespace tavro
