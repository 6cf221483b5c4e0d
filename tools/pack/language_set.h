// The language blocks of a package, from the compiled language texts.
#ifndef TAVRO_TOOLS_PACK_LANGUAGE_SET_H_
#define TAVRO_TOOLS_PACK_LANGUAGE_SET_H_

#include <optional>
#include <string>
#include <vector>

#include "tools/pack/target_encoding.h"

namespace tavro::pack {

// Reads every NN.lang in `dir` and returns the 32 block bodies in block
// order, encoded for the target. A language that is missing gets the English
// texts (so every locale still reads something), with a warning in
// `warnings`. Nothing, with `error` set, when English is missing or a file
// is malformed or a text cannot be encoded. `code_pages`, when given, gets
// the code page of each language found, in block order.
std::optional<std::vector<std::string>> LoadLanguageBodies(const std::string& dir,
                                                           const TargetEncoding& target,
                                                           std::vector<std::string>* warnings,
                                                           std::string* error,
                                                           std::vector<std::string>* code_pages = nullptr);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_LANGUAGE_SET_H_
