#include "tools/pack/version_info.h"
#include "tools/pack/byte_order.h"

#include "platform/utf.h"

namespace tavro::pack {
namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFileFlagsMask = 0x3F;
constexpr uint32_t kOsWindows32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr uint32_t kTypeApplication = 1;       // VFT_APP
constexpr size_t kFixedSize = 52;
// US English, Unicode: the one table a package carries.
constexpr char kTableKey[] = "040904B0";
constexpr uint16_t kLanguage = 0x0409;
constexpr uint16_t kCodePage = 1200;

void Align4(std::string& b) { b.resize((b.size() + 3) / 4 * 4, '\0'); }
void AddUtf16(std::string& b, std::u16string_view text) {
  for (char16_t c : text) Add16(b, uint16_t(c));
  Add16(b, 0);
}

// One node: length, value length, type, key, padding, value, padding,
// children. The length covers the node without the padding after it.
std::string Node(std::string_view key, uint16_t value_length, bool text, const std::string& value,
                 const std::vector<std::string>& children) {
  std::string out(6, '\0');
  AddUtf16(out, utf::Utf8ToUtf16(key));
  Align4(out);
  out += value;
  for (const std::string& child : children) {
    Align4(out);
    out += child;
  }
  out[0] = char(out.size() & 0xFF);
  out[1] = char(out.size() >> 8);
  out[2] = char(value_length & 0xFF);
  out[3] = char(value_length >> 8);
  out[4] = text ? 1 : 0;
  return out;
}

std::string Fixed(const VersionInfo& info) {
  std::string out;
  Add32(out, kFixedSignature);
  Add32(out, kFixedStructVersion);
  for (const VersionNumbers* v : {&info.file_version, &info.product_version}) {
    Add32(out, uint32_t((*v)[0]) << 16 | (*v)[1]);
    Add32(out, uint32_t((*v)[2]) << 16 | (*v)[3]);
  }
  Add32(out, kFileFlagsMask);
  Add32(out, 0);
  Add32(out, kOsWindows32);
  Add32(out, kTypeApplication);
  Add32(out, 0);
  Add32(out, 0);
  Add32(out, 0);
  return out;
}

struct Parsed {
  std::string key;  // UTF-8
  std::string_view value;
  bool text = false;
  std::vector<Parsed> children;
};

// Nothing for a node whose lengths do not fit `data` from `at`.
std::optional<Parsed> ParseNode(std::string_view data, size_t at, int depth) {
  if (depth > 4 || at > data.size() || data.size() - at < 6) return std::nullopt;
  const size_t length = Get16(data, at);
  if (length < 6 || length > data.size() - at) return std::nullopt;
  const std::string_view node = data.substr(at, length);
  Parsed parsed;
  parsed.text = Get16(node, 4) == 1;
  std::u16string key;
  size_t k = 6;
  for (; k + 1 < node.size() && Get16(node, k) != 0; k += 2) key += char16_t(Get16(node, k));
  if (k + 1 >= node.size()) return std::nullopt;
  parsed.key = utf::Utf16ToUtf8(key);
  size_t value_at = (k + 2 + 3) / 4 * 4;
  const size_t value_size = parsed.text ? 2 * size_t(Get16(node, 2)) : Get16(node, 2);
  if (value_at > node.size()) value_at = node.size();
  if (node.size() - value_at < value_size) return std::nullopt;
  parsed.value = node.substr(value_at, value_size);
  for (size_t child = (value_at + value_size + 3) / 4 * 4; child < node.size();) {
    auto c = ParseNode(node, child, depth + 1);
    if (!c) return std::nullopt;
    child = (child + Get16(node, child) + 3) / 4 * 4;
    parsed.children.push_back(std::move(*c));
  }
  return parsed;
}

std::string TextOf(std::string_view value) {
  std::u16string text;
  for (size_t k = 0; k + 1 < value.size(); k += 2) {
    const char16_t c = char16_t(Get16(value, k));
    if (c == 0) break;
    text += c;
  }
  return utf::Utf16ToUtf8(text);
}

}  // namespace

std::string VersionInfo::Text(std::string_view name) const {
  for (const auto& [key, text] : strings) {
    if (key == name) return text;
  }
  return {};
}

std::optional<VersionNumbers> ParseVersionNumbers(std::string_view text) {
  VersionNumbers numbers{};
  size_t at = 0;
  for (size_t part = 0;; ++part) {
    if (part == numbers.size() || at == text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
    uint32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value = value * 10 + uint32_t(text[at] - '0');
      if (value > 0xFFFF) return std::nullopt;
    }
    numbers[part] = uint16_t(value);
    if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9') {
      ++at;
      continue;
    }
    // A dot that no number follows, or a digit right after the fourth, is
    // a typing slip, not a suffix.
    if (at < text.size() && text[at] == '.') return std::nullopt;
    return numbers;
  }
}

std::string VersionText(const VersionNumbers& numbers) {
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]) + "." +
         std::to_string(numbers[3]);
}

std::string VersionResourceData(const VersionInfo& info) {
  std::vector<std::string> strings;
  for (const auto& [key, text] : info.strings) {
    const std::u16string value = utf::Utf8ToUtf16(text);
    std::string bytes;
    AddUtf16(bytes, value);
    strings.push_back(Node(key, uint16_t(value.size() + 1), true, bytes, {}));
  }
  const std::string table = Node(kTableKey, 0, true, "", strings);
  const std::string string_info = Node("StringFileInfo", 0, true, "", {table});
  std::string translation;
  Add16(translation, kLanguage);
  Add16(translation, kCodePage);
  const std::string var = Node("Translation", uint16_t(translation.size()), false, translation, {});
  const std::string var_info = Node("VarFileInfo", 0, true, "", {var});
  return Node("VS_VERSION_INFO", uint16_t(kFixedSize), false, Fixed(info), {string_info, var_info});
}

std::optional<VersionInfo> ParseVersionResource(std::string_view data) {
  auto root = ParseNode(data, 0, 0);
  if (!root || root->key != "VS_VERSION_INFO") return std::nullopt;
  VersionInfo info;
  if (root->value.size() >= kFixedSize && Get32(root->value, 0) == kFixedSignature) {
    for (int k = 0; k < 2; ++k) {
      VersionNumbers& v = k == 0 ? info.file_version : info.product_version;
      const uint32_t high = Get32(root->value, 8 + 8 * size_t(k));
      const uint32_t low = Get32(root->value, 12 + 8 * size_t(k));
      v = {uint16_t(high >> 16), uint16_t(high), uint16_t(low >> 16), uint16_t(low)};
    }
  }
  for (const Parsed& child : root->children) {
    if (child.key != "StringFileInfo") continue;
    for (const Parsed& table : child.children)
      for (const Parsed& string : table.children) info.strings.emplace_back(string.key, TextOf(string.value));
  }
  return info;
}

}  // namespace tavro::pack
