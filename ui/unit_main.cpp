#include "unit_main.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include "ui_unit_main.h"

namespace {

// How long a run may keep the event loop waiting while lines arrive. Handing control over costs far more than
// writing a line (a fraction of a millisecond when something repaints), so it happens at this pace rather
// than after every line: a handler runs within a few milliseconds of its event.
constexpr qint64 EventIntervalNs = 5'000'000;

// How often the progress bar follows the run; it repaints at once when its value changes.
constexpr qint64 ProgressIntervalNs = 100'000'000;

// How much text a held program pane collects before it goes into the pane's document. Small enough that one
// batch takes a few milliseconds to insert; large enough that the batches cost nothing next to the text.
constexpr qsizetype PendingTextLimit = 16 * 1024;

// Where the window is placed at first, as designed: the top left corner of its frame.
constexpr QPoint DesignedPlace(505, 148);
constexpr QSize DesignedFrameSize(777, 872);

using S = TGeneratorSettings;

// Every setting with the control that edits it.
std::array<std::pair<std::string S::*, QComboBox*>, 9> TextControls(const Ui::TForm1& ui) {
    return {{
        {&S::Var1Type, ui.Varin1TypeEditBox},
        {&S::Var2Type, ui.Varin2TypeEditBox},
        {&S::ComparisonType, ui.ComparisonTypeEditBox},
        {&S::Var1Start, ui.Var1StartFromEditBox},
        {&S::Var2Start, ui.Var2StartFromEditBox},
        {&S::Var1End, ui.Var1EndAtEditBox},
        {&S::Var2End, ui.Var2EndAtEditBox},
        {&S::Var1Inc, ui.Var1IncrementsEditBox},
        {&S::Var2Inc, ui.Var2IncrementsEditBox},
    }};
}

std::array<std::pair<bool S::*, QAbstractButton*>, 8> FlagControls(const Ui::TForm1& ui) {
    return {{
        {&S::Boolean, ui.BooleanCheckBox},
        {&S::Var1Up, ui.IncrementUp1},
        {&S::Var2Up, ui.IncrementUp2},
        {&S::Halvern, ui.HalvernRadioButton},
        {&S::Vesmar, ui.VesmarRadioButton},
        {&S::Core14, ui.Core14RadioButton},
        {&S::Core14e, ui.Core14eRadioButton},
        {&S::Core16, ui.Core16RadioButton},
    }};
}

// "MS Sans Serif" is not on Linux, and fontconfig would put a wider face in its place. Liberation Sans
// (fonts-liberation) has Arial's widths, close to the designed face, so every caption fits its designed box.
// "Courier New" needs nothing: fontconfig maps it to Liberation Mono, which has its metrics.
void RegisterFontSubstitutes() {
    static const bool registered = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    static_cast<void>(registered);
}

// 8-bit program text as the pane's document takes it: every line end becomes one LF.
QString PaneText(const char* begin, const char* end) {
    QString text(end - begin, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char* p = begin; p != end; ++p) {
        if (*p == '\r' && p + 1 != end && p[1] == '\n') {
            continue;
        }
        *out++ = QLatin1Char(*p);
    }
    text.truncate(out - text.constData());
    return text;
}

// Appends `text` at the end of a pane's document, outside the undo history (a program's output is not an
// edit the user could undo, and recording it would cost as much memory as the text itself).
void AppendToPane(QPlainTextEdit* pane, const QString& text) {
    QTextDocument* document = pane->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    document->setUndoRedoEnabled(undo);
}

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A failure's message: UTF-8 where it is valid (a file path), else 8-bit text (a value typed into a box).
QString MessageText(const char* bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes));
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

QString ApplicationTitle(const QString& executableFileName) {
    const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

TForm1::TErrorDisplay TForm1::ErrorDisplay = &TForm1::ShowErrorBox;

void TForm1::ShowErrorBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

TForm1::TForm1(std::string settingsPath, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), settingsPath_(std::move(settingsPath)) {
    RegisterFontSubstitutes();
    ui->setupUi(this);

    // A typed value stays exactly as typed: no completion from the presets, nothing added to the lists.
    for (const auto& [field, box] : TextControls(*ui)) {
        box->setCompleter(nullptr);
    }
    ui->RunProgressBar->hide();
    deviceGroupEnabled_ = ui->DeviceGroupBox->isEnabledTo(this);

    connect(ui->GoButton, &QPushButton::clicked, this, [this] {
        Guarded([this] { GoButtonClick(); });
        CloseIfDeferred();
    });
    connect(ui->CancelButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { CancelButtonClick(); }); });
    connect(ui->CloseButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { CloseButtonClick(); }); });

    // A radio button's handler runs when it goes from clear to checked: by a click, the keyboard or
    // LoadSettings.
    const std::pair<QRadioButton*, void (TForm1::*)()> radioHandlers[] = {
        {ui->HalvernRadioButton, &TForm1::HalvernRadioButtonClick},
        {ui->VesmarRadioButton, &TForm1::VesmarRadioButtonClick},
        {ui->Core14RadioButton, &TForm1::Core14RadioButtonClick},
        {ui->Core14eRadioButton, &TForm1::Core14eRadioButtonClick},
        {ui->Core16RadioButton, &TForm1::Core16RadioButtonClick},
    };
    for (const auto& [button, handler] : radioHandlers) {
        connect(button, &QAbstractButton::toggled, this, [this, handler = handler](bool checked) {
            if (checked) {
                Guarded([this, handler] { (this->*handler)(); });
            }
        });
    }

    // Any change to the program pane that the program did not make means the user edited it; from then on
    // the pane's document is its text.
    connect(ui->Memo1->document(), &QTextDocument::contentsChange, this, [this] {
        if (!writingProgramPane_) {
            programTextEdited_ = true;
        }
    });

    // The designed place, moved in where the screen is too small to show the whole window there.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const int x =
            std::max(area.left(), std::min(DesignedPlace.x(), area.right() + 1 - DesignedFrameSize.width()));
        const int y =
            std::max(area.top(), std::min(DesignedPlace.y(), area.bottom() + 1 - DesignedFrameSize.height()));
        move(x, y);
    }

    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

template <typename THandler> void TForm1::Guarded(THandler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError("Unexpected failure");
    }
}

void TForm1::ShowError(const char* message) {
    const QString caption = ApplicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QWidget* parent = isVisible() ? this : nullptr;
    const QString text = ErrorBoxText(MessageText(message));
    if (ErrorDisplay) {
        ErrorDisplay(parent, caption, text);
    } else {
        ShowErrorBox(parent, caption, text);
    }
}

// ---- Handlers ----

void TForm1::FormCreate() {
    ClearStopRequests();
}

void TForm1::FormShow() {
    LoadSettings();
}

void TForm1::GoButtonClick() {
    if (running_) {
        return; // no run inside a run; the button is disabled meanwhile anyway
    }
    BeginRun();
    struct TRunEnd {
        TForm1* Form;
        ~TRunEnd() { Form->EndRun(); }
    } runEnd{this};
    generator_.Generate(ControlSettings(), *this);
}

void TForm1::CancelButtonClick() {
    cancelRequested_ = true;
}

void TForm1::CloseButtonClick() {
    closeRequested_ = true;
    close();
}

void TForm1::FormCloseQuery() {
    SaveSettings();
}

void TForm1::FormClose() {
    ReleaseSettings();
}

void TForm1::HalvernRadioButtonClick() {
    ClearPanes();
    SetDeviceGroupEnabled(false);
}

void TForm1::VesmarRadioButtonClick() {
    ClearPanes();
    SetDeviceGroupEnabled(true);
}

void TForm1::Core14RadioButtonClick() {
    ClearPanes();
}

void TForm1::Core14eRadioButtonClick() {
    ClearPanes();
}

void TForm1::Core16RadioButtonClick() {
    ClearPanes();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        Guarded([this] { FormShow(); });
    }
}

// However the window is asked to close, the settings are saved once and the close goes ahead, also when the
// save failed (the error has been shown). During a run the close acts as the Close button: the run stops
// after its current block without copying, and the window closes once the run has returned, so the event loop
// never ends while the run is still on the stack.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!closeQueried_) {
        closeQueried_ = true;
        if (running_) {
            closeRequested_ = true;
        }
        Guarded([this] { FormCloseQuery(); });
    }
    if (running_) {
        closeDeferred_ = true;
        event->ignore();
        return;
    }
    event->accept();
    Guarded([this] { FormClose(); });
}

void TForm1::CloseIfDeferred() {
    if (closeDeferred_ && !running_) {
        closeDeferred_ = false;
        close();
    }
}

// ---- The settings file ----

void TForm1::LoadSettings() {
    store_.emplace(settingsPath_.empty() ? SettingsFilePath() : settingsPath_);
    if (!store_->FileExists()) {
        store_->WriteDefaults(); // the controls keep their designed state
        return;
    }
    for (const TStoredValue& value : store_->ReadAll()) {
        const TSettingsKey& key = *value.Key;
        if (key.Form == TSettingsKeyForm::Text) {
            TextControl(key.Text)->setCurrentText(QString::fromLatin1(value.Text));
        } else if (key.Group == TRadioGroup::None) {
            FlagControl(key.Flag)->setChecked(value.Flag);
        } else {
            SetRadioButton(FlagControl(key.Flag), value.Flag);
        }
    }
}

void TForm1::SaveSettings() {
    if (store_) {
        store_->WriteAll(ControlSettings());
    }
}

void TForm1::ReleaseSettings() {
    store_.reset();
}

TGeneratorSettings TForm1::ControlSettings() const {
    TGeneratorSettings settings;
    for (const auto& [field, box] : TextControls(*ui)) {
        settings.*field = box->currentText().toLatin1().toStdString();
    }
    for (const auto& [field, button] : FlagControls(*ui)) {
        settings.*field = button->isChecked();
    }
    return settings;
}

QComboBox* TForm1::TextControl(std::string TGeneratorSettings::*field) const {
    for (const auto& [candidate, box] : TextControls(*ui)) {
        if (candidate == field) {
            return box;
        }
    }
    throw std::logic_error("a text setting without a control");
}

QAbstractButton* TForm1::FlagControl(bool TGeneratorSettings::*field) const {
    for (const auto& [candidate, button] : FlagControls(*ui)) {
        if (candidate == field) {
            return button;
        }
    }
    throw std::logic_error("a flag setting without a control");
}

void TForm1::SetRadioButton(QAbstractButton* button, bool checked) {
    if (button->isChecked() == checked) {
        return;
    }
    if (checked) {
        button->setChecked(true); // the group unchecks the others; toggled(true) runs the click handler
        return;
    }
    // The checked button of an exclusive group cannot be cleared while the group is exclusive.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void TForm1::SetDeviceGroupEnabled(bool enabled) {
    deviceGroupEnabled_ = enabled;
    ui->DeviceGroupBox->setEnabled(enabled);
    for (QRadioButton* button : {ui->Core14RadioButton, ui->Core14eRadioButton, ui->Core16RadioButton}) {
        button->setEnabled(enabled && !running_);
    }
}

// ---- A run ----

// During a run Generate is disabled (no run inside a run) and so are the compiler and device buttons, whose
// handlers would empty the pane under the run. Everything else stays live.
void TForm1::BeginRun() {
    running_ = true;
    goHadFocus_ = focusWidget() == ui->GoButton;
    ui->GoButton->setEnabled(false);
    for (QRadioButton* button : {ui->HalvernRadioButton, ui->VesmarRadioButton, ui->Core14RadioButton,
                                 ui->Core14eRadioButton, ui->Core16RadioButton}) {
        button->setEnabled(false);
    }
    blockCount_ = 0;
    blockLimit_ = 0;
    ui->RunProgressBar->setRange(0, 0);
    ui->RunProgressBar->show();
    sinceEvents_.invalidate(); // the window shows the run's start at its first line
    sinceProgress_.invalidate();
}

void TForm1::EndRun() {
    running_ = false;
    ui->RunProgressBar->hide();
    ui->GoButton->setEnabled(true);
    if (goHadFocus_) {
        ui->GoButton->setFocus();
    }
    ui->HalvernRadioButton->setEnabled(true);
    ui->VesmarRadioButton->setEnabled(true);
    SetDeviceGroupEnabled(deviceGroupEnabled_);
    QScrollBar* scrollBar = ui->Memo1->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

void TForm1::BlockWritten(int32_t blockCount, int32_t blockLimit) {
    blockCount_ = blockCount;
    blockLimit_ = blockLimit;
}

void TForm1::ShowProgress() {
    if (!running_ || blockCount_ == 0) {
        return;
    }
    // A limit of zero or less still gives one block.
    const int maximum = std::max(blockLimit_, 1);
    ui->RunProgressBar->setRange(0, maximum);
    ui->RunProgressBar->setValue(std::min(blockCount_, maximum));
}

void TForm1::HandleEventsNow() {
    if (sinceEvents_.isValid() && sinceEvents_.nsecsElapsed() < EventIntervalNs) {
        return;
    }
    if (!sinceProgress_.isValid() || sinceProgress_.nsecsElapsed() >= ProgressIntervalNs) {
        ShowProgress();
        sinceProgress_.start();
    }
    QCoreApplication::processEvents();
    sinceEvents_.start();
}

// ---- TGeneratorHost ----

void TForm1::AddProgramLine(std::string_view line) {
    programText_.append(line.data(), static_cast<qsizetype>(line.size()));
    programText_.append("\r\n", 2);
    if (holdCount_ == 0 || programText_.size() - shownUpTo_ >= PendingTextLimit) {
        ShowPendingProgramText();
    }
    HandleEventsNow();
}

void TForm1::ShowPendingProgramText() {
    if (shownUpTo_ == programText_.size()) {
        return;
    }
    const QString text =
        PaneText(programText_.constData() + shownUpTo_, programText_.constData() + programText_.size());
    shownUpTo_ = programText_.size();
    writingProgramPane_ = true;
    AppendToPane(ui->Memo1, text);
    writingProgramPane_ = false;
}

void TForm1::AddMessage(std::string_view line) {
    AppendToPane(ui->Memo2,
                 QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())) + QLatin1Char('\n'));
    HandleEventsNow();
}

void TForm1::ClearPanes() {
    ClearProgramPane();
    ui->Memo2->clear();
}

void TForm1::ClearProgramPane() {
    writingProgramPane_ = true;
    ui->Memo1->clear();
    writingProgramPane_ = false;
    programText_.clear();
    shownUpTo_ = 0;
    programTextEdited_ = false;
}

// The first hold stops the pane from repainting. It also lets the pane size its scroll bar by the line count
// alone (as it does when it centres on scrolling) instead of laying out its last screenful of lines again for
// every batch of text; the release that ends the last hold undoes both, and the pane repaints once.
void TForm1::HoldProgramPane() {
    if (holdCount_++ == 0) {
        ui->Memo1->setUpdatesEnabled(false);
        centerOnScrollBeforeHold_ = ui->Memo1->centerOnScroll();
        ui->Memo1->setCenterOnScroll(true);
    }
}

void TForm1::ReleaseProgramPane() {
    if (holdCount_ == 0) {
        return;
    }
    if (--holdCount_ == 0) {
        ShowPendingProgramText();
        ui->Memo1->setCenterOnScroll(centerOnScrollBeforeHold_);
        ui->Memo1->setUpdatesEnabled(true);
    }
}

// The clipboard gets the pane's text byte for byte, CR LF line ends included, as plain text (UTF-8, which for
// the program's ASCII text is the very bytes). Copying the pane's own selection instead would take seconds
// on a long program, build rich text and end the lines with LF alone.
void TForm1::CopyProgramToClipboard() {
    ShowPendingProgramText();
    QByteArray bytes;
    if (programTextEdited_) {
        QString text = ui->Memo1->toPlainText();
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = text.toUtf8();
    } else if (IsAscii(programText_)) {
        bytes = programText_;
    } else {
        bytes = QString::fromLatin1(programText_).toUtf8();
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    ui->Memo1->selectAll();
}

bool TForm1::Var1Up() const {
    return ui->IncrementUp1->isChecked();
}

bool TForm1::Var2Up() const {
    return ui->IncrementUp2->isChecked();
}

bool TForm1::Boolean() const {
    return ui->BooleanCheckBox->isChecked();
}

bool TForm1::Halvern() const {
    return ui->HalvernRadioButton->isChecked();
}

bool TForm1::Vesmar() const {
    return ui->VesmarRadioButton->isChecked();
}

bool TForm1::Core14() const {
    return ui->Core14RadioButton->isChecked();
}

bool TForm1::Core14e() const {
    return ui->Core14eRadioButton->isChecked();
}

bool TForm1::Core16() const {
    return ui->Core16RadioButton->isChecked();
}

void TForm1::ClearStopRequests() {
    closeRequested_ = false;
    cancelRequested_ = false;
}
