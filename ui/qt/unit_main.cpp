#include "unit_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui_unit_main.h"

namespace {

// Where the window is placed at first, as designed: the top left corner of its frame.
constexpr QPoint DesignedPlace(505, 148);
constexpr QSize DesignedFrameSize(777, 872);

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

// 8-bit text as a pane's document takes it: every CR LF becomes one LF.
QString DocumentText(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t i = 0; i != bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 != bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        *out++ = QLatin1Char(bytes[i]);
    }
    text.truncate(out - text.constData());
    return text;
}

QString Latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A failure's message: UTF-8 where it is valid (a file path), else 8-bit text (a value typed into a box).
QString MessageText(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? Latin1(bytes) : text;
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const TControl PushButtons[] = {TControl::GoButton, TControl::CancelButton, TControl::CloseButton};

// A radio button that takes part in its parent's exclusive group, or nullptr.
QRadioButton* GroupedRadioButton(QWidget* widget) {
    auto* radio = qobject_cast<QRadioButton*>(widget);
    return radio != nullptr && radio->autoExclusive() ? radio : nullptr;
}

// Where Tab into the group of `radio` lands: its checked button, else its first (in the designed order) that
// can take the focus; `radio` itself when the group has nothing better.
QWidget* RadioGroupEntry(QRadioButton* radio) {
    QRadioButton* first = nullptr;
    for (QRadioButton* member :
         radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (!member->autoExclusive() || !member->isEnabled() || !member->isVisibleTo(radio->window())) {
            continue;
        }
        if (member->isChecked()) {
            return member;
        }
        first = first != nullptr ? first : member;
    }
    return first != nullptr ? first : radio;
}

bool IsEnterKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}
const TControl RadioButtons[] = {TControl::HalvernRadioButton, TControl::VesmarRadioButton,
                                 TControl::Core14RadioButton, TControl::Core14eRadioButton,
                                 TControl::Core16RadioButton};

} // namespace

TForm1::TErrorDisplay TForm1::ErrorDisplay = &TForm1::ShowCriticalBox;

void TForm1::ShowCriticalBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

TForm1::TForm1(std::string settingsPath, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()),
      logic_(*this, QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
             std::move(settingsPath)) {
    RegisterFontSubstitutes();
    ui->setupUi(this);

    // A typed value stays exactly as typed: no completion from the presets, nothing added to the lists.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        box->setCompleter(nullptr);
    }
    ui->RunProgressBar->hide();

    for (TControl button : PushButtons) {
        connect(static_cast<QAbstractButton*>(Widget(button)), &QAbstractButton::clicked, this,
                [this, button] { logic_.ButtonClicked(button); });
        Widget(button)->installEventFilter(this); // Enter
    }
    // The wheel turns a box only when the box has the focus, and never gives it the focus.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
    }
    // toggled() also comes from SetChecked; only a change the user made goes to the logic.
    for (TControl button : RadioButtons) {
        connect(static_cast<QAbstractButton*>(Widget(button)), &QAbstractButton::toggled, this,
                [this, button](bool checked) {
                    if (checked && !fromLogic_) {
                        logic_.RadioButtonChecked(button);
                    }
                });
    }
    connect(ui->Memo1->document(), &QTextDocument::contentsChange, this, [this] {
        if (!fromLogic_) {
            logic_.ProgramPaneEdited();
        }
    });

    // The designed place and size. Where the available area of the screen the window opens on cannot hold
    // them, the window is moved into it and made shorter, down to its minimum size: the layout takes the
    // height from the program pane (see unit_main.ui). The frame is taken as designed, 16 by 38 pixels.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize frame = DesignedFrameSize - size();
        const int height =
            std::clamp(area.height() - frame.height(), minimumSizeHint().height(), this->height());
        resize(width(), height);
        const int x =
            std::max(area.left(), std::min(DesignedPlace.x(), area.right() + 1 - width() - frame.width()));
        const int y =
            std::max(area.top(), std::min(DesignedPlace.y(), area.bottom() + 1 - height - frame.height()));
        move(x, y);
    }

    logic_.Created();
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    logic_.Shown();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (logic_.CloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Enter and keypad Enter press the focused push button, as Space does (a held key presses it once). A wheel
// over a drop-down box without the focus is taken away from it; nothing under the box scrolls.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (button != nullptr && IsEnterKey(*key)) {
            if (!key->isAutoRepeat() && button->isEnabled()) {
                button->click();
            }
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (box != nullptr && !box->hasFocus()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Tab and Shift+Tab move as Qt moves them, with the desktop's rules for radio groups: into a group, the focus
// lands on its checked button; from a button of a group, it leaves the group. The same function hands the
// focus on when a control that has it is disabled: then it never goes to Close, which a press of Space or
// Enter meant for the disabled control would set off, but to Cancel.
bool TForm1::focusNextPrevChild(bool next) {
    QWidget* from = QApplication::focusWidget();
    const bool handOff = from != nullptr && !from->isEnabled();
    QRadioButton* fromRadio = GroupedRadioButton(from);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (!QWidget::focusNextPrevChild(next)) {
        return false;
    }
    // Each step leaves at least one button of the group behind; a group has but a few.
    for (int step = 0; step < 8; ++step) {
        QRadioButton* radio = GroupedRadioButton(QApplication::focusWidget());
        if (radio == nullptr || radio == fromRadio) {
            break;
        }
        if (fromRadio != nullptr && radio->parentWidget() == fromRadio->parentWidget()) {
            if (!QWidget::focusNextPrevChild(next)) {
                break;
            }
            continue;
        }
        QWidget* entry = RadioGroupEntry(radio);
        if (entry != radio) {
            entry->setFocus(reason);
        }
        break;
    }
    if (handOff && QApplication::focusWidget() == ui->CloseButton) {
        ui->CancelButton->setFocus(reason);
    }
    return true;
}

QWidget* TForm1::Widget(TControl control) const {
    switch (control) {
    case TControl::Varin1TypeEditBox:
        return ui->Varin1TypeEditBox;
    case TControl::Varin2TypeEditBox:
        return ui->Varin2TypeEditBox;
    case TControl::ComparisonTypeEditBox:
        return ui->ComparisonTypeEditBox;
    case TControl::Var1StartFromEditBox:
        return ui->Var1StartFromEditBox;
    case TControl::Var2StartFromEditBox:
        return ui->Var2StartFromEditBox;
    case TControl::Var1EndAtEditBox:
        return ui->Var1EndAtEditBox;
    case TControl::Var2EndAtEditBox:
        return ui->Var2EndAtEditBox;
    case TControl::Var1IncrementsEditBox:
        return ui->Var1IncrementsEditBox;
    case TControl::Var2IncrementsEditBox:
        return ui->Var2IncrementsEditBox;
    case TControl::IncrementUp1:
        return ui->IncrementUp1;
    case TControl::IncrementUp2:
        return ui->IncrementUp2;
    case TControl::BooleanCheckBox:
        return ui->BooleanCheckBox;
    case TControl::CompilerBox:
        return ui->CompilerBox;
    case TControl::HalvernRadioButton:
        return ui->HalvernRadioButton;
    case TControl::VesmarRadioButton:
        return ui->VesmarRadioButton;
    case TControl::DeviceGroupBox:
        return ui->DeviceGroupBox;
    case TControl::Core14RadioButton:
        return ui->Core14RadioButton;
    case TControl::Core14eRadioButton:
        return ui->Core14eRadioButton;
    case TControl::Core16RadioButton:
        return ui->Core16RadioButton;
    case TControl::GoButton:
        return ui->GoButton;
    case TControl::CancelButton:
        return ui->CancelButton;
    case TControl::CloseButton:
        return ui->CloseButton;
    case TControl::Memo1:
        return ui->Memo1;
    case TControl::Memo2:
        return ui->Memo2;
    }
    throw std::logic_error("a control the window does not have");
}

// ---- TFormView ----

std::string TForm1::Text(TControl box) const {
    return static_cast<QComboBox*>(Widget(box))->currentText().toLatin1().toStdString();
}

void TForm1::SetText(TControl box, std::string_view text) {
    static_cast<QComboBox*>(Widget(box))->setCurrentText(Latin1(text));
}

bool TForm1::Checked(TControl button) const {
    return static_cast<QAbstractButton*>(Widget(button))->isChecked();
}

// Exactly this button changes: a radio button's group would otherwise uncheck the others, or refuse to
// clear its checked button. The toggled() signals this sends are not the user's.
void TForm1::SetChecked(TControl button, bool checked) {
    auto* widget = static_cast<QAbstractButton*>(Widget(button));
    const bool autoExclusive = widget->autoExclusive();
    const bool writing = std::exchange(fromLogic_, true);
    widget->setAutoExclusive(false);
    widget->setChecked(checked);
    widget->setAutoExclusive(autoExclusive);
    fromLogic_ = writing;
}

bool TForm1::Enabled(TControl control) const {
    return !Widget(control)->testAttribute(Qt::WA_ForceDisabled);
}

void TForm1::SetEnabled(TControl control, bool enabled) {
    Widget(control)->setEnabled(enabled);
}

bool TForm1::HasFocus(TControl control) const {
    return focusWidget() == Widget(control);
}

void TForm1::SetFocus(TControl control) {
    Widget(control)->setFocus();
}

// Appended at the end of the document, outside the undo history: a program's output is not an edit the user
// could undo, and recording it would cost as much memory as the text itself.
void TForm1::AppendToPane(TControl pane, std::string_view text) {
    if (pane == TControl::Memo1) {
        programBytes_.append(text.data(), static_cast<qsizetype>(text.size()));
    }
    QTextDocument* document = static_cast<QPlainTextEdit*>(Widget(pane))->document();
    const bool undo = document->isUndoRedoEnabled();
    const bool writing = std::exchange(fromLogic_, true);
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(DocumentText(text));
    document->setUndoRedoEnabled(undo);
    fromLogic_ = writing;
}

void TForm1::ClearPane(TControl pane) {
    if (pane == TControl::Memo1) {
        programBytes_.clear();
    }
    const bool writing = std::exchange(fromLogic_, true);
    static_cast<QPlainTextEdit*>(Widget(pane))->clear();
    fromLogic_ = writing;
}

std::string TForm1::PaneText(TControl pane) const {
    QString text = static_cast<QPlainTextEdit*>(Widget(pane))->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toLatin1().toStdString();
}

// The program's bytes get their room at once; the document grows by blocks of its own.
void TForm1::ExpectPaneText(TControl pane, size_t bytes) {
    if (pane == TControl::Memo1) {
        programBytes_.reserve(static_cast<qsizetype>(bytes));
    }
}

// A held pane does not repaint. It also sizes its scroll bar by the line count alone (as it does when it
// centres on scrolling) instead of laying out its last screenful of lines again for every batch of text;
// resuming undoes both, and the pane repaints once.
void TForm1::HoldPaneRedraw(TControl pane, bool held) {
    auto* edit = static_cast<QPlainTextEdit*>(Widget(pane));
    if (held) {
        edit->setUpdatesEnabled(false);
        centerOnScrollBeforeHold_ = edit->centerOnScroll();
        edit->setCenterOnScroll(true);
    } else {
        edit->setCenterOnScroll(centerOnScrollBeforeHold_);
        edit->setUpdatesEnabled(true);
    }
}

void TForm1::SelectAll(TControl pane) {
    static_cast<QPlainTextEdit*>(Widget(pane))->selectAll();
}

void TForm1::ScrollToEnd(TControl pane) {
    QScrollBar* scrollBar = static_cast<QPlainTextEdit*>(Widget(pane))->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

// Plain text is UTF-8 on this clipboard, which for the program's ASCII text is the very bytes.
// A long program's bytes are usually those the pane was given: then the clipboard shares them. Making a
// fresh copy of a 13 MB program at the end of a run would keep the window from its events for tens of
// milliseconds, most of it the first touch of the new memory.
void TForm1::SetClipboardText(std::string_view text) {
    const bool sameAsPane =
        std::string_view(programBytes_.constData(), static_cast<size_t>(programBytes_.size())) == text;
    const QByteArray bytes = !IsAscii(text) ? Latin1(text).toUtf8()
                             : sameAsPane   ? programBytes_
                                            : QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TForm1::ShowErrorBox(std::string_view caption, std::string_view text) {
    QWidget* parent = isVisible() ? this : nullptr;
    const TErrorDisplay& display = ErrorDisplay ? ErrorDisplay : TErrorDisplay(&TForm1::ShowCriticalBox);
    display(parent, MessageText(caption), MessageText(text));
}

void TForm1::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TForm1::Close() {
    close();
}

void TForm1::ShowProgress(bool shown) {
    ui->RunProgressBar->setVisible(shown);
}

void TForm1::SetProgress(int32_t value, int32_t maximum) {
    ui->RunProgressBar->setRange(0, maximum);
    ui->RunProgressBar->setValue(value);
}
