#pragma once

// The main window, TForm1, and who does what around it.
//
// - unit_main.ui holds the designed state: every control with its object name, place, caption, presets,
//   fonts and tab order. This file and unit_main.cpp hold the behaviour only.
// - TForm1 answers the buttons and the window's own events through handlers named after them (GoButtonClick,
//   FormCloseQuery ...). Every handler runs inside one guard that hands a failure's message to the error
//   display (TForm1::ErrorDisplay), so no exception ever reaches Qt's event loop.
// - TForm1 is the generator's host: TComparisonGenerator::Generate writes through the TGeneratorHost
//   operations below and reads the live settings from the controls. The run executes on the window's thread;
//   the host hands control to the event loop every few milliseconds while lines arrive, which is how Cancel,
//   Close and everything else in the window reach a run (a handler runs within a few milliseconds of its
//   event rather than literally between every two lines).
// - The program pane's text is kept as 8-bit bytes with CR LF after every line (programText_): that is what
//   the clipboard receives. While the pane is held it does not repaint and lines reach its document in
//   batches; the release that ends the last hold shows the rest and repaints once.
// - The settings file is reached through TSettingsStore (settings/), open from the first show to the close.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "generator.h"
#include "settings_store.h"

class QAbstractButton;
class QCloseEvent;
class QComboBox;
class QPlainTextEdit;
class QShowEvent;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget, public TGeneratorHost {
    Q_OBJECT

public:
    // `settingsPath` is where the settings file lives; empty means its usual place (SettingsFilePath), worked
    // out when the window is first shown.
    explicit TForm1(std::string settingsPath = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The error display every handler's failure reaches: parent window, caption, text (full stop included).
    // The default shows a modal critical message box; tests put a function here that records the message.
    using TErrorDisplay = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
    static TErrorDisplay ErrorDisplay;
    static void ShowErrorBox(QWidget* parent, const QString& caption, const QString& text);

    // The window's handlers. Each is called inside the guard by the event it is named after.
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

    // TGeneratorHost on this window.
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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs `handler`, showing any failure through the error display.
    template <typename THandler> void Guarded(THandler&& handler);
    void ShowError(const char* message);

    // The control that edits a setting.
    QComboBox* TextControl(std::string TGeneratorSettings::*field) const;
    QAbstractButton* FlagControl(bool TGeneratorSettings::*field) const;

    // Gives a radio button a state the way setting it from code does: checking it unchecks the others of its
    // group and runs its click handler; clearing it only clears it; the same state does nothing.
    static void SetRadioButton(QAbstractButton* button, bool checked);
    void SetDeviceGroupEnabled(bool enabled);

    void BeginRun();
    void EndRun();
    void CloseIfDeferred();

    // Puts the program text the pane does not show yet into its document.
    void ShowPendingProgramText();
    // Hands control to the event loop when a few milliseconds have passed since it last had it.
    void HandleEventsNow();
    void ShowProgress();

    std::unique_ptr<Ui::TForm1> ui;
    TComparisonGenerator generator_;
    std::string settingsPath_;
    std::optional<TSettingsStore> store_;

    bool closeRequested_ = false;
    bool cancelRequested_ = false;

    bool shown_ = false;              // the first show has happened
    bool running_ = false;            // a run is on the stack
    bool closeQueried_ = false;       // the settings were saved for a close
    bool closeDeferred_ = false;      // a close arrived during a run; it goes ahead when the run returns
    bool deviceGroupEnabled_ = false; // what the compiler choice last gave the device group
    bool goHadFocus_ = false;

    QByteArray programText_;         // the program pane's text, CR LF after every line
    qsizetype shownUpTo_ = 0;        // how much of programText_ the pane's document holds
    bool programTextEdited_ = false; // the user changed the pane: its document, not programText_, is the text
    bool writingProgramPane_ = false;
    int holdCount_ = 0;
    bool centerOnScrollBeforeHold_ = false;

    QElapsedTimer sinceEvents_;   // since the event loop last had control during a run
    QElapsedTimer sinceProgress_; // since the progress bar last changed
    int32_t blockCount_ = 0;
    int32_t blockLimit_ = 0;
};

// The application's title, which captions the error box: the executable's file name up to its first full
// stop, in lower case after the first character ("Comparison_Generator" gives "Comparison_generator").
QString ApplicationTitle(const QString& executableFileName);

// A message as the error box shows it: with a full stop added when its last character sorts after the full
// stop (letters and digits do).
QString ErrorBoxText(const QString& message);
