#include "tools/pack/carried_cabinet.h"

#include <libgcab.h>

#include <memory>

#include "package/package_layout.h"

namespace tavro::pack {
namespace {

template <typename T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using OwnedBytes = std::unique_ptr<GBytes, BytesUnref>;

// Takes the GError's text and frees it.
std::string Message(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown failure";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

std::optional<std::string> MakeCabinet(const std::string& library, std::string* error) {
  OwnedBytes bytes(g_bytes_new(library.data(), library.size()));
  Owned<GCabCabinet> cabinet(gcab_cabinet_new());
  // The folder and the file belong to the cabinet once added.
  GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
  Owned<GCabFile> file(gcab_file_new_with_bytes(layout::kCarriedCabinetMember, bytes.get()));
  GError* failure = nullptr;
  if (!gcab_folder_add_file(folder, file.get(), FALSE, nullptr, &failure) ||
      !gcab_cabinet_add_folder(cabinet.get(), folder, &failure)) {
    g_object_unref(folder);
    *error = "libgcab cannot make the cabinet: " + Message(failure);
    return std::nullopt;
  }
  g_object_unref(folder);
  Owned<GOutputStream> out(g_memory_output_stream_new_resizable());
  if (!gcab_cabinet_write_simple(cabinet.get(), out.get(), nullptr, nullptr, nullptr, &failure) ||
      !g_output_stream_close(out.get(), nullptr, &failure)) {
    *error = "libgcab cannot write the cabinet: " + Message(failure);
    return std::nullopt;
  }
  auto* memory = G_MEMORY_OUTPUT_STREAM(out.get());
  return std::string(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                     g_memory_output_stream_get_data_size(memory));
}

std::optional<std::string> UnpackCabinet(const std::string& cabinet_bytes, std::string* error) {
  OwnedBytes bytes(g_bytes_new(cabinet_bytes.data(), cabinet_bytes.size()));
  Owned<GInputStream> in(g_memory_input_stream_new_from_bytes(bytes.get()));
  Owned<GCabCabinet> cabinet(gcab_cabinet_new());
  GError* failure = nullptr;
  // Without a folder libgcab unpacks into memory, to each file's bytes.
  if (!gcab_cabinet_load(cabinet.get(), in.get(), nullptr, &failure) ||
      !gcab_cabinet_extract(cabinet.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &failure)) {
    *error = "it does not unpack (" + Message(failure) + ")";
    return std::nullopt;
  }
  GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
  GSList* files = folders->len == 1 ? gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, 0))) : nullptr;
  const bool one = files != nullptr && files->next == nullptr;
  GCabFile* file = one ? GCAB_FILE(files->data) : nullptr;
  GBytes* member = file != nullptr ? gcab_file_get_bytes(file) : nullptr;
  std::optional<std::string> result;
  if (file == nullptr || std::string(gcab_file_get_name(file)) != layout::kCarriedCabinetMember) {
    *error = std::string("its cabinet does not hold just ") + layout::kCarriedCabinetMember;
  } else if (member == nullptr) {
    *error = "it does not unpack";
  } else {
    gsize size = 0;
    const void* data = g_bytes_get_data(member, &size);
    result = std::string(static_cast<const char*>(data), size);
  }
  g_slist_free(files);
  return result;
}

}  // namespace tavro::pack
