#pragma once

// What the window's tests share: controls found by object name, the settings as the controls show them, the
// error display replaced by a recorder, settings files, clipboard bytes, and a timer that acts during a run.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "generator_settings.h"
#include "unit_main.h"

// The control called `name` on `form`, or nullptr.
template <typename TControl> TControl* Control(const QWidget& form, const char* name) {
    return form.findChild<TControl*>(QLatin1String(name));
}

// Every setting with the object name of the control that edits it, written out here on their own so that the
// tests do not lean on the window's own mapping.
inline const std::vector<std::pair<const char*, std::string TGeneratorSettings::*>>& TextControlNames() {
    static const std::vector<std::pair<const char*, std::string TGeneratorSettings::*>> names = {
        {"Varin1TypeEditBox", &TGeneratorSettings::Var1Type},
        {"Varin2TypeEditBox", &TGeneratorSettings::Var2Type},
        {"ComparisonTypeEditBox", &TGeneratorSettings::ComparisonType},
        {"Var1StartFromEditBox", &TGeneratorSettings::Var1Start},
        {"Var2StartFromEditBox", &TGeneratorSettings::Var2Start},
        {"Var1EndAtEditBox", &TGeneratorSettings::Var1End},
        {"Var2EndAtEditBox", &TGeneratorSettings::Var2End},
        {"Var1IncrementsEditBox", &TGeneratorSettings::Var1Inc},
        {"Var2IncrementsEditBox", &TGeneratorSettings::Var2Inc},
    };
    return names;
}

inline const std::vector<std::pair<const char*, bool TGeneratorSettings::*>>& FlagControlNames() {
    static const std::vector<std::pair<const char*, bool TGeneratorSettings::*>> names = {
        {"BooleanCheckBox", &TGeneratorSettings::Boolean},
        {"IncrementUp1", &TGeneratorSettings::Var1Up},
        {"IncrementUp2", &TGeneratorSettings::Var2Up},
        {"HalvernRadioButton", &TGeneratorSettings::Halvern},
        {"VesmarRadioButton", &TGeneratorSettings::Vesmar},
        {"Core14RadioButton", &TGeneratorSettings::Core14},
        {"Core14eRadioButton", &TGeneratorSettings::Core14e},
        {"Core16RadioButton", &TGeneratorSettings::Core16},
    };
    return names;
}

// The settings as the controls show them, read control by control.
inline TGeneratorSettings ReadControls(const QWidget& form) {
    TGeneratorSettings settings;
    for (const auto& [name, field] : TextControlNames()) {
        settings.*field = Control<QComboBox>(form, name)->currentText().toStdString();
    }
    for (const auto& [name, field] : FlagControlNames()) {
        settings.*field = Control<QAbstractButton>(form, name)->isChecked();
    }
    return settings;
}

// The settings, one "Key=value" a line, for failure messages.
inline QString Describe(const TGeneratorSettings& settings) {
    QStringList lines;
    for (const auto& [name, field] : TextControlNames()) {
        lines << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromStdString(settings.*field));
    }
    for (const auto& [name, field] : FlagControlNames()) {
        lines << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(settings.*field ? 1 : 0);
    }
    return lines.join(QLatin1Char('\n'));
}

// A settings file: the section line, then one "Key=value" line each, every line ending in CR LF.
inline QByteArray SettingsFileText(const std::vector<std::pair<const char*, const char*>>& keys) {
    QByteArray text = "[Options]\r\n";
    for (const auto& [key, value] : keys) {
        text += QByteArray(key) + '=' + QByteArray(value) + "\r\n";
    }
    return text;
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ClipboardBytes() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr ? data->data(QStringLiteral("text/plain")) : QByteArray();
}

// What a pane shows, with CR LF line ends as the program writes them.
inline QByteArray PaneBytes(const QWidget& form, const char* pane) {
    QString text = Control<QPlainTextEdit>(form, pane)->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toLatin1();
}

// Clicks a button the way a user does. Radio buttons and check boxes take clicks on their indicator and
// caption only, so the click lands on the indicator.
inline void Click(QAbstractButton* button) {
    const bool hasIndicator = button->inherits("QRadioButton") || button->inherits("QCheckBox");
    const QPoint where = hasIndicator ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

// Replaces a box's text the way a user does: select everything in it, then type.
inline void TypeInto(QComboBox* box, const QString& text) {
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

// Takes the error display's messages instead of showing a modal box, for as long as it lives.
class TErrorRecorder {
public:
    struct TError {
        QString Caption;
        QString Text;
    };

    TErrorRecorder() {
        TForm1::ErrorDisplay = [this](QWidget*, const QString& caption, const QString& text) {
            Errors.push_back({caption, text});
        };
    }
    ~TErrorRecorder() { TForm1::ErrorDisplay = &TForm1::ShowCriticalBox; }
    TErrorRecorder(const TErrorRecorder&) = delete;
    TErrorRecorder& operator=(const TErrorRecorder&) = delete;

    QStringList Texts() const {
        QStringList texts;
        for (const auto& error : Errors) {
            texts << error.Text;
        }
        return texts;
    }

    std::vector<TError> Errors;
};

// Calls `action` once, from the event loop, as soon as `form` is in the middle of a run.
class TDuringRun {
public:
    TDuringRun(const TForm1& form, std::function<void()> action) : form_(form), action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (form_.Running() && !Done) {
                Done = true;
                timer_.stop();
                action_();
            }
        });
        timer_.start(0);
    }

    bool Done = false;

private:
    const TForm1& form_;
    std::function<void()> action_;
    QTimer timer_;
};
