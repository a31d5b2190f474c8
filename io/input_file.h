#pragma once
// Reading what a user names as input (a file, `-` for standard input, a
// pipe, a device) through one small buffer, never past a limit, so that
// memory stays near the limit whatever the source.

#include <cstddef>
#include <string>

namespace morvalix {

enum class InputRead { Whole, TooLong, Failed };

// Appends at most `limit` bytes of `path` to `text`. TooLong: there was more
// (one byte past the limit is read to know it). Failed: `reason` says why
// (a folder, a file that cannot be opened or read).
InputRead readInput(const std::string& path, std::size_t limit, std::string& text, std::string& reason);

// "standard input" for `-`, else the path: how messages name an input.
inline std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace morvalix
