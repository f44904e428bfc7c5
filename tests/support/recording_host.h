/*
 * Stands in for a real host in tests by storing what a generator sends and answering its queries
 * from public fields. Lines, messages and block reports are recorded first and the hooks called
 * afterwards, so a hook sees the new state. Because the queries read Live, Close and Cancel at
 * each call, a change made in a hook takes effect at the next query.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "generator_host.h"
#include "generator_settings.h"

// A host that keeps every program line and message it receives, with live reads taken from a settings record
// that a test may change while the run goes on (through the OnProgramLine and OnBlock hooks).
class TRecordingHost : public TGeneratorHost {
public:
    explicit TRecordingHost(TGeneratorSettings live) : Live(std::move(live)) {}

    void AddProgramLine(std::string_view line) override {
        // Stores its own copy of the text, so the view needn't stay valid after the call.
        ProgramLines.emplace_back(line);
        ++ProgramLinesSeen;
        // An unset hook is skipped, since calling an empty std::function throws.
        if (OnProgramLine) {
            OnProgramLine(*this);
        }
    }
    void AddMessage(std::string_view line) override { Messages.emplace_back(line); }
    void ClearPanes() override {
        ProgramLines.clear();
        Messages.clear();
        ++PaneClears;
    }
    void ClearProgramPane() override { ProgramLines.clear(); }
    // Holds counts every hold ever made, while HoldDepth is the number still open. After two holds
    // and one release they are 2 and 1; balanced calls bring the depth back to 0.
    void HoldProgramPane() override {
        ++Holds;
        ++HoldDepth;
    }
    void ReleaseProgramPane() override { --HoldDepth; }
    void CopyProgramToClipboard() override {
        // Replaces the earlier copy, so the clipboard is a snapshot that later lines or a cleared
        // pane don't change.
        Clipboard.clear();
        for (const auto& line : ProgramLines) {
            Clipboard += line + "\r\n";
        }
        ++Copies;
    }

    bool Var1Up() const override { return Live.Var1Up; }
    bool Var2Up() const override { return Live.Var2Up; }
    bool Boolean() const override { return Live.Boolean; }
    bool Halvern() const override { return Live.Halvern; }
    bool Vesmar() const override { return Live.Vesmar; }
    bool Core14() const override { return Live.Core14; }
    bool Core14e() const override { return Live.Core14e; }
    bool Core16() const override { return Live.Core16; }

    bool CloseRequested() const override { return Close; }
    bool CancelRequested() const override { return Cancel; }
    // Drops both requests at once, including one that a hook has just set.
    void ClearStopRequests() override {
        Close = false;
        Cancel = false;
    }

    void BlockWritten(int32_t blockCount, int32_t blockLimit) override {
        // Keeps the limit of each report in order, but only the latest count.
        Limits.push_back(blockLimit);
        LastCount = blockCount;
        if (OnBlock) {
            OnBlock(*this, blockCount);
        }
    }

    // The program as the clipboard would receive it: CR LF after every line.
    std::string ProgramText() const {
        // Lines "A" and "B" give "A\r\nB\r\n", and no lines give an empty string. Clipboard and
        // Copies stay as they were.
        std::string text;
        for (const auto& line : ProgramLines) {
            text += line + "\r\n";
        }
        return text;
    }

    TGeneratorSettings Live;
    bool Close = false;
    bool Cancel = false;
    std::vector<std::string> ProgramLines;
    std::vector<std::string> Messages;
    std::vector<int32_t> Limits;
    std::string Clipboard;
    int32_t LastCount = 0;
    int PaneClears = 0;
    int Holds = 0;
    int HoldDepth = 0;
    int Copies = 0;
    // Clearing a pane doesn't reset this, so it can exceed the size of ProgramLines.
    long ProgramLinesSeen = 0;
    std::function<void(TRecordingHost&)> OnProgramLine;
    std::function<void(TRecordingHost&, int32_t)> OnBlock;
};
