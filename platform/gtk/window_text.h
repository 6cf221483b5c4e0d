// Text helpers of the GTK window layer: GTK speaks UTF-8, the layer UTF-16.
#ifndef TAVRO_PLATFORM_GTK_WINDOW_TEXT_H_
#define TAVRO_PLATFORM_GTK_WINDOW_TEXT_H_

#include <string>

namespace tavro::window::internal {

std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const char* text);
// "&x" becomes GTK's "_x", "&&" a plain "&", and a "_" is doubled.
std::string ToMnemonicUtf8(const std::u16string& text);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_GTK_WINDOW_TEXT_H_
