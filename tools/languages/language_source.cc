#include <charconv>
#include <map>

#include "platform/utf.h"
#include "tools/languages/code_page.h"
#include "tools/languages/language_catalogue.h"
#include "tools/languages/language_texts.h"

namespace tavro::languages {
namespace {

class ProblemSink {
 public:
  ProblemSink(const std::string& path, Problems* problems) : path_(path), problems_(problems) {}
  void Add(int line, const std::string& text) {
    problems_->push_back(path_ + ":" + std::to_string(line) + ": " + text);
  }

 private:
  const std::string& path_;
  Problems* problems_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Resolves \r \n \\ \xHH; returns false (with a message) on anything else.
bool Unescape(std::string_view raw, std::string* out, std::string* message) {
  out->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out->push_back(raw[i]);
      continue;
    }
    if (i + 1 >= raw.size()) {
      *message = "a lone backslash ends the text; write \\\\ for a backslash";
      return false;
    }
    char e = raw[++i];
    if (e == 'r') {
      out->push_back('\r');
    } else if (e == 'n') {
      out->push_back('\n');
    } else if (e == '\\') {
      out->push_back('\\');
    } else if (e == 'x' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 &&
               HexValue(raw[i + 2]) >= 0) {
      out->push_back(char(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2])));
      i += 2;
    } else if (e == 'x') {
      *message = "\\x must be followed by two hexadecimal digits";
      return false;
    } else {
      *message = std::string("unknown escape \\") + e + " (known: \\r \\n \\\\ \\xHH)";
      return false;
    }
  }
  return true;
}

bool ParseNumber(std::string_view text, int* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsLowerHex4(std::string_view id) {
  if (id.size() != 4) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

std::optional<LanguageTexts> ParseLanguageSource(std::string_view source, const std::string& path,
                                                 Problems* problems) {
  ProblemSink sink(path, problems);
  const size_t problems_before = problems->size();
  LanguageTexts texts;
  std::map<std::string, std::string> header;
  int expected_id = 1;
  int line_number = 0;
  int last_line = 0;

  while (!source.empty()) {
    size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    ++line_number;
    last_line = line_number;
    if (!line.empty() && line.back() == '\r') {
      sink.Add(line_number, "line ends in a carriage return; save the file with LF line ends");
      line.remove_suffix(1);
    }
    if (Trim(line).empty() || line.front() == '#') continue;

    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      sink.Add(line_number, "expected \"key = value\" or \"id = text\"");
      continue;
    }
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view raw = line.substr(equals + 1);
    if (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);

    int id = 0;
    if (!ParseNumber(key, &id)) {
      if (expected_id > 1) {
        sink.Add(line_number, "header line \"" + std::string(key) + "\" after the texts");
        continue;
      }
      std::string name(key);
      if (name != "language" && name != "index" && name != "language-id" && name != "code-page") {
        sink.Add(line_number, "unknown header key \"" + name +
                                  "\" (known: language, index, language-id, code-page)");
      } else if (header.count(name) != 0) {
        sink.Add(line_number, "header key \"" + name + "\" given twice");
      } else {
        header[name] = std::string(Trim(raw));
        if (name == "index") texts.index_line = line_number;
        if (name == "language-id") texts.language_id_line = line_number;
        if (name == "code-page") texts.code_page_line = line_number;
      }
      continue;
    }

    if (id > kStringCount) {
      sink.Add(line_number, "id " + std::to_string(id) + " is past the last id, " +
                                std::to_string(kStringCount));
      continue;
    }
    if (id < expected_id) {
      sink.Add(line_number, "id " + std::to_string(id) + " out of order or repeated; id " +
                                std::to_string(expected_id) + " was expected");
      continue;
    }
    if (id > expected_id) {
      // Report the gap once and go on from this id, so one slip gives one message.
      sink.Add(line_number, "id " + std::to_string(id) + " where id " +
                                std::to_string(expected_id) + " was expected; " +
                                (id - 1 == expected_id ? "id " + std::to_string(expected_id)
                                                       : "ids " + std::to_string(expected_id) +
                                                             " to " + std::to_string(id - 1)) +
                                " missing");
      texts.strings.resize(size_t(id - 1));
      texts.string_lines.resize(size_t(id - 1));
      expected_id = id;
    }
    if (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) {
      sink.Add(line_number, "text ends in a blank; write \\x20 if it belongs to the text");
    }
    std::string text;
    std::string message;
    if (!Unescape(raw, &text, &message)) {
      sink.Add(line_number, message);
    } else if (text.find('\0') != std::string::npos) {
      sink.Add(line_number, "\\x00 would split the string in two");
    } else if (!utf::IsValidUtf8(text)) {
      sink.Add(line_number, "text is not valid UTF-8");
    }
    texts.strings.push_back(text);
    texts.string_lines.push_back(line_number);
    ++expected_id;
  }

  if (expected_id <= kStringCount) {
    sink.Add(last_line, "texts end before id " + std::to_string(expected_id) + "; ids " +
                            std::to_string(expected_id) + " to " + std::to_string(kStringCount) +
                            " are missing");
  }
  for (const char* key : {"language", "index", "language-id", "code-page"}) {
    if (header.count(key) == 0 || header[key].empty()) {
      sink.Add(0, std::string("header key \"") + key + "\" missing");
    }
  }
  texts.name = header["language"];
  texts.language_id = header["language-id"];
  texts.code_page = header["code-page"];
  if (!header["index"].empty() && !ParseNumber(header["index"], &texts.index)) {
    sink.Add(texts.index_line, "index \"" + header["index"] + "\" is not a number");
  }
  if (problems->size() != problems_before) return std::nullopt;
  return texts;
}

void CheckLanguage(const LanguageTexts& texts, const LanguageTexts* english,
                   const std::string& path, Problems* problems) {
  ProblemSink sink(path, problems);
  if (texts.index < 1 || texts.index > kLanguageCount) {
    sink.Add(texts.index_line, "index " + std::to_string(texts.index) + " is outside 1 to " +
                                   std::to_string(kLanguageCount));
    return;
  }
  const CatalogueLanguage& place = LanguageAt(texts.index);
  auto line_of = [&texts](size_t k) {
    return k < texts.string_lines.size() ? texts.string_lines[k] : 0;
  };
  const std::string where =
      "language " + std::to_string(texts.index) + " (" + std::string(place.name) + ")";

  if (!IsLowerHex4(texts.language_id)) {
    sink.Add(texts.language_id_line,
             "language-id \"" + texts.language_id +
                 "\" must be four hexadecimal digits in lower case, like 0409");
  } else if ((std::stoul(texts.language_id, nullptr, 16) & 0x3FF) != place.primary_language) {
    sink.Add(texts.language_id_line,
             "language-id " + texts.language_id + " is not a language id of " + where);
  }

  std::optional<unsigned> code_page = CodePageNumber(texts.code_page);
  if (!code_page || *code_page != place.code_page) {
    sink.Add(texts.code_page_line, "code-page \"" + texts.code_page +
                                       "\" is not the code page of " + where + ", " +
                                       std::to_string(place.code_page));
  } else if (!CodePageKnown(texts.code_page)) {
    sink.Add(texts.code_page_line, "code-page \"" + texts.code_page + "\" is unknown to iconv");
  } else {
    for (size_t k = 0; k < texts.strings.size(); ++k) {
      if (!EncodeUtf8As(texts.strings[k], texts.code_page)) {
        sink.Add(line_of(k), "id " + std::to_string(k + 1) + " holds a character that " +
                                 texts.code_page + " cannot encode");
      }
    }
  }

  if (english == nullptr || english == &texts) return;
  for (size_t k = 0; k < texts.strings.size() && k < english->strings.size(); ++k) {
    const std::string& ours = texts.strings[k];
    const std::string& theirs = english->strings[k];
    const std::string id = "id " + std::to_string(k + 1);
    if ((ours == kUndefined) != (theirs == kUndefined)) {
      sink.Add(line_of(k),
               id + (theirs == kUndefined ? " must be {undefined}, as in English"
                                          : " is {undefined}, but English has a text there"));
      continue;
    }
    if (ours.empty() != theirs.empty()) {
      sink.Add(line_of(k), id + (theirs.empty() ? " must be empty, as in English"
                                                : " is empty, but English has a text there"));
      continue;
    }
    bool wanted = PlaceholderExpected(texts.index, int(k + 1),
                                      theirs.find(kProductPlaceholder) != std::string::npos);
    bool present = ours.find(kProductPlaceholder) != std::string::npos;
    if (wanted && !present) {
      sink.Add(line_of(k), id + " lacks \"%Tavro Product%\", which stands there in English");
    } else if (!wanted && present) {
      sink.Add(line_of(k), id + " holds \"%Tavro Product%\", which does not belong there");
    }
    if (Count(theirs, "&") > 0 && (Count(ours, "&") != 1 || Count(ours, "&&") != 0)) {
      sink.Add(line_of(k), id + " needs exactly one accelerator mark \"&\", as the English has");
    }
  }
}

}  // namespace tavro::languages
