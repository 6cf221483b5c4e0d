// The settings record from the packer's options.
#ifndef TAVRO_TOOLS_PACK_SETTINGS_BUILDER_H_
#define TAVRO_TOOLS_PACK_SETTINGS_BUILDER_H_

#include <optional>
#include <string>

#include "package/package_layout.h"
#include "tools/pack/pack_options.h"
#include "tools/pack/target_encoding.h"

namespace tavro::pack {

// Every field of the record, with an extension block that says how its
// texts are encoded (its digest still zero); `archive_name` is the name
// actually stored (the first volume's name when --from made volumes).
// Nothing, with `error` set, when a text cannot be encoded or does not fit
// its field.
std::optional<TSfxSettings> BuildSettings(const PackOptions& options,
                                          const std::string& archive_name,
                                          const TargetEncoding& target, std::string* error);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_SETTINGS_BUILDER_H_
