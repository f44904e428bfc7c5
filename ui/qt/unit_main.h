#pragma once

// The main window on Qt, TForm1, and who does what around it.
//
// - unit_main.ui holds the designed state: every control with its object name, place, caption, presets,
//   fonts and tab order.
// - TFormLogic (form/) holds the behaviour: the handlers, the radio rules, the settings on the controls, the
//   run, the stop requests, the close rules and the error guard. TForm1 owns it and is its view
//   (TFormView): it carries out the logic's operations on the Qt widgets and reports Qt's signals and
//   events to it. Nothing here decides what the window does.
// - The program pane takes its text in batches while held; it then neither repaints nor lays out its last
//   lines for every batch (see HoldPaneRedraw).
// - The keyboard and the wheel follow the desktop's conventions, which a plain QWidget window does not by
//   itself: Enter or keypad Enter presses the focused push button; Tab into a radio group lands on its
//   checked button and Tab out of it leaves the group; a control that is disabled while it has the focus
//   never hands it to Close; the wheel turns a drop-down box only when the box has the focus. A copy from a
//   pane by hand ends lines in CR LF (TTextPane, text_pane.h).

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "form_logic.h"
#include "form_view.h"

class QCloseEvent;
class QShowEvent;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget, public TFormView {
    Q_OBJECT

public:
    // `settingsPath` is where the settings file lives; empty means its usual place (SettingsFilePath), worked
    // out when the window is first shown.
    explicit TForm1(std::string settingsPath = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The error box every failure reaches: parent window, caption, text (full stop included). The default
    // shows a modal critical message box; tests put a function here that records the message.
    using TErrorDisplay = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
    static TErrorDisplay ErrorDisplay;
    static void ShowCriticalBox(QWidget* parent, const QString& caption, const QString& text);

    // The window's behaviour.
    TFormLogic& Logic() { return logic_; }
    bool Running() const { return logic_.Running(); }
    TGeneratorSettings ControlSettings() const { return logic_.ControlSettings(); }

    // TFormView on the Qt widgets.
    std::string Text(TControl box) const override;
    void SetText(TControl box, std::string_view text) override;
    bool Checked(TControl button) const override;
    void SetChecked(TControl button, bool checked) override;
    bool Enabled(TControl control) const override;
    void SetEnabled(TControl control, bool enabled) override;
    bool HasFocus(TControl control) const override;
    void SetFocus(TControl control) override;
    void AppendToPane(TControl pane, std::string_view text) override;
    void ClearPane(TControl pane) override;
    std::string PaneText(TControl pane) const override;
    void ExpectPaneText(TControl pane, size_t bytes) override;
    void HoldPaneRedraw(TControl pane, bool held) override;
    void SelectAll(TControl pane) override;
    void ScrollToEnd(TControl pane) override;
    void SetClipboardText(std::string_view text) override;
    void ShowErrorBox(std::string_view caption, std::string_view text) override;
    void ProcessMessages() override;
    void Close() override;
    void ShowProgress(bool shown) override;
    void SetProgress(int32_t value, int32_t maximum) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* Widget(TControl control) const;

    std::unique_ptr<Ui::TForm1> ui;
    TFormLogic logic_;
    bool fromLogic_ = false; // the logic, not the user, is changing a control
    // The bytes the logic has appended to the program pane since it was last emptied: what the clipboard
    // receives after a run, kept here so that copying shares them instead of allocating the text anew.
    QByteArray programBytes_;
    bool centerOnScrollBeforeHold_ = false;
};
