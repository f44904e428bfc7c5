#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform_files.h"

// One result line, as kept for the machine-readable reports of a check without a program.
struct TResultRecord {
    uint32_t Capture = 0; // the capture's index, in the order the check took them
    size_t Line = 0;      // the line's number in its capture, from 1
    std::string Relation;
    bool Passed = false;
};

// The results of a check without a program, kept for its machine-readable reports: the latest HeldInMemory
// in memory, every earlier one in a scratch file (a temporary file that goes with the store), so that memory
// stays bounded whatever the size of the captures. Raises TUserError "Unable to keep the results in a
// temporary file" (with the system's reason after a colon) when the scratch file cannot be made, written or
// read back.
class TResultStore {
public:
    static constexpr size_t HeldInMemory = 4096;

    void Add(TResultRecord record);
    // Every result, in the order added.
    void ForEach(const std::function<void(const TResultRecord&)>& visit) const;
    size_t Size() const { return spilled_ + recent_.size(); }

private:
    void Spill();

    std::vector<TResultRecord> recent_;
    mutable TScratchFile spill_; // read back by ForEach
    size_t spilled_ = 0;
};
