// The Qt view under the form logic (whose behaviour tests/form covers in full): Generate clicked, the
// program compared byte for byte in the pane and on the clipboard; Close and a close by the system during a
// run; the controls during a run; errors through the error display; the compiler and device radio buttons by
// mouse and keyboard; the held pane; what the view's operations do to the widgets.

#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "errors.h"
#include "form_test_support.h"
#include "golden.h"
#include "recording_host.h"

namespace {

const QByteArray FirstStartGolden = "halvern_sbyte_ge_sbyte_first_start.bas";

QByteArray Golden(const QByteArray& name) {
    return QByteArray::fromStdString(ReadGolden(name.toStdString()));
}

// Messages as the message pane shows them.
QByteArray Messages(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toLatin1() + "\r\n";
    }
    return text;
}

// Applies "ControlName=text to type" (a box) or "ControlName" (a button to click) to the form.
bool Act(TForm1& form, const QString& action) {
    if (action.contains(QLatin1Char('='))) {
        auto* box = form.findChild<QComboBox*>(action.section(QLatin1Char('='), 0, 0));
        if (box == nullptr) {
            return false;
        }
        TypeInto(box, action.section(QLatin1Char('='), 1));
        return true;
    }
    auto* button = form.findChild<QAbstractButton*>(action);
    if (button == nullptr) {
        return false;
    }
    Click(button);
    return true;
}

// The program a run with `settings` writes when Close stops it after `blocks` blocks, as the generator writes
// it into a host that only records.
std::string ProgramClosedAfter(const TGeneratorSettings& settings, int32_t blocks) {
    TRecordingHost host(settings);
    host.OnBlock = [blocks](TRecordingHost& h, int32_t count) {
        if (count == blocks) {
            h.Close = true;
        }
    };
    TComparisonGenerator generator;
    generator.Generate(settings, host);
    return host.ProgramText();
}

int CountLines(const QByteArray& text, const QByteArray& line) {
    return static_cast<int>(text.count("\r\n" + line + "\r\n"));
}

// A run of 65,535 blocks: long enough that a stop always arrives while it is on.
const std::vector<std::pair<const char*, const char*>> LongRunKeys = {
    {"Var1Type", "sword"},   {"Var2Type", "sbyte"}, {"ComparisonType", ">="}, {"Boolean", "0"},
    {"Var1Start", "-32768"}, {"Var2Start", "-128"}, {"Var1End", "32767"},     {"Var2End", "127"},
    {"Var1Inc", "1"},        {"Var2Inc", "1"},      {"Var1Up", "1"},          {"Var2Up", "1"},
    {"Halvern", "1"},        {"Vesmar", "0"},       {"Core14", "0"},          {"Core14e", "1"},
    {"Core16", "0"},
};

} // namespace

class RunInWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        errors_ = std::make_unique<TErrorRecorder>();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup() {
        form_.reset();
        errors_.reset();
    }

    void Goldens_data() {
        QTest::addColumn<QByteArray>("file"); // the settings file; null: none, a first start
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QByteArray>("golden"); // null: the run is refused, nothing is copied
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("first start") << QByteArray() << QStringList() << FirstStartGolden
                                     << QStringList{"sbyte >= sbyte", "255 Comparisons",
                                                    "The test program is now in the clipboard"};
        QTest::newRow("typed and clicked: sbyte < constant on the enhanced core")
            << QByteArray()
            << QStringList{"VesmarRadioButton",  "Var1StartFromEditBox=-1",    "Var1EndAtEditBox=1",
                           "IncrementUp1",       "Varin2TypeEditBox=constant", "Var2StartFromEditBox=0",
                           "Var2EndAtEditBox=0", "ComparisonTypeEditBox=<"}
            << QByteArray("example_vesmar_core14e_sbyte_lt_constant.bas")
            << QStringList{"sbyte < constant", "2 Comparisons", "The test program is now in the clipboard"};
    }

    void Goldens() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, actions);
        QFETCH(QByteArray, golden);
        QFETCH(QStringList, messages);

        const QByteArray program = golden.isNull() ? QByteArray() : Golden(golden);
        QVERIFY2(golden.isNull() || !program.isEmpty(), golden.constData());
        TForm1& form = ShowForm(file);
        for (const QString& action : actions) {
            QVERIFY2(Act(form, action), qPrintable(action));
        }

        Click(Control<QPushButton>(form, "GoButton"));

        QCOMPARE(ClipboardBytes(), golden.isNull() ? QByteArray("before") : program);
        QCOMPARE(PaneBytes(form, "Memo1"), program);
        QCOMPARE(PaneBytes(form, "Memo2"), Messages(messages));
        if (!golden.isNull()) {
            // The program stays selected in the pane, which shows its end.
            const auto* memo1 = Control<QPlainTextEdit>(form, "Memo1");
            QCOMPARE(memo1->textCursor().selectionStart(), 0);
            QCOMPARE(memo1->textCursor().selectionEnd(), memo1->document()->characterCount() - 1);
            QCOMPARE(memo1->verticalScrollBar()->value(), memo1->verticalScrollBar()->maximum());
            QVERIFY(memo1->verticalScrollBar()->maximum() > 0);
        }
        QVERIFY(Control<QWidget>(form, "GoButton")->isEnabled());
        QVERIFY(!Control<QWidget>(form, "RunProgressBar")->isVisible());
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // A close during a run of 65,535 blocks, by the button or by the system: the settings are saved at once,
    // the run ends after its block without copying, and the window closes (Qt's close() goes through) once
    // the run has returned.
    void StopDuringRun_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("Close button") << "CloseButton";
        QTest::newRow("closed by the system") << "close";
    }

    void StopDuringRun() {
        QFETCH(QString, stop);

        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        TForm1& form = ShowForm(SettingsFileText(LongRunKeys));
        const TGeneratorSettings settings = form.ControlSettings();

        bool visibleAfterStop = false;
        bool runningAfterStop = false;
        QByteArray savedDuringRun;
        TDuringRun during(form, [&] {
            // A text box is read at the start of a run only; the save at the close takes the new text.
            TypeInto(Control<QComboBox>(form, "Varin2TypeEditBox"), QStringLiteral("word"));
            if (stop == QLatin1String("close")) {
                form.close();
            } else {
                Control<QPushButton>(form, stop.toLatin1().constData())->click();
            }
            visibleAfterStop = form.isVisible();
            runningAfterStop = form.Running();
            savedDuringRun = FileBytes(path);
        });
        Click(Control<QPushButton>(form, "GoButton"));
        QVERIFY(during.Done);
        QVERIFY(visibleAfterStop);
        QVERIFY(runningAfterStop);

        const QByteArray pane = PaneBytes(form, "Memo1");
        const int blocks = CountLines(pane, "    Endif");
        QVERIFY2(blocks >= 1 && blocks < 65535, qPrintable(QString::number(blocks)));
        const QByteArray program = QByteArray::fromStdString(ProgramClosedAfter(settings, blocks));
        QCOMPARE(pane, program);
        QVERIFY(pane.endsWith("\r\n    Stop\r\n"));

        QCOMPARE(ClipboardBytes(), QByteArray("before"));
        QCOMPARE(PaneBytes(form, "Memo2"), Messages({"sword >= sbyte"}));
        QVERIFY(!form.isVisible());
        QCOMPARE(savedDuringRun, SettingsFileText(LongRunKeys).replace("Var2Type=sbyte", "Var2Type=word"));
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // During a run Generate and the compiler and device buttons are disabled, everything else is live; after
    // it they are back, the device buttons following the compiler choice.
    void ControlsDuringRun_data() {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<bool>("deviceEnabled");
        QTest::newRow("Vesmar chosen") << "VesmarRadioButton" << true;
    }

    void ControlsDuringRun() {
        QFETCH(QString, compiler);
        QFETCH(bool, deviceEnabled);

        const QStringList locked = {"GoButton",          "HalvernRadioButton", "VesmarRadioButton",
                                    "Core14RadioButton", "Core14eRadioButton", "Core16RadioButton"};
        const QStringList live = {"CancelButton",          "CloseButton",     "IncrementUp1",
                                  "IncrementUp2",          "BooleanCheckBox", "Varin1TypeEditBox",
                                  "Var1IncrementsEditBox", "Memo1",           "Memo2"};
        TForm1& form = ShowForm(SettingsFileText(LongRunKeys));
        QVERIFY(Act(form, compiler));

        QStringList enabledDuringRun;
        bool progressShown = false;
        TDuringRun during(form, [&] {
            Control<QPushButton>(form, "GoButton")->click(); // refused: no run inside a run
            for (const QString& name : locked + live) {
                if (form.findChild<QWidget*>(name)->isEnabled()) {
                    enabledDuringRun << name;
                }
            }
            progressShown = Control<QProgressBar>(form, "RunProgressBar")->isVisible();
            Control<QPushButton>(form, "CancelButton")->click();
        });
        Click(Control<QPushButton>(form, "GoButton"));
        QVERIFY(during.Done);
        QCOMPARE(enabledDuringRun, live);
        QVERIFY(progressShown);

        // One run only: its program starts with the header once.
        const QByteArray pane = PaneBytes(form, "Memo1");
        QCOMPARE(CountLines("\r\n" + pane, "Main:"), 1);
        QCOMPARE(PaneBytes(form, "Memo2").count("Comparisons"), 1);

        QVERIFY(Control<QWidget>(form, "GoButton")->isEnabled());
        QVERIFY(Control<QWidget>(form, "HalvernRadioButton")->isEnabled());
        QVERIFY(Control<QWidget>(form, "VesmarRadioButton")->isEnabled());
        for (const char* device : {"Core14RadioButton", "Core14eRadioButton", "Core16RadioButton"}) {
            QCOMPARE(Control<QWidget>(form, device)->isEnabled(), deviceEnabled);
        }
        QVERIFY(!Control<QWidget>(form, "RunProgressBar")->isVisible());
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // A run that fails shows its message through the error display; the window then takes the next command.
    void Errors_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("firstBlockWritten");
        QTest::newRow("letters after the digits of a step")
            << "Var1IncrementsEditBox"
            << "12ab"
            << "'12ab' is not a valid integer value." << false;
        QTest::newRow("a zero step on the governing operand") << "Var2IncrementsEditBox"
                                                              << "0"
                                                              << "Division by zero." << true;
    }

    void Errors() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, firstBlockWritten);

        TForm1& form = ShowForm(QByteArray());
        auto* edit = form.findChild<QComboBox*>(box);
        QVERIFY(edit != nullptr);
        const QString designedText = edit->currentText();
        TypeInto(edit, text);
        const TGeneratorSettings settings = form.ControlSettings();

        Click(Control<QPushButton>(form, "GoButton"));
        QCOMPARE(errors_->Texts(), QStringList{message});
        QCOMPARE(errors_->Errors.front().Caption, QStringLiteral("ui_run_in_window_test"));
        QCOMPARE(ClipboardBytes(), QByteArray("before"));
        if (firstBlockWritten) {
            // The pane keeps the preamble and the first block; nothing is counted.
            TRecordingHost host(settings);
            TComparisonGenerator generator;
            QVERIFY_THROWS_EXCEPTION(TUserError, generator.Generate(settings, host));
            QCOMPARE(PaneBytes(form, "Memo1"), QByteArray::fromStdString(host.ProgramText()));
            QCOMPARE(CountLines(PaneBytes(form, "Memo1"), "    Endif"), 1);
            QCOMPARE(PaneBytes(form, "Memo2"), Messages({"sbyte >= sbyte"}));
        } else {
            QCOMPARE(PaneBytes(form, "Memo1"), QByteArray());
            QCOMPARE(PaneBytes(form, "Memo2"), QByteArray());
        }
        QVERIFY(Control<QWidget>(form, "GoButton")->isEnabled());
        QVERIFY(Control<QWidget>(form, "HalvernRadioButton")->isEnabled());

        TypeInto(edit, designedText);
        Click(Control<QPushButton>(form, "GoButton"));
        QCOMPARE(ClipboardBytes(), Golden(FirstStartGolden));
        QCOMPARE(errors_->Texts(), QStringList{message});
    }

    // Choosing Vesmar, Halvern, Vesmar: each change empties both panes and the device group follows; a click
    // on the button already checked changes nothing; with Halvern the device buttons take no clicks.
    void RadioButtons() {
        TForm1& form = ShowForm(QByteArray());
        auto* memo1 = Control<QPlainTextEdit>(form, "Memo1");
        auto* memo2 = Control<QPlainTextEdit>(form, "Memo2");
        auto* deviceGroup = Control<QWidget>(form, "DeviceGroupBox");
        const auto fillPanes = [&] {
            memo1->setPlainText(QStringLiteral("program"));
            memo2->setPlainText(QStringLiteral("messages"));
        };
        const auto panesEmpty = [&] {
            return memo1->toPlainText().isEmpty() && memo2->toPlainText().isEmpty();
        };

        struct TStep {
            const char* Click;
            bool Emptied;
            bool DeviceEnabled;
            const char* CheckedDevice;
        };
        const TStep steps[] = {
            {"VesmarRadioButton", true, true, "Core14eRadioButton"},
            {"HalvernRadioButton", true, false, "Core14eRadioButton"},
            {"Core14RadioButton", false, false, "Core14eRadioButton"}, // disabled: no click reaches it
            {"VesmarRadioButton", true, true, "Core14eRadioButton"},
            {"VesmarRadioButton", false, true, "Core14eRadioButton"}, // already checked
            {"Core16RadioButton", true, true, "Core16RadioButton"},
            {"Core16RadioButton", false, true, "Core16RadioButton"},
            {"Core14RadioButton", true, true, "Core14RadioButton"},
        };
        for (const TStep& step : steps) {
            fillPanes();
            Click(Control<QAbstractButton>(form, step.Click));
            const QString where = QString::fromLatin1(step.Click);
            QVERIFY2(panesEmpty() == step.Emptied, qPrintable(where));
            QVERIFY2(deviceGroup->isEnabled() == step.DeviceEnabled, qPrintable(where));
            QVERIFY2(Control<QAbstractButton>(form, step.CheckedDevice)->isChecked(), qPrintable(where));
        }
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // The keyboard moves the compiler choice as a click does, and runs the handler.
    void RadioButtonsByKeyboard() {
        TForm1& form = ShowForm(QByteArray());
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* halvern = Control<QRadioButton>(form, "HalvernRadioButton");
        halvern->setFocus();
        Control<QPlainTextEdit>(form, "Memo2")->setPlainText(QStringLiteral("messages"));
        QTest::keyClick(halvern, Qt::Key_Down);
        QVERIFY(Control<QRadioButton>(form, "VesmarRadioButton")->isChecked());
        QVERIFY(Control<QWidget>(form, "DeviceGroupBox")->isEnabled());
        QVERIFY(Control<QPlainTextEdit>(form, "Memo2")->toPlainText().isEmpty());
    }

    // While the run holds the program pane, the pane does not repaint and sizes its scroll bar by lines
    // (centre on scroll); the release undoes both and the pane shows the whole program.
    void HeldPane() {
        TForm1& form = ShowForm(SettingsFileText(LongRunKeys));
        auto* memo1 = Control<QPlainTextEdit>(form, "Memo1");
        QVERIFY(!memo1->centerOnScroll());
        // The first lines (the run's first message, the header) come before the hold; Cancel once it is on.
        bool heldDuringRun = false;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (form.Running() && !heldDuringRun && !memo1->updatesEnabled()) {
                heldDuringRun = memo1->centerOnScroll();
                Control<QPushButton>(form, "CancelButton")->click();
            }
        });
        sampler.start(0);
        Click(Control<QPushButton>(form, "GoButton"));
        QVERIFY(heldDuringRun);
        QVERIFY(memo1->updatesEnabled());
        QVERIFY(!memo1->centerOnScroll());
        QVERIFY(ClipboardBytes().endsWith("\r\n    Stop\r\n"));
        QCOMPARE(PaneBytes(form, "Memo1"), ClipboardBytes());
    }

    // What the view's operations do to the widgets: a state set from the logic reaches no handler; an 8-bit
    // text goes to the clipboard as UTF-8 plain text; an edited pane reads back with CR LF line ends.
    void ViewOperations() {
        TForm1& form = ShowForm(QByteArray());
        auto* memo2 = Control<QPlainTextEdit>(form, "Memo2");
        memo2->setPlainText(QStringLiteral("messages"));
        form.SetChecked(TControl::VesmarRadioButton, true);
        form.SetChecked(TControl::HalvernRadioButton, false);
        QVERIFY(Control<QRadioButton>(form, "VesmarRadioButton")->isChecked());
        QVERIFY(!Control<QRadioButton>(form, "HalvernRadioButton")->isChecked());
        QVERIFY(!Control<QWidget>(form, "DeviceGroupBox")->isEnabled());
        QCOMPARE(memo2->toPlainText(), QStringLiteral("messages"));
        form.SetChecked(TControl::VesmarRadioButton, false); // a group with none checked
        QVERIFY(!Control<QRadioButton>(form, "VesmarRadioButton")->isChecked());

        form.SetClipboardText("caf\xe9\r\n");
        QCOMPARE(ClipboardBytes(), QByteArray("caf\xc3\xa9\r\n"));

        form.SetText(TControl::Var1StartFromEditBox, "-\xb5");
        QCOMPARE(Control<QComboBox>(form, "Var1StartFromEditBox")->currentText(), QStringLiteral("-\u00b5"));
        QCOMPARE(form.Text(TControl::Var1StartFromEditBox), std::string("-\xb5"));

        auto* memo1 = Control<QPlainTextEdit>(form, "Memo1");
        form.AppendToPane(TControl::Memo1, "one\r\ntwo\r\n");
        QCOMPARE(memo1->toPlainText(), QStringLiteral("one\ntwo\n"));
        QVERIFY(!memo1->document()->isUndoAvailable());
        memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo1, QStringLiteral("x"));
        QCOMPARE(form.PaneText(TControl::Memo1), std::string("one\r\ntwo\r\nx"));
        // The typing reached the logic as an edit: a copy now takes the pane's own text.
        form.Logic().CopyProgramToClipboard();
        QCOMPARE(ClipboardBytes(), QByteArray("one\r\ntwo\r\nx"));
    }

    // Generate had the focus and a key pressed it: during the run the focus is on Cancel (Qt would have moved
    // it to Close, the next in the tab order), and after the run it is back on Generate.
    void FocusDuringRun_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void FocusDuringRun() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TForm1& form = ShowForm(SettingsFileText(LongRunKeys));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* go = Control<QPushButton>(form, "GoButton");
        go->setFocus();
        QWidget* focusDuringRun = nullptr;
        TDuringRun during(form, [&] {
            focusDuringRun = QApplication::focusWidget();
            Control<QPushButton>(form, "CancelButton")->click();
        });
        QTest::keyClick(go, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(during.Done);
        QCOMPARE(focusDuringRun, Control<QWidget>(form, "CancelButton"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(go));
        QVERIFY(ClipboardBytes().endsWith("\r\n    Stop\r\n"));
    }

    // Enter and keypad Enter press the focused push button, each of the three, and nothing else.
    void EnterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed"); // "" for none
        for (const auto& [name, key] :
             {std::pair{"Enter", Qt::Key_Return}, std::pair{"keypad Enter", Qt::Key_Enter}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on Generate").arg(QLatin1String(name))))
                << "GoButton" << int(key) << "GoButton";
            QTest::newRow(qPrintable(QStringLiteral("%1 on Cancel").arg(QLatin1String(name))))
                << "CancelButton" << int(key) << "CancelButton";
            QTest::newRow(qPrintable(QStringLiteral("%1 on Close").arg(QLatin1String(name))))
                << "CloseButton" << int(key) << "CloseButton";
            QTest::newRow(qPrintable(QStringLiteral("%1 on a check box").arg(QLatin1String(name))))
                << "BooleanCheckBox" << int(key) << "";
            QTest::newRow(qPrintable(QStringLiteral("%1 on a radio button").arg(QLatin1String(name))))
                << "HalvernRadioButton" << int(key) << "";
        }
    }

    void EnterPressesTheFocusedButton() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        TForm1& form = ShowForm(QByteArray());
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QFile::remove(dir_->filePath(QStringLiteral("Comparison_Gen.ini"))); // the close writes it anew
        auto* widget = form.findChild<QWidget*>(focus);
        widget->setFocus();
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(widget, Qt::Key(key), modifiers);

        QCOMPARE(ClipboardBytes(),
                 pressed == QLatin1String("GoButton") ? Golden(FirstStartGolden) : QByteArray("before"));
        QCOMPARE(form.Logic().CancelRequested(), pressed == QLatin1String("CancelButton"));
        QCOMPARE(form.isVisible(), pressed != QLatin1String("CloseButton"));
        QCOMPARE(QFile::exists(dir_->filePath(QStringLiteral("Comparison_Gen.ini"))),
                 pressed == QLatin1String("CloseButton"));
        QVERIFY(!Control<QCheckBox>(form, "BooleanCheckBox")->isChecked());
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // Tab into a radio group lands on its checked button (on its first when none is checked) and Tab from a
    // button of the group leaves the group; Shift+Tab likewise backwards.
    void TabIntoRadioGroups_data() {
        QTest::addColumn<QByteArray>("file"); // null: the designed state
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("to");
        const QByteArray vesmar =
            SettingsFileText({{"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "0"}, {"Core14e", "1"}});
        const QByteArray vesmarNoDevice =
            SettingsFileText({{"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "0"}, {"Core14e", "0"}});
        const QByteArray vesmar18F =
            SettingsFileText({{"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "0"}, {"Core16", "1"}});
        QTest::newRow("into the compiler group: Vesmar checked")
            << vesmar << "Var2EndAtEditBox" << false << "VesmarRadioButton";
        QTest::newRow("into the device group: the enhanced core checked")
            << vesmar << "VesmarRadioButton" << false << "Core14eRadioButton";
        QTest::newRow("into the device group: 18F checked")
            << vesmar18F << "VesmarRadioButton" << false << "Core16RadioButton";
        QTest::newRow("into the device group: none checked, its first")
            << vesmarNoDevice << "VesmarRadioButton" << false << "Core14RadioButton";
        QTest::newRow("out of the device group")
            << vesmar << "Core14eRadioButton" << false << "Var1IncrementsEditBox";
        QTest::newRow("past the disabled device group")
            << QByteArray() << "HalvernRadioButton" << false << "Var1IncrementsEditBox";
        QTest::newRow("back into the device group")
            << vesmar18F << "Var1IncrementsEditBox" << true << "Core16RadioButton";
        QTest::newRow("back out of the device group into the compiler group")
            << vesmar << "Core14eRadioButton" << true << "VesmarRadioButton";
        QTest::newRow("back into the compiler group: Halvern checked")
            << QByteArray() << "Var1IncrementsEditBox" << true << "HalvernRadioButton";
        QTest::newRow("back out of the compiler group")
            << vesmar << "VesmarRadioButton" << true << "Var2EndAtEditBox";
    }

    void TabIntoRadioGroups() {
        QFETCH(QByteArray, file);
        QFETCH(QString, from);
        QFETCH(bool, backwards);
        QFETCH(QString, to);
        TForm1& form = ShowForm(file);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const TGeneratorSettings before = ReadControls(form);
        auto* start = form.findChild<QWidget*>(from);
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(QApplication::focusWidget() != nullptr);
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QCOMPARE(ReadControls(form), before); // moving the focus checks nothing
    }

    // A control disabled while it has the focus hands it on, but never to Close.
    void DisabledControlNeverHandsTheFocusToClose() {
        TForm1& form = ShowForm(QByteArray());
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* go = Control<QPushButton>(form, "GoButton");
        go->setFocus();
        go->setEnabled(false); // Qt hands the focus on to the next in the tab order: Close
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(form, "CancelButton"));
        go->setEnabled(true);
        go->setFocus();
        QTest::keyClick(go, Qt::Key_Tab); // Tab itself goes on to Close as designed
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(form, "CloseButton"));
    }

    // The wheel turns a box's value only while the box has the focus; over another box it changes nothing
    // and takes no focus.
    void WheelTurnsOnlyTheFocusedBox_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("box with the focus") << true;
        QTest::newRow("box without the focus") << false;
    }

    void WheelTurnsOnlyTheFocusedBox() {
        QFETCH(bool, focused);
        TForm1& form = ShowForm(QByteArray());
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* box = Control<QComboBox>(form, "Var1StartFromEditBox");
        auto* other = Control<QWidget>(form, "Varin1TypeEditBox");
        (focused ? static_cast<QWidget*>(box) : other)->setFocus();
        // Two notches down over the box's text field, each as the system delivers it: to the widget under the
        // mouse, on to its parents, giving the focus to one that takes it from the wheel.
        const QPoint inside = box->lineEdit()->rect().center();
        for (int notch = 0; notch < 2; ++notch) {
            QWheelEvent wheel(inside, box->lineEdit()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::instance()->notify(box->lineEdit(), &wheel);
        }
        QCOMPARE(box->currentText(), focused ? QStringLiteral("-1024") : QStringLiteral("-128"));
        QCOMPARE(QApplication::focusWidget(), focused ? static_cast<QWidget*>(box) : other);
    }

    // A copy by hand from either pane carries the same CR LF bytes as the pane's text and the copy after a
    // run: Ctrl+A then Ctrl+C, Ctrl+Insert, the context menu's Copy (the pane's copy slot), and Ctrl+X.
    void CopyByHand_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("how");
        for (const char* pane : {"Memo1", "Memo2"}) {
            for (const char* how : {"Ctrl+C", "Ctrl+Insert", "context menu", "Ctrl+X"}) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(pane), QLatin1String(how))))
                    << pane << how;
            }
        }
    }

    void CopyByHand() {
        QFETCH(QString, pane);
        QFETCH(QString, how);
        TForm1& form = ShowForm(QByteArray());
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Click(Control<QPushButton>(form, "GoButton"));
        const QByteArray expected =
            pane == QLatin1String("Memo1")
                ? Golden(FirstStartGolden)
                : Messages({"sbyte >= sbyte", "255 Comparisons", "The test program is now in the clipboard"});
        QCOMPARE(PaneBytes(form, pane.toLatin1().constData()), expected);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        auto* edit = form.findChild<QPlainTextEdit*>(pane);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (how == QLatin1String("Ctrl+C")) {
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        } else if (how == QLatin1String("Ctrl+Insert")) {
            QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
        } else if (how == QLatin1String("Ctrl+X")) {
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        } else {
            std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
            QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
            QVERIFY(copy != nullptr && copy->isEnabled());
            copy->trigger();
        }
        QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), expected);
        QCOMPARE(ClipboardBytes(), expected);
    }

private:
    TForm1& ShowForm(const QByteArray& settingsFile) {
        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        if (!settingsFile.isNull()) {
            WriteFileBytes(path, settingsFile);
        }
        form_ = std::make_unique<TForm1>(path.toStdString());
        form_->show();
        return *form_;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TErrorRecorder> errors_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(RunInWindowTest)
#include "run_in_window_test.moc"
