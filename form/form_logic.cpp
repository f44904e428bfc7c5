#include "form_logic.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "platform_places.h"

namespace {

using TClockTime = std::chrono::steady_clock::time_point;

// How long a run may keep the event loop waiting while lines arrive. Handing control over costs far more than
// writing a line (a fraction of a millisecond when something repaints), so it happens at this pace rather
// than after every line: a handler runs within a few milliseconds of its event.
constexpr std::chrono::nanoseconds EventInterval = std::chrono::milliseconds(5);

// How often the progress indicator follows the run.
constexpr std::chrono::nanoseconds ProgressInterval = std::chrono::milliseconds(100);

// How much text a held program pane collects before it goes to the view. Small enough that one batch takes
// a few milliseconds to insert; large enough that the batches cost nothing next to the text.
constexpr size_t PendingTextLimit = 16 * 1024;

// The most room the program text takes ahead for a run (see BlockWritten); a longer run grows it as it goes.
constexpr size_t MostReservedText = 256 * 1024 * 1024;

// What the window holds for one block of a run: the program pane's document and layout, the program text
// and the clipboard's copy. Measured at about 1.65 KB on the Qt window (the text itself is about 200 bytes),
// rounded up for longer blocks. The window may take half of the process's memory for a run's program.
constexpr uint64_t WindowBytesPerBlock = 2048;
constexpr uint64_t WindowShareOfMemory = 2;

using S = TGeneratorSettings;

struct TTextControl {
    std::string S::*Field;
    TControl Box;
};

struct TFlagControl {
    bool S::*Field;
    TControl Button;
};

// Every setting with the control that edits it.
constexpr std::array<TTextControl, 9> TextControls = {{
    {&S::Var1Type, TControl::Varin1TypeEditBox},
    {&S::Var2Type, TControl::Varin2TypeEditBox},
    {&S::ComparisonType, TControl::ComparisonTypeEditBox},
    {&S::Var1Start, TControl::Var1StartFromEditBox},
    {&S::Var2Start, TControl::Var2StartFromEditBox},
    {&S::Var1End, TControl::Var1EndAtEditBox},
    {&S::Var2End, TControl::Var2EndAtEditBox},
    {&S::Var1Inc, TControl::Var1IncrementsEditBox},
    {&S::Var2Inc, TControl::Var2IncrementsEditBox},
}};

constexpr std::array<TFlagControl, 8> FlagControls = {{
    {&S::Boolean, TControl::BooleanCheckBox},
    {&S::Var1Up, TControl::IncrementUp1},
    {&S::Var2Up, TControl::IncrementUp2},
    {&S::Halvern, TControl::HalvernRadioButton},
    {&S::Vesmar, TControl::VesmarRadioButton},
    {&S::Core14, TControl::Core14RadioButton},
    {&S::Core14e, TControl::Core14eRadioButton},
    {&S::Core16, TControl::Core16RadioButton},
}};

constexpr std::array<TControl, 3> DeviceButtons = {TControl::Core14RadioButton, TControl::Core14eRadioButton,
                                                   TControl::Core16RadioButton};

TControl TextControl(std::string S::*field) {
    for (const TTextControl& control : TextControls) {
        if (control.Field == field) {
            return control.Box;
        }
    }
    throw std::logic_error("a text setting without a control");
}

TControl FlagControl(bool S::*field) {
    for (const TFlagControl& control : FlagControls) {
        if (control.Field == field) {
            return control.Button;
        }
    }
    throw std::logic_error("a flag setting without a control");
}

} // namespace

std::string ApplicationTitle(std::string_view executableFileName) {
    std::string title(executableFileName.substr(0, executableFileName.find('.')));
    for (size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        }
    }
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

TFormLogic::TFormLogic(TFormView& view, std::string executableFileName, std::string settingsPath)
    : view_(view), executableFileName_(std::move(executableFileName)), settingsPath_(std::move(settingsPath)),
      clock_([] { return std::chrono::steady_clock::now(); }), memory_(MemoryForThisProcess()) {}

// ---- What the view reports ----

void TFormLogic::Created() {
    deviceGroupEnabled_ = view_.Enabled(TControl::DeviceGroupBox);
    Guarded([this] { FormCreate(); });
}

void TFormLogic::Shown() {
    if (!shown_) {
        shown_ = true;
        Guarded([this] { FormShow(); });
    }
}

void TFormLogic::ButtonClicked(TControl button) {
    switch (button) {
    case TControl::GoButton:
        Guarded([this] { GoButtonClick(); });
        CloseIfDeferred();
        break;
    case TControl::CancelButton:
        Guarded([this] { CancelButtonClick(); });
        break;
    case TControl::CloseButton:
        Guarded([this] { CloseButtonClick(); });
        break;
    default:
        break;
    }
}

// A radio button's handler runs when it goes from clear to checked: by a click, the keyboard or LoadSettings.
void TFormLogic::RadioButtonChecked(TControl button) {
    Guarded([this, button] {
        switch (button) {
        case TControl::HalvernRadioButton:
            HalvernRadioButtonClick();
            break;
        case TControl::VesmarRadioButton:
            VesmarRadioButtonClick();
            break;
        case TControl::Core14RadioButton:
            Core14RadioButtonClick();
            break;
        case TControl::Core14eRadioButton:
            Core14eRadioButtonClick();
            break;
        case TControl::Core16RadioButton:
            Core16RadioButtonClick();
            break;
        default:
            break;
        }
    });
}

// Any change to the program pane that the logic did not make means the user edited it; from then on the
// pane's own text is the program text.
void TFormLogic::ProgramPaneEdited() {
    programTextEdited_ = true;
}

// However the window is asked to close, the settings are saved once and the close goes ahead, also when the
// save failed (the error has been shown). During a run the close acts as the Close button: the run stops
// after its current block without copying, and the window closes once the run has returned, so the event
// loop never ends while the run is still on the stack.
bool TFormLogic::CloseQuery() {
    if (!closeQueried_) {
        closeQueried_ = true;
        if (running_) {
            closeRequested_ = true;
        }
        Guarded([this] { FormCloseQuery(); });
    }
    if (running_) {
        closeDeferred_ = true;
        return false;
    }
    Guarded([this] { FormClose(); });
    return true;
}

void TFormLogic::CloseIfDeferred() {
    if (closeDeferred_ && !running_) {
        closeDeferred_ = false;
        view_.Close();
    }
}

template <typename THandler> void TFormLogic::Guarded(THandler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unexpected failure");
    }
}

void TFormLogic::ShowError(const char* message) {
    view_.ShowErrorBox(ApplicationTitle(executableFileName_), ErrorBoxText(message));
}

// ---- Handlers ----

void TFormLogic::FormCreate() {
    ClearStopRequests();
}

void TFormLogic::FormShow() {
    LoadSettings();
}

void TFormLogic::GoButtonClick() {
    if (running_) {
        return; // no run inside a run; the button is disabled meanwhile anyway
    }
    const TGeneratorSettings settings = ControlSettings();
    if (RefusedForMemory(settings)) {
        return;
    }
    BeginRun();
    struct TRunEnd {
        TFormLogic* Form;
        ~TRunEnd() { Form->EndRun(); }
    } runEnd{this};
    generator_.Generate(settings, *this);
}

int64_t TFormLogic::MostBlocksHeld() const {
    return static_cast<int64_t>(memory_ / WindowShareOfMemory / WindowBytesPerBlock);
}

// The panes are emptied as for any run; the clipboard keeps what it had.
bool TFormLogic::RefusedForMemory(const TGeneratorSettings& settings) {
    // Nothing when the run will fail before it knows its length (a number that is none, a zero step).
    const std::optional<TRunNumbers> numbers = TryParseRunNumbers(settings);
    const std::optional<int32_t> blocks = numbers ? LockstepBlocks(*numbers) : std::nullopt;
    const int64_t most = MostBlocksHeld();
    if (!blocks || memory_ == 0 || *blocks <= most) {
        return false;
    }
    ClearPanes();
    AddMessage(std::to_string(*blocks) + " Comparisons is too many for this window, which can hold " +
               std::to_string(most) + " in its share of this computer's memory");
    AddMessage("comparison-gen writes a program of any length");
    return true;
}

void TFormLogic::CancelButtonClick() {
    cancelRequested_ = true;
}

void TFormLogic::CloseButtonClick() {
    closeRequested_ = true;
    view_.Close();
}

void TFormLogic::FormCloseQuery() {
    SaveSettings();
}

void TFormLogic::FormClose() {
    ReleaseSettings();
}

void TFormLogic::HalvernRadioButtonClick() {
    ClearPanes();
    SetDeviceGroupEnabled(false);
}

void TFormLogic::VesmarRadioButtonClick() {
    ClearPanes();
    SetDeviceGroupEnabled(true);
}

void TFormLogic::Core14RadioButtonClick() {
    ClearPanes();
}

void TFormLogic::Core14eRadioButtonClick() {
    ClearPanes();
}

void TFormLogic::Core16RadioButtonClick() {
    ClearPanes();
}

// ---- The settings file ----

void TFormLogic::LoadSettings() {
    store_.emplace(settingsPath_.empty() ? SettingsFilePath() : settingsPath_);
    if (!store_->FileExists()) {
        store_->WriteDefaults(); // the controls keep their designed state
        return;
    }
    for (const TStoredValue& value : store_->ReadAll()) {
        const TSettingsKey& key = *value.Key;
        if (key.Form == TSettingsKeyForm::Text) {
            view_.SetText(TextControl(key.Text), value.Text);
        } else if (key.Group == TRadioGroup::None) {
            view_.SetChecked(FlagControl(key.Flag), value.Flag);
        } else {
            SetRadioButton(key, value.Flag);
        }
    }
}

void TFormLogic::SaveSettings() {
    if (store_) {
        store_->WriteAll(ControlSettings());
    }
}

void TFormLogic::ReleaseSettings() {
    store_.reset();
}

TGeneratorSettings TFormLogic::ControlSettings() const {
    TGeneratorSettings settings;
    for (const TTextControl& control : TextControls) {
        settings.*control.Field = view_.Text(control.Box);
    }
    for (const TFlagControl& control : FlagControls) {
        settings.*control.Field = view_.Checked(control.Button);
    }
    return settings;
}

void TFormLogic::SetRadioButton(const TSettingsKey& key, bool checked) {
    const TControl button = FlagControl(key.Flag);
    if (view_.Checked(button) == checked) {
        return;
    }
    for (const TSettingsKey& other : SettingsKeys) {
        if (RadioRuleClears(key, checked, other) && view_.Checked(FlagControl(other.Flag))) {
            view_.SetChecked(FlagControl(other.Flag), false);
        }
    }
    view_.SetChecked(button, checked);
    if (checked) {
        RadioButtonChecked(button);
    }
}

void TFormLogic::SetDeviceGroupEnabled(bool enabled) {
    deviceGroupEnabled_ = enabled;
    view_.SetEnabled(TControl::DeviceGroupBox, enabled);
    for (TControl button : DeviceButtons) {
        view_.SetEnabled(button, enabled && !running_);
    }
}

// ---- A run ----

// During a run Generate is disabled (no run inside a run) and so are the compiler and device buttons, whose
// handlers would empty the pane under the run. Everything else stays live. Focus on Generate goes to Cancel,
// the harmless neighbour, rather than wherever the toolkit would move it (Close is next in the tab order).
void TFormLogic::BeginRun() {
    running_ = true;
    goHadFocus_ = view_.HasFocus(TControl::GoButton);
    if (goHadFocus_) {
        view_.SetFocus(TControl::CancelButton);
    }
    view_.SetEnabled(TControl::GoButton, false);
    for (TControl button : {TControl::HalvernRadioButton, TControl::VesmarRadioButton}) {
        view_.SetEnabled(button, false);
    }
    SetDeviceGroupEnabled(deviceGroupEnabled_);
    blockCount_ = 0;
    blockLimit_ = 0;
    view_.SetProgress(0, 0);
    view_.ShowProgress(true);
    lastEvents_.reset(); // the window shows the run's start at its first line
    lastProgress_.reset();
}

void TFormLogic::EndRun() {
    running_ = false;
    view_.ShowProgress(false);
    view_.SetEnabled(TControl::GoButton, true);
    if (goHadFocus_) {
        view_.SetFocus(TControl::GoButton);
    }
    view_.SetEnabled(TControl::HalvernRadioButton, true);
    view_.SetEnabled(TControl::VesmarRadioButton, true);
    SetDeviceGroupEnabled(deviceGroupEnabled_);
    view_.ScrollToEnd(TControl::Memo1);
}

// After the first block the run's length is known: the program text gets room for all of it at once, while
// it is still short, and the held pane hears how long it will be. Grown step by step instead, a long
// program's text would be copied whole at every doubling, each copy keeping the window from its events for
// tens of milliseconds.
void TFormLogic::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    if (blockCount == 1 && blockLimit > 1) {
        const size_t blockBytes = programText_.size() - preambleSize_;
        const size_t expected =
            std::min(programText_.size() + (blockBytes + blockBytes / 8) * static_cast<size_t>(blockLimit),
                     MostReservedText);
        programText_.reserve(expected);
        if (holdCount_ != 0) {
            view_.ExpectPaneText(TControl::Memo1, expected);
        }
    }
    blockCount_ = blockCount;
    blockLimit_ = blockLimit;
}

void TFormLogic::ShowRunProgress() {
    if (!running_ || blockCount_ == 0) {
        return;
    }
    // A limit of zero or less still gives one block.
    const int32_t maximum = std::max(blockLimit_, int32_t{1});
    view_.SetProgress(std::min(blockCount_, maximum), maximum);
}

void TFormLogic::HandleEventsNow() {
    const TClockTime now = clock_();
    if (lastEvents_ && now - *lastEvents_ < EventInterval) {
        return;
    }
    if (!lastProgress_ || now - *lastProgress_ >= ProgressInterval) {
        ShowRunProgress();
        lastProgress_ = now;
    }
    view_.ProcessMessages();
    lastEvents_ = clock_();
}

// ---- TGeneratorHost ----

void TFormLogic::AddProgramLine(std::string_view line) {
    programText_.append(line).append("\r\n");
    if (holdCount_ == 0 || programText_.size() - shownUpTo_ >= PendingTextLimit) {
        ShowPendingProgramText();
    }
    HandleEventsNow();
}

void TFormLogic::ShowPendingProgramText() {
    if (shownUpTo_ == programText_.size()) {
        return;
    }
    const std::string_view pending = std::string_view(programText_).substr(shownUpTo_);
    shownUpTo_ = programText_.size();
    view_.AppendToPane(TControl::Memo1, pending);
}

void TFormLogic::AddMessage(std::string_view line) {
    std::string text(line);
    text += "\r\n";
    view_.AppendToPane(TControl::Memo2, text);
    HandleEventsNow();
}

void TFormLogic::ClearPanes() {
    ClearProgramPane();
    view_.ClearPane(TControl::Memo2);
}

void TFormLogic::ClearProgramPane() {
    view_.ClearPane(TControl::Memo1);
    programText_.clear();
    shownUpTo_ = 0;
    programTextEdited_ = false;
}

void TFormLogic::HoldProgramPane() {
    if (holdCount_++ == 0) {
        preambleSize_ = programText_.size(); // the blocks follow under the hold
        view_.HoldPaneRedraw(TControl::Memo1, true);
    }
}

void TFormLogic::ReleaseProgramPane() {
    if (holdCount_ == 0) {
        return;
    }
    if (--holdCount_ == 0) {
        ShowPendingProgramText();
        view_.HoldPaneRedraw(TControl::Memo1, false);
    }
}

// The clipboard gets the program text byte for byte, CR LF line ends included; copying the pane's own
// selection instead would take seconds on a long program in some toolkits and end the lines with LF alone.
void TFormLogic::CopyProgramToClipboard() {
    ShowPendingProgramText();
    // (Not one conditional expression: it would copy the whole text into a temporary.)
    if (programTextEdited_) {
        view_.SetClipboardText(view_.PaneText(TControl::Memo1));
    } else {
        view_.SetClipboardText(programText_);
    }
    view_.SelectAll(TControl::Memo1);
}

bool TFormLogic::Var1Up() const {
    return view_.Checked(TControl::IncrementUp1);
}

bool TFormLogic::Var2Up() const {
    return view_.Checked(TControl::IncrementUp2);
}

bool TFormLogic::Boolean() const {
    return view_.Checked(TControl::BooleanCheckBox);
}

bool TFormLogic::Halvern() const {
    return view_.Checked(TControl::HalvernRadioButton);
}

bool TFormLogic::Vesmar() const {
    return view_.Checked(TControl::VesmarRadioButton);
}

bool TFormLogic::Core14() const {
    return view_.Checked(TControl::Core14RadioButton);
}

bool TFormLogic::Core14e() const {
    return view_.Checked(TControl::Core14eRadioButton);
}

bool TFormLogic::Core16() const {
    return view_.Checked(TControl::Core16RadioButton);
}

void TFormLogic::ClearStopRequests() {
    closeRequested_ = false;
    cancelRequested_ = false;
}
