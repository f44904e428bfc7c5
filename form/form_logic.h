#pragma once

// TFormLogic: the main window's behaviour, TForm1's handlers without a toolkit.
//
// - A view (TFormView, form_view.h) draws the window and reports what the user does by calling the entry
//   points below; the logic answers through the view's operations. Every entry point runs its handler
//   inside one guard that shows a failure's message in the view's error box (caption: the application's
//   title, text: ErrorBoxText), so no exception ever reaches the toolkit's event loop.
// - The logic is the generator's host: Generate writes through the TGeneratorHost operations and reads the
//   live settings from the view's controls. The program pane's text is kept here as bytes with CR LF after
//   every line; that is what the clipboard receives. While the pane is held the text reaches the view in
//   batches, and during a run the view handles its events every few milliseconds (ProcessMessages), which is
//   how Cancel, Close and everything else in the window reach the run.
// - During a run Generate and the compiler and device radio buttons are disabled (no run inside a run, no
//   pane emptied under it); focus on Generate moves to Cancel and comes back after the run, however it ends.
// - A run whose program the window could not hold in a sane share of memory is refused before it starts,
//   with a message that names its count and points to comparison-gen; the window would otherwise die in it.
// - However the window is asked to close, the settings are saved once and the close goes ahead, also when
//   the save failed. During a run a close acts as the Close button: the run stops after its block without
//   copying, and the window closes when the run has returned.
// - The settings file is reached through TSettingsStore (settings/), open from the first show to the close.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "form_view.h"
#include "generator.h"
#include "settings_keys.h"
#include "settings_store.h"

class TFormLogic : public TGeneratorHost {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // `executableFileName` names the program's executable (its file name, no folder); the error box's
    // caption is made from it. `settingsPath` is where the settings file lives; empty means its usual place
    // (SettingsFilePath), worked out when the window is first shown. The view must outlive the logic.
    TFormLogic(TFormView& view, std::string executableFileName, std::string settingsPath = {});

    // ---- What the view reports (see form_view.h) ----
    void Created();
    void Shown();
    void ButtonClicked(TControl button);
    void RadioButtonChecked(TControl button);
    void ProgramPaneEdited();
    // Returns whether the window closes now.
    bool CloseQuery();

    // ---- The window's handlers, each run by the event it is named after ----
    void FormCreate();
    void FormShow();
    void GoButtonClick();
    void CancelButtonClick();
    void CloseButtonClick();
    void FormCloseQuery();
    void FormClose();
    void HalvernRadioButtonClick();
    void VesmarRadioButtonClick();
    void Core14RadioButtonClick();
    void Core14eRadioButtonClick();
    void Core16RadioButtonClick();

    // The settings file onto the controls and back.
    void LoadSettings();
    void SaveSettings();
    void ReleaseSettings();

    // Every setting as the controls hold it now.
    TGeneratorSettings ControlSettings() const;

    // Whether a run is in progress.
    bool Running() const { return running_; }

    // The clock that paces the event handling and the progress during a run (steady_clock by default).
    void UseClock(TClock clock) { clock_ = std::move(clock); }

    // The memory this process may have, in bytes (MemoryForThisProcess by default; 0: not known, no cap). A
    // run whose program the window could not hold in half of it is refused before it starts.
    void UseMemory(uint64_t bytes) { memory_ = bytes; }

    // How many blocks of a run the window can hold, by the memory above; 0 when there is no cap.
    int64_t MostBlocksHeld() const;

    // TGeneratorHost on the view.
    void AddProgramLine(std::string_view line) override;
    void AddMessage(std::string_view line) override;
    void ClearPanes() override;
    void ClearProgramPane() override;
    void HoldProgramPane() override;
    void ReleaseProgramPane() override;
    void CopyProgramToClipboard() override;
    bool Var1Up() const override;
    bool Var2Up() const override;
    bool Boolean() const override;
    bool Halvern() const override;
    bool Vesmar() const override;
    bool Core14() const override;
    bool Core14e() const override;
    bool Core16() const override;
    bool CloseRequested() const override { return closeRequested_; }
    bool CancelRequested() const override { return cancelRequested_; }
    void ClearStopRequests() override;
    void BlockWritten(int32_t blockCount, int32_t blockLimit) override;

private:
    // Runs `handler`, showing any failure in the error box.
    template <typename THandler> void Guarded(THandler&& handler);
    void ShowError(const char* message);

    // Gives the radio button of the flag `key` a state the way setting it from code does: the radio rule
    // (RadioRuleClears) unchecks the others of its group, and checking it runs its click handler; the same
    // state does nothing.
    void SetRadioButton(const TSettingsKey& key, bool checked);
    void SetDeviceGroupEnabled(bool enabled);

    // Refuses, with a message in the message pane, a run of more blocks than the window can hold.
    bool RefusedForMemory(const TGeneratorSettings& settings);
    void BeginRun();
    void EndRun();
    void CloseIfDeferred();

    // Hands the program text the view does not have yet to the program pane.
    void ShowPendingProgramText();
    // Hands control to the event loop when a few milliseconds have passed since it last had it.
    void HandleEventsNow();
    void ShowRunProgress();

    TFormView& view_;
    std::string executableFileName_;
    std::string settingsPath_;
    TComparisonGenerator generator_;
    std::optional<TSettingsStore> store_;
    TClock clock_;
    uint64_t memory_ = 0;

    bool closeRequested_ = false;
    bool cancelRequested_ = false;

    bool shown_ = false;              // the first show has happened
    bool running_ = false;            // a run is on the stack
    bool closeQueried_ = false;       // the settings were saved for a close
    bool closeDeferred_ = false;      // a close arrived during a run; it goes ahead when the run returns
    bool deviceGroupEnabled_ = false; // what the compiler choice last gave the device group
    bool goHadFocus_ = false;

    std::string programText_;        // the program pane's text, CR LF after every line
    size_t shownUpTo_ = 0;           // how much of programText_ the view's pane holds
    size_t preambleSize_ = 0;        // how much of programText_ came before the blocks
    bool programTextEdited_ = false; // the user changed the pane: its own text, not programText_, is the text
    int holdCount_ = 0;

    std::optional<std::chrono::steady_clock::time_point> lastEvents_;   // the event loop last had control
    std::optional<std::chrono::steady_clock::time_point> lastProgress_; // the progress last changed
    int32_t blockCount_ = 0;
    int32_t blockLimit_ = 0;
};

// The application's title, which captions the error box: the executable's file name up to its first full
// stop, in lower case after the first character ("Comparison_Generator" gives "Comparison_generator").
std::string ApplicationTitle(std::string_view executableFileName);

// A message as the error box shows it: with a full stop added when its last character sorts after the full
// stop (letters and digits do).
std::string ErrorBoxText(std::string_view message);
