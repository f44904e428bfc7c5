#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check_program.h"

// Reading a generated program back for checking: its blocks, each known by its If line and its two branch
// lines (ProgramText), whatever else the program holds around them.

// A file's name (as messages show it) and its bytes.
struct TNamedText {
    std::string Name;
    std::string Bytes;
};

// Reads a generated program line by line. Raises TUserError "<name> is not a generated program: line <n> is
// not the Then branch of a comparison block" when a report line stands where a generated program never puts
// one (a Then line not followed by the Else line, an Else branch that does not print the complement of its
// Then branch or calls the same report, a program that ends inside a block), and "<name> holds no
// comparison block" when Finish finds none.
class TProgramReader {
public:
    explicit TProgramReader(std::string name) : name_(std::move(name)) {}
    void Line(std::string_view line, size_t lineNumber);
    TCheckProgram Finish();

private:
    // Where the reader stands in the block it reads.
    enum class TState : uint8_t {
        BetweenBlocks, // outside a block's branches (an If line may have been seen)
        AfterThen,     // after a block's Then line: the Else line must follow
        AfterElse,     // after the Else line: the Else branch's report line must follow
    };

    [[noreturn]] void NotGenerated(size_t lineNumber) const;

    std::string name_;
    std::vector<TProgramBlock> blocks_;
    size_t ifLine_ = 0;
    bool ifBoolean_ = false;
    TState state_ = TState::BetweenBlocks;
    size_t thenLine_ = 0;
    std::string thenRelation_;
    bool thenCallsYes_ = false;
};

// The program read whole from its bytes.
TCheckProgram ReadCheckProgram(const TNamedText& program);
