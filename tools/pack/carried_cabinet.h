// The cabinet a Windows package carries its 7-Zip library in: one MSZIP
// folder holding the one file kCarriedCabinetMember, what cabinet.dll's FDI
// on every Windows since 95 unpacks (made and read here with libgcab).
#ifndef TAVRO_TOOLS_PACK_CARRIED_CABINET_H_
#define TAVRO_TOOLS_PACK_CARRIED_CABINET_H_

#include <optional>
#include <string>

namespace tavro::pack {

// The cabinet of `library`; nothing with `error` set when libgcab fails.
std::optional<std::string> MakeCabinet(const std::string& library, std::string* error);

// The member of `cabinet`; nothing with `error` set when it does not unpack
// or holds anything else.
std::optional<std::string> UnpackCabinet(const std::string& cabinet, std::string* error);

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_CARRIED_CABINET_H_
