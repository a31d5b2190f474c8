#pragma once
// Reading what a user names as input (a file, `-` for standard input, a
// pipe, a device) through one small buffer, never past a limit, so that
// memory stays near the limit whatever the source.

#include <cstddef>
#include <string>

namespace morvalix {

enum class InputRead { Whole, TooLong, Missing, Failed };

// What may be read: anything a user names (a pipe, a device, standard
// input), or only a regular file, never waited on (a file the program keeps
// itself, where a FIFO planted in its place must not hold the program up).
enum class InputKind { Any, RegularFile };

// Appends at most `limit` bytes of `path` to `text`. TooLong: there was more
// (one byte past the limit is read to know it). Missing: there is no such
// file. Failed: `reason` says why (a folder, a file of another kind where
// only a regular one may be, one that cannot be opened or read).
InputRead readInput(const std::string& path, std::size_t limit, std::string& text, std::string& reason,
                    InputKind kind = InputKind::Any);

// "standard input" for `-`, else the path: how messages name an input.
inline std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace morvalix
