#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator.h"

// --values ranges|boundaries, --pairs lockstep|every and --max-blocks N, as given (none: the option was not
// given), read into the run's options: ranges in lockstep is the window's run, ranges with every pair crosses
// the two ranges, boundaries pairs every boundary value with every other (so lockstep cannot go with it).
// Words match without regard to case. Raises TUserError for an unknown word, lockstep with boundaries, and
// a --max-blocks that is not a whole number above 0.
TRunOptions ParseRunOptions(const std::optional<std::string>& values, const std::optional<std::string>& pairs,
                            const std::optional<std::string>& maxBlocks);

// How a manifest names the plan: the --values and the --pairs word.
std::string ValuesWord(const TRunOptions& options);
std::string PairsWord(const TRunOptions& options);

// The file of part `part` of a program meant for `path`: "-<part>" goes before the file name's extension
// ("test.bas" -> "test-2.bas"), or at its end when it has none.
std::string PartPath(const std::string& path, int32_t part);

// The part that the file name `name` is of a program meant for `path` (the k for which PartPath(path, k) ends
// in that name), or nothing when it is named otherwise.
std::optional<int32_t> PartNumberOf(std::string_view name, const std::string& path);

// Removes what an earlier run onto `path` left and this one did not write, so that the folder agrees with the
// run: when this run was written in `parts` files, `path` itself and the parts beyond the last; when it was
// written whole (`parts` 1), every part. Only files named exactly as parts are named are touched. Raises
// "Unable to remove <file>: <reason>".
void RemoveOtherParts(const std::string& path, int32_t parts);
