#pragma once

#include <cstdint>
#include <string_view>

// What the generator needs from the window (or other front end) that hosts a run. The generator calls nothing
// else outside itself. Lines are handed over without a line end; the host decides how lines are separated
// (the window's panes and the clipboard put CR LF after every line, the last one included).
//
// Because the window handles its pending events inside AddProgramLine and AddMessage, any of its handlers can
// run between two lines, so every live read below may answer differently from one call to the next.
class TGeneratorHost {
public:
    TGeneratorHost() = default;
    TGeneratorHost(const TGeneratorHost&) = delete;
    TGeneratorHost& operator=(const TGeneratorHost&) = delete;
    virtual ~TGeneratorHost() = default;

    // Appends one line at the end of the program pane, then lets the host handle its pending events.
    virtual void AddProgramLine(std::string_view line) = 0;

    // Appends one line at the end of the message pane, then lets the host handle its pending events.
    virtual void AddMessage(std::string_view line) = 0;

    // Empties the program pane and the message pane.
    virtual void ClearPanes() = 0;

    // Empties the program pane only.
    virtual void ClearProgramPane() = 0;

    // Stops the program pane from repainting. Holds nest: every hold is undone by one release.
    virtual void HoldProgramPane() = 0;

    // Undoes one hold; when the last hold goes, the pane shows its whole text again.
    virtual void ReleaseProgramPane() = 0;

    // Puts the whole text of the program pane on the clipboard as plain text (and leaves it selected).
    virtual void CopyProgramToClipboard() = 0;

    // Live reads: the state of a setting at the moment of the call.
    virtual bool Var1Up() const = 0;
    virtual bool Var2Up() const = 0;
    virtual bool Boolean() const = 0;
    virtual bool Halvern() const = 0;
    virtual bool Vesmar() const = 0;
    virtual bool Core14() const = 0;
    virtual bool Core14e() const = 0;
    virtual bool Core16() const = 0;

    // The stop requests, which the host holds and its Close and Cancel commands set. A run clears both at its
    // start and tests them after every block.
    virtual bool CloseRequested() const = 0;
    virtual bool CancelRequested() const = 0;
    virtual void ClearStopRequests() = 0;

    // A run split into parts (TRunOptions::MaxBlocks) calls this before the preamble of each part: the lines
    // from here to the part's Stop line are a complete program, part `part` of the `parts` the run plans.
    // A run that is not split never calls it. The default does nothing: the parts then follow each other.
    virtual void StartPart(int32_t part, int32_t parts) {
        static_cast<void>(part);
        static_cast<void>(parts);
    }

    // Called after every block once the block limit has been worked out: blocks written so far and the
    // current limit. A host may show progress; the default does nothing.
    virtual void BlockWritten(int32_t blockCount, int32_t blockLimit) {
        static_cast<void>(blockCount);
        static_cast<void>(blockLimit);
    }
};
