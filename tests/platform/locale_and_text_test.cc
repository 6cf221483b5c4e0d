/*
 * Checks, mostly with tables of input and expected output, how locale names become Windows
 * language ids, how text passes between charsets and UTF-16, and how the UTF conversions treat
 * broken input. The locale tests change the environment through ScopedEnv, which restores it at
 * the end of each block. Byte strings are split after a hex escape where the next letter would
 * otherwise be read as another hex digit, as in "\xdf" "e".
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/linux/codepage.h"
#include "platform/linux/locale_ids.h"
#include "platform/utf.h"
#include "tests/platform/env_test_support.h"

namespace tavro {
namespace {

using testing::ScopedEnv;

// The charset and the @ modifier do not affect the id, and DE_de shows that case does not either.
// A territory without an id of its own falls back to its language, so de_BE gives 0407 like plain
// de. An unknown language, C, POSIX and an empty name all give 0409.
TEST(LocaleIds, LanguageAndTerritoryGiveTheWindowsId) {
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "0407"}, {"de_AT", "0c07"},          {"de_CH.ISO-8859-1", "0807"},
      {"de_LU", "1007"},       {"de_LI", "1407"},          {"de_BE.UTF-8", "0407"},
      {"de", "0407"},          {"fr_CA.UTF-8", "0c0c"},    {"fr_BE@euro", "080c"},
      {"pt_BR.UTF-8", "0416"}, {"pt_PT", "0816"},          {"zh_TW.BIG5", "0404"},
      {"zh_CN.GB18030", "0804"}, {"zh_HK", "0c04"},        {"zh_SG", "1004"},
      {"ja_JP.EUC-JP", "0411"}, {"ko_KR.EUC-KR", "0412"},  {"he_IL.UTF-8", "040d"},
      {"ar_EG", "0c01"},       {"ar_QA", "4001"},          {"ar_SA", "0401"},
      {"es_ES.UTF-8", "0c0a"}, {"es_MX", "080a"},          {"es_PR", "500a"},
      {"nb_NO.UTF-8", "0414"}, {"nn_NO", "0814"},          {"sv_FI", "081d"},
      {"nl_BE", "0813"},       {"it_CH", "0810"},          {"fi_FI", "040b"},
      {"da_DK", "0406"},       {"ru_RU.KOI8-R", "0419"},   {"uk_UA", "0422"},
      {"tr_TR", "041f"},       {"el_GR", "0408"},          {"sl_SI", "0424"},
      {"en_GB.UTF-8", "0809"}, {"en_US", "0409"},          {"C", "0409"},
      {"POSIX", "0409"},       {"C.UTF-8", "0409"},        {"", "0409"},
      {"xx_YY", "0409"},       {"DE_de", "0407"},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(LanguageIdForLocale(name), id) << name;
}

// Each block sets or clears all three variables, so the result does not depend on the environment
// the tests run in.
TEST(LocaleIds, MessagesLocaleComesFromLcAllThenLcMessagesThenLang) {
  {
    ScopedEnv all("LC_ALL", "fr_FR.UTF-8"), messages("LC_MESSAGES", "de_DE"), lang("LANG", "ja_JP");
    EXPECT_EQ(MessagesLocaleName(), "fr_FR.UTF-8");
  }
  {
    // LC_ALL is set but empty here, which must count the same as unset, so LC_MESSAGES decides.
    ScopedEnv all("LC_ALL", ""), messages("LC_MESSAGES", "de_DE"), lang("LANG", "ja_JP");
    EXPECT_EQ(MessagesLocaleName(), "de_DE");
  }
  {
    ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt), lang("LANG", "ja_JP");
    EXPECT_EQ(MessagesLocaleName(), "ja_JP");
  }
  {
    // With nothing set the name is empty, which the id table above maps to 0409.
    ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt), lang("LANG", std::nullopt);
    EXPECT_EQ(MessagesLocaleName(), "");
  }
}

TEST(CodePage, DecodesTheCharsetUpToTheFirstNul) {
  using linux_text::DecodeCharset;
  EXPECT_EQ(DecodeCharset("WINDOWS-1252", "Gr\xfc\xdf" "e \x80"), u"Grüße €");
  EXPECT_EQ(DecodeCharset("CP932", "\x82\xa0\x93\xfa\x96\x7b"), u"あ日本");
  EXPECT_EQ(DecodeCharset("CP1255", "\xf9\xec\xe5\xed"), u"שלום");
  EXPECT_EQ(DecodeCharset("CP1255", "\xf9\xff\xed"), u"ש\xfffdם");  // 0xff is unassigned
  EXPECT_EQ(DecodeCharset("UTF-8", "a\xc3\xa4" "b"), u"aäb");
  // The explicit length carries the bytes past the NUL into the call; a plain literal would end at
  // "ab" and prove nothing.
  EXPECT_EQ(DecodeCharset("UTF-8", std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(DecodeCharset("WINDOWS-1252", std::string("\0ab", 3)), u"");
  EXPECT_EQ(DecodeCharset("UTF-8", ""), u"");
  // Bytes that do not decode stand as U+FFFD; the rest is kept.
  EXPECT_EQ(DecodeCharset("UTF-8", "a\xff" "b"), u"a\xfffd" "b");
  // 0x82 starts a two-byte character in CP932, so without its second byte it is broken input.
  EXPECT_EQ(DecodeCharset("CP932", "a\x82"), u"a\xfffd");
  // Two bytes of an unfinished three-byte sequence give one U+FFFD, not one for each byte.
  EXPECT_EQ(DecodeCharset("UTF-8", "\xe3\x81"), u"\xfffd");
}

TEST(CodePage, EncodesWithAQuestionMarkForWhatTheCharsetLacks) {
  using linux_text::EncodeCharset;
  EXPECT_EQ(EncodeCharset("WINDOWS-1252", u"Grüße €"), "Gr\xfc\xdf" "e \x80");
  EXPECT_EQ(EncodeCharset("WINDOWS-1252", u"a日b"), "a?b");
  EXPECT_EQ(EncodeCharset("WINDOWS-1252", u"a\U0001F600b"), "a?b");  // a pair: one '?'
  EXPECT_EQ(EncodeCharset("CP932", u"日本"), "\x93\xfa\x96\x7b");
  EXPECT_EQ(EncodeCharset("UTF-8", u"/tmp/ä"), "/tmp/\xc3\xa4");
}

// Exactly what the lenient encoder would write, or nothing: the packer's rule
// for the texts it stores in a language's code page.
TEST(CodePage, EncodesExactlyOrNotAtAll) {
  using linux_text::EncodeCharsetExactly;
  // nullopt means refused, which differs from an empty result: empty text encodes to an empty
  // string. A charset that does not exist is refused too, even for plain ASCII text.
  const struct {
    const char* charset;
    std::u16string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"WINDOWS-1252", u"Grüße €", "Gr\xfc\xdf" "e \x80"},
      {"WINDOWS-1252", u"a日b", std::nullopt},
      {"WINDOWS-1252", u"a\U0001F600", std::nullopt},
      {"CP932", u"日本", "\x93\xfa\x96\x7b"},
      {"UTF-8", u"/tmp/ä", "/tmp/\xc3\xa4"},
      {"UTF-8", std::u16string(1, char16_t(0xDC00)), std::nullopt},  // a lone surrogate has no encoding
      {"NO-SUCH-CHARSET", u"a", std::nullopt},
      {"WINDOWS-1252", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeCharsetExactly(c.charset, c.text), c.bytes) << c.charset;
  EXPECT_TRUE(linux_text::CharsetKnown("CP1255"));
  EXPECT_FALSE(linux_text::CharsetKnown("NO-SUCH-CHARSET"));
}

// One rule for every conversion: whatever is broken becomes U+FFFD, and
// the validity check rejects exactly what would be replaced.
TEST(Utf, EveryConversionMendsBrokenInputTheSameWay) {
  // A broken sequence becomes a single U+FFFD, and the byte that cuts it short is kept: E6 97
  // followed by x gives U+FFFD and x. The written replacement row is valid although its output
  // holds U+FFFD, so validity cannot be judged by looking for that character in the result.
  const struct {
    const char* name;
    std::string utf8;      // input
    std::u16string utf16;  // Utf8ToUtf16
    bool valid;
  } from_utf8[] = {
      {"plain", "a/\xc3\xa4/\xe6\x97\xa5/\xf0\x9f\x98\x80", u"a/ä/日/\U0001F600", true},
      {"written replacement", "\xef\xbf\xbd", u"\xfffd", true},
      {"overlong", "\xc0\xaf", u"\xfffd", false},
      {"encoded surrogate", "\xed\xa0\x80x", u"\xfffdx", false},
      {"cut short", "\xe6\x97x", u"\xfffdx", false},
      {"cut short at the end", "a\xe6\x97", u"a\xfffd", false},
      {"stray continuation", "\x80", u"\xfffd", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\xfffd", false},
      {"invalid lead", "\xff" "b", u"\xfffd" "b", false},
  };
  for (const auto& c : from_utf8) {
    EXPECT_EQ(utf::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(utf::IsValidUtf8(c.utf8), c.valid) << c.name;
  }
  // Made from single code units because a universal character name may not denote a surrogate. In
  // the order D83D DE00 they would form U+1F600; swapped, neither has its partner and each becomes
  // its own U+FFFD.
  const std::u16string lone_high(1, char16_t(0xD83D)), lone_low(1, char16_t(0xDE00));
  const struct {
    const char* name;
    std::u16string utf16;
    std::string utf8;
    std::u32string utf32;
  } from_utf16[] = {
      {"pair", u"x\U0001F600", "x\xf0\x9f\x98\x80", U"x\U0001F600"},
      {"lone high surrogate", lone_high + u"x", "\xef\xbf\xbdx", U"\xfffdx"},
      {"lone low surrogate", u"x" + lone_low, "x\xef\xbf\xbd", U"x\xfffd"},
      {"swapped pair", lone_low + lone_high, "\xef\xbf\xbd\xef\xbf\xbd", U"\xfffd\xfffd"},
  };
  for (const auto& c : from_utf16) {
    // Both targets are checked from the same input, so UTF-8 and UTF-32 must agree on what is
    // replaced.
    EXPECT_EQ(utf::Utf16ToUtf8(c.utf16), c.utf8) << c.name;
    EXPECT_EQ(utf::Utf16ToUtf32(c.utf16), c.utf32) << c.name;
  }
  EXPECT_EQ(utf::Utf32ToUtf16(U"a\U0001F600"), u"a\U0001F600");
  // A surrogate value and the first value past U+10FFFF: neither is a character, and each is
  // replaced separately.
  EXPECT_EQ(utf::Utf32ToUtf16(std::u32string{char32_t(0xD800), char32_t(0x110000)}), u"\xfffd\xfffd");
}

TEST(Utf8, RoundTripsAndMendsBrokenInput) {
  using utf::Utf16ToUtf8;
  using utf::Utf8ToUtf16;
  const std::u16string text = u"a/ä/日/\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  // The round trip holds only for well-formed text. A lone surrogate is written as EF BF BD, the
  // UTF-8 form of U+FFFD, so the original unit cannot be recovered.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(Utf8ToUtf16("\xc0\xaf"), u"\xfffd");  // overlong "/"
  EXPECT_EQ(Utf8ToUtf16("\xed\xa0\x80x"), u"\xfffdx");  // encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xe6\x97x"), u"\xfffdx");  // cut short
}

}  // namespace
}  // namespace tavro
