#include "cli_options.h"

#include "errors.h"
#include "integer_conversion.h"
#include "settings_keys.h"

namespace {

const std::string& TakeValue(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 >= args.size()) {
        throw TUserError("option " + args[i] + " needs a value");
    }
    return args[++i];
}

// A campaign writes many files into its folder and keeps no settings of its own; one program goes to -o.
void CheckMatrixOptions(const TCliOptions& options) {
    if (options.Help) {
        return;
    }
    if (options.MatrixDir.empty()) {
        if (options.Kinds || options.Ops) {
            throw TUserError("--kinds and --ops need --matrix DIR");
        }
        return;
    }
    if (!options.OutputPath.empty()) {
        throw TUserError("--matrix writes into its folder; -o cannot be used with it");
    }
    if (!options.SaveSettingsPath.empty()) {
        throw TUserError("--save-settings cannot be used with --matrix");
    }
}

} // namespace

TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
    TCliOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--set") {
            options.Sets.push_back(TakeValue(args, i));
        } else if (arg == "-o" || arg == "--output") {
            options.OutputPath = TakeValue(args, i);
        } else if (arg == "--settings") {
            options.SettingsPath = TakeValue(args, i);
        } else if (arg == "--save-settings") {
            options.SaveSettingsPath = TakeValue(args, i);
        } else if (arg == "--matrix") {
            options.MatrixDir = TakeValue(args, i);
        } else if (arg == "--kinds") {
            options.Kinds = TakeValue(args, i);
        } else if (arg == "--ops") {
            options.Ops = TakeValue(args, i);
        } else {
            throw TUserError("unknown option '" + arg + "' (see --help)");
        }
    }
    CheckMatrixOptions(options);
    return options;
}

void ApplySetOption(TGeneratorSettings& settings, const std::string& keyValue) {
    const auto equals = keyValue.find('=');
    if (equals == std::string::npos) {
        throw TUserError("--set needs KEY=VALUE, not '" + keyValue + "'");
    }
    const std::string name = keyValue.substr(0, equals);
    const std::string value = keyValue.substr(equals + 1);
    const TSettingsKey* key = FindSettingsKey(name);
    if (key == nullptr) {
        throw TUserError("unknown setting '" + name + "' (see --help for the keys)");
    }
    if (key->Form == TSettingsKeyForm::Text) {
        SetText(settings, *key, value);
        return;
    }
    const auto flag = TryStrToInt(value);
    if (!flag) {
        throw TUserError("'" + value + "' is not a valid integer value for " + std::string(key->Name));
    }
    SetFlag(settings, *key, *flag != 0);
}

std::string UsageText() {
    std::string text =
        "Usage: comparison-gen [--settings FILE] [--set KEY=VALUE]... [-o FILE] [--save-settings FILE]\n"
        "       comparison-gen --matrix DIR [--kinds LIST] [--ops LIST] [--settings FILE] [--set K=V]...\n"
        "       comparison-gen check LOG... [--program FILE]\n"
        "\n"
        "Writes a comparison test program for the Vesmar and Halvern BASIC compilers, exactly as the\n"
        "window puts it on the clipboard (CR LF after every line). The run's messages go to standard error.\n"
        "When standard error is a terminal, a run that takes more than a second shows its progress there.\n"
        "\n"
        "  --settings FILE       start from the settings in FILE, as the window loads them\n"
        "                        (default: the window's designed state)\n"
        "  --set KEY=VALUE       change one setting; repeatable, applied in order\n"
        "  -o, --output FILE     write the program to FILE (replaced only when the run succeeds)\n"
        "                        instead of standard output\n"
        "  --save-settings FILE  write the final settings to FILE\n"
        "  -h, --help            show this text\n"
        "\n"
        "A campaign (--matrix DIR) writes one program for every ordered pair of kinds and every operator,\n"
        "each with the settings above and its own kinds and operator, to DIR/<kind1>_<op>_<kind2>.bas\n"
        "(op: eq ne lt gt le ge), and lists them in DIR/manifest.tsv. DIR is made if missing. A refused\n"
        "program writes no file (and removes one of its name left by an earlier campaign).\n"
        "  --matrix DIR          run the campaign into DIR\n"
        "  --kinds LIST          comma-separated kinds, in order (default: byte,word,dword,float,sbyte,\n"
        "                        sword,sdword,constant)\n"
        "  --ops LIST            comma-separated operators, as text (= <> < > <= >=) or by name\n"
        "                        (eq ne lt gt le ge), in order (default: all six)\n"
        "\n"
        "check reads serial captures of a device running generated programs (a result line is the\n"
        "relation followed by \" Yes\" or \" No ********\"; other lines are skipped and counted), prints\n"
        "every failed comparison and a summary on standard output.\n"
        "  --program FILE        also check that every block of FILE, a generated program, reported\n"
        "                        once and in order, and name the first that did not\n"
        "\n"
        "Keys (case does not matter; flags take an integer, non-zero is set; setting a compiler or\n"
        "device flag clears the others of its group):\n";
    for (const auto& key : SettingsKeys) {
        text += "  ";
        text += key.Name;
        text += std::string(16 - key.Name.size(), ' ');
        text += key.Form == TSettingsKeyForm::Text ? "text" : "flag";
        text += "\n";
    }
    text += "\n"
            "Exit status: 0 the program was written; 1 it was refused (more than 100 comparisons for a\n"
            "standard 14-bit core device); 2 an error. A campaign: 0 every program was written, 1 some\n"
            "were refused, 2 an error stopped it. check: 0 every comparison passed (and with --program\n"
            "every block reported), 1 some failed or did not report, 2 no result line or a file could not\n"
            "be read.\n";
    return text;
}
