#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check_program.h"

// A generated program as the runner needs it: its blocks, for checking what the device sends, and what its
// header declares for the device: "    Device = 16F877", "    Declare Xtal = 4" (MHz) and
// "    Declare Hserial_Baud = 9600". A Halvern program declares none of them; an edited program may declare
// them in another case or spacing, which is read the same way.

struct TProgramHeader {
    std::optional<std::string> Device; // as written, e.g. "16F877"
    std::optional<uint32_t> ClockHz;   // Xtal in Hz
    std::optional<uint32_t> Baud;
};

// Reads the header's declarations from the program's lines, one at a time, up to "Main:".
class THeaderReader {
public:
    void Line(std::string_view line);
    const TProgramHeader& Header() const { return header_; }

private:
    TProgramHeader header_;
    bool done_ = false;
};

struct TRunProgram {
    TCheckProgram Program;
    TProgramHeader Header;
};

// Reads the program at `path` once: its blocks and its header. Raises TUserError when it cannot be read or
// is not a generated program.
TRunProgram LoadRunProgram(const std::string& path);

// What a device running the program sends when the compiler is correct: for every block the relation of the
// branch that calls _Yes, then " Yes" and a carriage return, exactly the bytes a capture of it holds.
std::string ExpectedLine(const TProgramBlock& block);

// The number of bytes of all those lines.
uint64_t ExpectedCaptureSize(const TCheckProgram& program);
