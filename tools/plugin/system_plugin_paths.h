// Where the system's 7-Zip plug-in is installed: Debian's p7zip, then newer
// 7-Zip packages. Fixed places only; nothing from the environment chooses
// the library the plug-in image forwards to.
#ifndef TAVRO_TOOLS_PLUGIN_SYSTEM_PLUGIN_PATHS_H_
#define TAVRO_TOOLS_PLUGIN_SYSTEM_PLUGIN_PATHS_H_

namespace tavro::plugin {

inline constexpr const char* kSystemPluginPaths[] = {
    "/usr/lib/p7zip/7z.so",
    "/usr/lib/7zip/7z.so",
};

}  // namespace tavro::plugin

#endif  // TAVRO_TOOLS_PLUGIN_SYSTEM_PLUGIN_PATHS_H_
