#pragma once
// What identifies the lesson a kept progress belongs to: a digest of the
// lesson's own sources, made at build time (tools/content_version.cmake).

#include <string_view>

namespace morvalix {

// 16 lowercase hexadecimal digits.
std::string_view lessonContentVersion();

}  // namespace morvalix
