// Result codes of the language-text operations. Like the exports and the
// data-manager operations, these use 0 for success and negative codes for
// failures; SelectLangFile answers which file it found with 2 or 1.
#pragma once

#include <cstdint>

inline constexpr int kLangOk = 0;
// A section that is missing or empty, an id without a record, no language file.
inline constexpr int kLangNotFound = -1;
// LoadLangRes on a holder that has no language file selected.
inline constexpr int kLangNotSelected = -2;
// An empty name or path, a missing out-parameter, an id outside a list.
inline constexpr int kLangBadArgument = -3;
inline constexpr int kLangOutOfMemory = -10;

// SelectLangFile: the user's own language file exists, or only the fallback.
inline constexpr int kLangSelectedUser = 2;
inline constexpr int kLangSelectedFallback = 1;
