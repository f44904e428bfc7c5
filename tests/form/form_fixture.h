#pragma once

// What the form logic's tests share: a window made of a recording view and the logic, with its settings
// file in a folder of its own and a clock that moves on 10 ms at every reading, so that the run hands
// control to the event loop after every line it writes, whatever the machine's speed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form_logic.h"
#include "recording_view.h"
#include "temp_folder.h"

using TKeys = std::vector<std::pair<const char*, const char*>>;

// A settings file: the section line, then one "Key=value" line each, every line ending in CR LF.
inline std::string SettingsFileText(const TKeys& keys) {
    std::string text = "[Options]\r\n";
    for (const auto& [key, value] : keys) {
        text.append(key).append("=").append(value).append("\r\n");
    }
    return text;
}

// The seventeen keys as the designed window shows them.
inline const TKeys DesignedKeys = {
    {"Var1Type", "sbyte"}, {"Var2Type", "sbyte"}, {"ComparisonType", ">="}, {"Boolean", "0"},
    {"Var1Start", "-128"}, {"Var2Start", "-128"}, {"Var1End", "127"},       {"Var2End", "127"},
    {"Var1Inc", "1"},      {"Var2Inc", "1"},      {"Var1Up", "0"},          {"Var2Up", "0"},
    {"Halvern", "1"},      {"Vesmar", "0"},       {"Core14", "0"},          {"Core14e", "1"},
    {"Core16", "0"},
};

// `keys` with some values replaced; a value of nullptr drops the key.
inline TKeys With(TKeys keys, const TKeys& changes) {
    for (const auto& [name, value] : changes) {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (std::string(it->first) == name) {
                if (value == nullptr) {
                    keys.erase(it);
                } else {
                    it->second = value;
                }
                break;
            }
        }
    }
    return keys;
}

// The messages as the message pane holds them.
inline std::string PaneLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

class TFormFixture {
public:
    static constexpr const char* ExecutableFileName = "Comparison_Generator.exe";
    static constexpr const char* Caption = "Comparison_generator";

    TFormFixture() : Path(Folder / "Comparison_Gen.ini") {}

    // Creates the window, with `settingsFile` as its settings file (none when null), and shows it.
    void Open(const char* settingsFile) {
        if (settingsFile != nullptr) {
            WriteFileBytes(Path, settingsFile);
        }
        Open();
    }
    void Open(const std::string& settingsFile) { Open(settingsFile.c_str()); }
    void Open() {
        Logic = std::make_unique<TFormLogic>(View, ExecutableFileName, Path);
        View.Logic = Logic.get();
        Logic->UseClock([this] {
            Now += std::chrono::milliseconds(10);
            return Now;
        });
        Logic->Created();
        View.Show();
    }

    TTempFolder Folder;
    std::string Path;
    TRecordingView View;
    std::unique_ptr<TFormLogic> Logic;
    std::chrono::steady_clock::time_point Now;
};
