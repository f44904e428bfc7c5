// The settings file onto the Qt widgets and back, through the view (tests/form holds the full tables of the
// logic): files that set texts, check boxes and exclusive radio buttons from code; typing, clicking and
// picking presets as the save sees them; a save that fails at the close of the real window.

#include <QTemporaryDir>

#include "form_test_support.h"

Q_DECLARE_METATYPE(TGeneratorSettings)

namespace {

using TKeys = std::vector<std::pair<const char*, const char*>>;

// The seventeen keys as a new file holds them.
const TKeys DefaultKeys = {
    {"Var1Type", "sbyte"}, {"Var2Type", "sbyte"}, {"ComparisonType", "="}, {"Boolean", "0"},
    {"Var1Start", "-128"}, {"Var2Start", "-128"}, {"Var1End", "127"},      {"Var2End", "127"},
    {"Var1Inc", "1"},      {"Var2Inc", "1"},      {"Var1Up", "0"},         {"Var2Up", "0"},
    {"Halvern", "1"},      {"Vesmar", "0"},       {"Core14", "1"},         {"Core14e", "0"},
    {"Core16", "0"},
};

// The seventeen keys as the designed window shows them.
const TKeys DesignedKeys = {
    {"Var1Type", "sbyte"}, {"Var2Type", "sbyte"}, {"ComparisonType", ">="}, {"Boolean", "0"},
    {"Var1Start", "-128"}, {"Var2Start", "-128"}, {"Var1End", "127"},       {"Var2End", "127"},
    {"Var1Inc", "1"},      {"Var2Inc", "1"},      {"Var1Up", "0"},          {"Var2Up", "0"},
    {"Halvern", "1"},      {"Vesmar", "0"},       {"Core14", "0"},          {"Core14e", "1"},
    {"Core16", "0"},
};

// `keys` with some values replaced; a value of nullptr drops the key.
TKeys With(TKeys keys, const TKeys& changes) {
    for (const auto& [name, value] : changes) {
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (QByteArray(it->first) == name) {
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

TGeneratorSettings Designed(const std::function<void(TGeneratorSettings&)>& change = {}) {
    TGeneratorSettings settings = DesignedSettings();
    if (change) {
        change(settings);
    }
    return settings;
}

} // namespace

class SettingsOnControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Every test and every row starts in a folder of its own, with no settings file.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void Load_data() {
        QTest::addColumn<QByteArray>("file"); // a null array: no file
        QTest::addColumn<TGeneratorSettings>("shown");
        QTest::addColumn<bool>("deviceGroupEnabled");

        QTest::newRow("every key stored")
            << SettingsFileText({{"Var1Type", "word"},
                                 {"Var2Type", "constant"},
                                 {"ComparisonType", "<"},
                                 {"Boolean", "1"},
                                 {"Var1Start", "-1024"},
                                 {"Var2Start", "7"},
                                 {"Var1End", "12ab"},
                                 {"Var2End", "2147483647"},
                                 {"Var1Inc", "$10"},
                                 {"Var2Inc", "524288"},
                                 {"Var1Up", "1"},
                                 {"Var2Up", "1"},
                                 {"Halvern", "0"},
                                 {"Vesmar", "1"},
                                 {"Core14", "0"},
                                 {"Core14e", "0"},
                                 {"Core16", "1"}})
            << TGeneratorSettings{"word", "constant",   "<",   true,     "-1024", "7",
                                  "12ab", "2147483647", "$10", "524288", true,    true,
                                  false,  true,         false, false,    true}
            << true;
        QTest::newRow("Halvern and Vesmar both set: Vesmar chosen")
            << SettingsFileText(With(DesignedKeys, {{"Halvern", "1"}, {"Vesmar", "1"}}))
            << Designed([](auto& s) {
                   s.Halvern = false;
                   s.Vesmar = true;
               })
            << true;
        QTest::newRow("all device flags clear: no device checked")
            << SettingsFileText(With(DesignedKeys, {{"Vesmar", "1"}, {"Halvern", "0"}, {"Core14e", "0"}}))
            << Designed([](auto& s) {
                   s.Halvern = false;
                   s.Vesmar = true;
                   s.Core14e = false;
               })
            << true;
    }

    void Load() {
        QFETCH(QByteArray, file);
        QFETCH(TGeneratorSettings, shown);
        QFETCH(bool, deviceGroupEnabled);

        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        if (!file.isNull()) {
            QVERIFY(WriteFileBytes(path, file));
        }
        TErrorRecorder errors;
        TForm1 form(path.toStdString());
        form.show();

        QVERIFY2(ReadControls(form) == shown, qPrintable(Describe(ReadControls(form))));
        QCOMPARE(Control<QWidget>(form, "DeviceGroupBox")->isEnabled(), deviceGroupEnabled);
        for (const char* device : {"Core14RadioButton", "Core14eRadioButton", "Core16RadioButton"}) {
            QCOMPARE(Control<QWidget>(form, device)->isEnabled(), deviceGroupEnabled);
        }
        // Loading writes nothing into an existing file; a missing one is created with the defaults.
        QCOMPARE(FileBytes(path), file.isNull() ? SettingsFileText(DefaultKeys) : file);
        QCOMPARE(errors.Texts(), QStringList());
    }

    // A text that is not among a box's presets shows as typed; the start boxes' lists still begin with "-64".
    void LoadKeepsPresets() {
        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        QVERIFY(WriteFileBytes(path, SettingsFileText(With(DesignedKeys, {{"Var1Start", "-5"}}))));
        TForm1 form(path.toStdString());
        form.show();
        const auto* box = Control<QComboBox>(form, "Var1StartFromEditBox");
        QCOMPARE(box->currentText(), QStringLiteral("-5"));
        QCOMPARE(box->count(), 11);
        QCOMPARE(box->itemText(0), QStringLiteral("-64"));
    }

    // The file is read at the first show only: showing the window again leaves the controls as they are.
    void LoadOnFirstShowOnly() {
        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        QVERIFY(WriteFileBytes(path, SettingsFileText(With(DesignedKeys, {{"Var1Type", "word"}}))));
        TForm1 form(path.toStdString());
        form.show();
        QCOMPARE(Control<QComboBox>(form, "Varin1TypeEditBox")->currentText(), QStringLiteral("word"));
        form.hide();
        QVERIFY(WriteFileBytes(path, SettingsFileText(With(DesignedKeys, {{"Var1Type", "dword"}}))));
        form.show();
        QCOMPARE(Control<QComboBox>(form, "Varin1TypeEditBox")->currentText(), QStringLiteral("word"));
    }

    void Save_data() {
        QTest::addColumn<QStringList>("actions"); // "ControlName=text to type", or "ControlName" to click
        QTest::addColumn<QByteArray>("saved");

        QTest::newRow("typed and clicked") << QStringList{"Varin1TypeEditBox=constant",
                                                          "ComparisonTypeEditBox=<>",
                                                          "Var1StartFromEditBox=-5",
                                                          "Var2EndAtEditBox=0x7F",
                                                          "Var2IncrementsEditBox=2",
                                                          "BooleanCheckBox",
                                                          "IncrementUp2",
                                                          "VesmarRadioButton",
                                                          "Core16RadioButton"}
                                           << SettingsFileText(With(DesignedKeys, {{"Var1Type", "constant"},
                                                                                   {"ComparisonType", "<>"},
                                                                                   {"Var1Start", "-5"},
                                                                                   {"Var2End", "0x7F"},
                                                                                   {"Var2Inc", "2"},
                                                                                   {"Boolean", "1"},
                                                                                   {"Var2Up", "1"},
                                                                                   {"Halvern", "0"},
                                                                                   {"Vesmar", "1"},
                                                                                   {"Core14e", "0"},
                                                                                   {"Core16", "1"}}));
        QTest::newRow("a preset picked from a list")
            << QStringList{"pick Var2StartFromEditBox=-131072", "pick Var1IncrementsEditBox=524288"}
            << SettingsFileText(With(DesignedKeys, {{"Var2Start", "-131072"}, {"Var1Inc", "524288"}}));
    }

    // First start, then user actions, then the window is closed: the file holds the window's state, and
    // nothing is written after the close.
    void Save() {
        QFETCH(QStringList, actions);
        QFETCH(QByteArray, saved);

        const QString path = dir_->filePath(QStringLiteral("Comparison_Gen.ini"));
        TErrorRecorder errors;
        TForm1 form(path.toStdString());
        form.show();
        for (const QString& action : actions) {
            if (action.startsWith(QLatin1String("pick "))) {
                const QString name = action.mid(5).section(QLatin1Char('='), 0, 0);
                auto* box = form.findChild<QComboBox*>(name);
                QVERIFY(box != nullptr);
                const int index = box->findText(action.section(QLatin1Char('='), 1));
                QVERIFY(index >= 0);
                box->setCurrentIndex(index);
            } else if (action.contains(QLatin1Char('='))) {
                auto* box = form.findChild<QComboBox*>(action.section(QLatin1Char('='), 0, 0));
                QVERIFY(box != nullptr);
                TypeInto(box, action.section(QLatin1Char('='), 1));
            } else {
                auto* button = form.findChild<QAbstractButton*>(action);
                QVERIFY(button != nullptr);
                Click(button);
            }
        }
        QVERIFY(form.close());
        QCOMPARE(FileBytes(path), saved);

        TypeInto(Control<QComboBox>(form, "Varin2TypeEditBox"), QStringLiteral("word"));
        form.Logic().SaveSettings();
        QCOMPARE(FileBytes(path), saved);
        QCOMPARE(errors.Texts(), QStringList());
    }

    // A file that cannot be written: the error shows at the first show and again at the close, and the
    // window closes anyway.
    void SaveFails() {
        const QString path = dir_->filePath(QStringLiteral("missing folder/Comparison_Gen.ini"));
        const QString expected = QStringLiteral("Unable to write to %1.").arg(path);
        TErrorRecorder errors;
        TForm1 form(path.toStdString());
        form.show();
        QCOMPARE(errors.Texts(), QStringList{expected});
        QCOMPARE(errors.Errors.front().Caption, QStringLiteral("ui_settings_on_controls_test"));
        QVERIFY(ReadControls(form) == DesignedSettings());

        form.close();
        QCOMPARE(errors.Texts(), (QStringList{expected, expected}));
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(path));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(SettingsOnControlsTest)
#include "settings_on_controls_test.moc"
