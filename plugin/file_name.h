// The file name of the plug-in copy in its folder: start-up writes the copy
// under it and the engine loads it from DLLDir by it. One spelling for both,
// since Linux file names keep case apart.
#ifndef TAVRO_PLUGIN_FILE_NAME_H_
#define TAVRO_PLUGIN_FILE_NAME_H_

namespace tavro {

inline constexpr char16_t kPluginFileName[] = u"7Z.DLL";

}  // namespace tavro

#endif  // TAVRO_PLUGIN_FILE_NAME_H_
