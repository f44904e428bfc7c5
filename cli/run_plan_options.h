#pragma once

#include <optional>
#include <string>

#include "generator.h"

// --values ranges|boundaries, --pairs lockstep|every and --max-blocks N, as given (none: the option was not
// given), read into the run's options: ranges in lockstep is the window's run, ranges with every pair crosses
// the two ranges, boundaries pairs every boundary value with every other (so lockstep cannot go with it).
// Words match without regard to case. Raises TUserError for an unknown word, lockstep with boundaries, and
// a --max-blocks that is not a whole number above 0.
TRunOptions ParseRunOptions(const std::optional<std::string>& values, const std::optional<std::string>& pairs,
                            const std::optional<std::string>& maxBlocks);
