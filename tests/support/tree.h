// What a folder holds, for comparing whole trees in one expectation.
#ifndef TAVRO_TESTS_SUPPORT_TREE_H_
#define TAVRO_TESTS_SUPPORT_TREE_H_

#include <filesystem>
#include <map>
#include <string>

namespace tavro::testing {

// Every entry below root, hidden ones included: relative path -> "<dir>",
// "-> target" for a symbolic link (not followed), or the file's bytes.
std::map<std::string, std::string> Tree(const std::filesystem::path& root);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_TREE_H_
