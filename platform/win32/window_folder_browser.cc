// The Win32 implementation's folder browser: the shell's own folder tree,
// owned by the form, opened at the proposed folder or the nearest one above
// it that exists (the proposed folder is often made by the run).
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/long_path.h"
#include "platform/win32/win32_window.h"

namespace tavro::window::internal {

namespace {

std::wstring NearestExistingFolder(std::wstring folder) {
  for (;;) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
    const size_t cut = folder.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return L"";
    std::wstring up = folder.substr(0, cut);
    // "C:" alone would name the drive's current folder, not its top.
    if (!up.empty() && up.back() == L':') up += L'\\';
    if (up == folder) return L"";
    folder = up;
  }
}

int CALLBACK OnBrowserEvent(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::optional<std::u16string> Win32BrowseForFolder(Form* owner, const std::u16string& title,
                                                   const std::u16string& start) {
  // The shell's dialog needs COM on this thread, in a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  auto* form = dynamic_cast<Win32Form*>(owner);
  const std::wstring caption = win32::Wide(title);
  const std::wstring folder = NearestExistingFolder(win32::Wide(start));
  BROWSEINFOW info{};
  info.hwndOwner = form ? form->hwnd() : nullptr;
  info.lpszTitle = caption.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = OnBrowserEvent;
  info.lParam = folder.empty() ? 0 : LPARAM(folder.c_str());
  std::optional<std::u16string> chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info)) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(item, path)) chosen = win32::FromWide(path, wcslen(path));
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

}  // namespace tavro::window::internal
