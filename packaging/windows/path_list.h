#pragma once

// The PATH as the installer edits it: a list of folders separated by ";", edited as text, so that everything
// but the one entry the installation owns stays as it was, byte for byte: empty entries, a trailing ";",
// %...% references left unexpanded, quotes, the case of every letter. No length limit but memory's.

#include <optional>
#include <string>

// Why the folder cannot be one entry of the PATH, if it cannot: a ";" in its name would split it in two, and
// a "%" would be read as the start of a reference to a variable. Nothing when it can.
std::optional<std::wstring> WhyNoPathEntry(const std::wstring& folder);

// `path` with `entry` added as its last entry: after the last one, or before a trailing ";" (which stays the
// last character); `entry` alone when `path` is empty. Nothing when an entry names that folder already: the
// same letters in any case, with or without a trailing "\" or surrounding quotes.
std::optional<std::wstring> PathWithEntry(const std::wstring& path, const std::wstring& entry);

// `path` without its last entry that is exactly `entry`, letter for letter; nothing when it has no such
// entry. Undoes PathWithEntry byte for byte, as long as no entry was added after it.
std::optional<std::wstring> PathWithoutEntry(const std::wstring& path, const std::wstring& entry);
