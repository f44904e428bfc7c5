// Runs driven through the window: Generate clicked, the program compared byte for byte in the pane and on the
// clipboard; Cancel, Close and a close by the system during a run; the controls during a run; errors through
// the error display; the compiler and device radio buttons.

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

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

// The program a run with `settings` writes when it stops after `blocks` blocks, by Cancel or by Close, as the
// generator writes it into a host that only records.
std::string ProgramStoppedAfter(const TGeneratorSettings& settings, int32_t blocks, bool close) {
    TRecordingHost host(settings);
    host.OnBlock = [blocks, close](TRecordingHost& h, int32_t count) {
        if (count == blocks) {
            (close ? h.Close : h.Cancel) = true;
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
        QTest::newRow("Cancel while idle, then a first-start run")
            << QByteArray() << QStringList{"CancelButton"} << FirstStartGolden
            << QStringList{"sbyte >= sbyte", "255 Comparisons", "The test program is now in the clipboard"};
        QTest::newRow("typed and clicked: sbyte < constant on the enhanced core")
            << QByteArray()
            << QStringList{"VesmarRadioButton",  "Var1StartFromEditBox=-1",    "Var1EndAtEditBox=1",
                           "IncrementUp1",       "Varin2TypeEditBox=constant", "Var2StartFromEditBox=0",
                           "Var2EndAtEditBox=0", "ComparisonTypeEditBox=<"}
            << QByteArray("example_vesmar_core14e_sbyte_lt_constant.bas")
            << QStringList{"sbyte < constant", "2 Comparisons", "The test program is now in the clipboard"};
        QTest::newRow("loaded: byte <> word, Boolean, 18F")
            << SettingsFileText({{"Var1Type", "byte"},
                                 {"Var2Type", "word"},
                                 {"ComparisonType", "<>"},
                                 {"Boolean", "1"},
                                 {"Var1Start", "0"},
                                 {"Var2Start", "0"},
                                 {"Var1End", "2"},
                                 {"Var2End", "2"},
                                 {"Var1Up", "1"},
                                 {"Halvern", "0"},
                                 {"Vesmar", "1"},
                                 {"Core14", "0"},
                                 {"Core16", "1"}})
            << QStringList() << QByteArray("vesmar_18f_byte_ne_word_boolean.bas")
            << QStringList{"byte <> word", "2 Comparisons", "The test program is now in the clipboard"};
        QTest::newRow("loaded: two constants on the standard core")
            << SettingsFileText({{"Var1Type", "constant"},
                                 {"Var2Type", "constant"},
                                 {"ComparisonType", "<="},
                                 {"Var1Start", "-2"},
                                 {"Var1End", "1"},
                                 {"Var2Start", "-1"},
                                 {"Var2End", "0"},
                                 {"Halvern", "0"},
                                 {"Vesmar", "1"},
                                 {"Core14", "1"}})
            << QStringList() << QByteArray("vesmar_core14_constant_le_constant.bas")
            << QStringList{"constant <= constant", "3 Comparisons",
                           "The test program is now in the clipboard"};
        QTest::newRow("refused: 255 comparisons for a standard 14-bit core device")
            << SettingsFileText(
                   {{"ComparisonType", ">="}, {"Halvern", "0"}, {"Vesmar", "1"}, {"Core14", "1"}})
            << QStringList() << QByteArray()
            << QStringList{"sbyte >= sbyte", "255 Comparisons is too many for a standard 14-bit core device"};
        QTest::newRow("loaded: no compiler, float > sdword")
            << SettingsFileText({{"Var1Type", "float"},
                                 {"Var2Type", "sdword"},
                                 {"ComparisonType", ">"},
                                 {"Var1Start", "-2147483648"},
                                 {"Var1End", "2147483647"},
                                 {"Var1Inc", "1073741824"},
                                 {"Var1Up", "1"},
                                 {"Var2Start", "-1"},
                                 {"Var2End", "1"},
                                 {"Halvern", "0"},
                                 {"Core14", "0"},
                                 {"Core14e", "1"}})
            << QStringList() << QByteArray("no_compiler_float_gt_sdword.bas")
            << QStringList{"float > sdword", "2 Comparisons", "The test program is now in the clipboard"};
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

    // A stop during a run of 65,535 blocks. Cancel: the run ends after its block and copies what it wrote.
    // Close, by the button or by the system: the settings are saved at once, the run ends after its block
    // without copying, and the window closes once the run has returned.
    void StopDuringRun_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("Cancel button") << "CancelButton";
        QTest::newRow("Close button") << "CloseButton";
        QTest::newRow("closed by the system") << "close";
    }

    void StopDuringRun() {
        QFETCH(QString, stop);
        const bool closing = stop != QLatin1String("CancelButton");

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
        const QByteArray program = QByteArray::fromStdString(ProgramStoppedAfter(settings, blocks, closing));
        QCOMPARE(pane, program);
        QVERIFY(pane.endsWith("\r\n    Stop\r\n"));

        if (closing) {
            QCOMPARE(ClipboardBytes(), QByteArray("before"));
            QCOMPARE(PaneBytes(form, "Memo2"), Messages({"sword >= sbyte"}));
            QVERIFY(!form.isVisible());
            QCOMPARE(savedDuringRun,
                     SettingsFileText(LongRunKeys).replace("Var2Type=sbyte", "Var2Type=word"));
        } else {
            QCOMPARE(ClipboardBytes(), program);
            QCOMPARE(PaneBytes(form, "Memo2"),
                     Messages({"sword >= sbyte", QStringLiteral("%1 Comparisons").arg(blocks),
                               "The test program is now in the clipboard"}));
            QVERIFY(form.isVisible());
            QCOMPARE(savedDuringRun, SettingsFileText(LongRunKeys));
        }
        QCOMPARE(errors_->Texts(), QStringList());
    }

    // During a run Generate and the compiler and device buttons are disabled, everything else is live; after
    // it they are back, the device buttons following the compiler choice.
    void ControlsDuringRun_data() {
        QTest::addColumn<QString>("compiler");
        QTest::addColumn<bool>("deviceEnabled");
        QTest::newRow("Halvern chosen") << "HalvernRadioButton" << false;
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
        QTest::newRow("a bound that is no number") << "Var2EndAtEditBox"
                                                   << "1e3"
                                                   << "'1e3' is not a valid integer value." << false;
        QTest::newRow("a kind in the wrong case") << "Varin1TypeEditBox"
                                                  << "Byte"
                                                  << "'Byte' is not a valid operand type." << false;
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
