// The table of commands against what is made from it and what is kept beside it: every command's --help lists
// its options, and the manual page and the bash completion document exactly the options of its rows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "simulator.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(in.good() || in.eof()) << path;
    return text.str();
}

// The names of an option: "--output" and "-o".
std::vector<std::string> NamesOf(const TOptionRow& row) {
    std::vector<std::string> names{std::string(row.LongName)};
    if (!row.ShortName.empty()) {
        names.emplace_back(row.ShortName);
    }
    return names;
}

// Where each command is documented beside the program: the sections of the manual page that describe its
// options, and the variable of the completion that lists them.
struct TDocumented {
    std::vector<std::string> ManualSections;
    std::string CompletionList;
};
const std::map<std::string, TDocumented> Documented = {
    {"", {{"One program", "A campaign"}, "_comparison_gen_run_options"}},
    {"check", {{"Checking captures"}, "_comparison_gen_check_options"}},
    {"run", {{"Running programs unattended"}, "_comparison_gen_unattended_options"}},
    {"expect", {{"What a correct device sends"}, "_comparison_gen_expect_options"}},
    {"compare", {{"Comparing two reports"}, "_comparison_gen_compare_options"}},
    {"merge", {{"Merging the reports of shards"}, "_comparison_gen_merge_options"}},
};

TEST(Commands, EachHasAWordOfItsOwnAndOptionsOfItsOwn) {
    std::set<std::string_view> words;
    for (const TCommand& command : Commands()) {
        EXPECT_TRUE(words.insert(command.Name).second) << "'" << command.Name << "' twice";
        std::set<std::string> names;
        for (const TOptionRow& row : command.Options()) {
            EXPECT_TRUE(row.LongName.starts_with("--")) << command.Name << " " << row.LongName;
            EXPECT_FALSE(row.Help.empty()) << command.Name << " " << row.LongName;
            for (const std::string& name : NamesOf(row)) {
                EXPECT_TRUE(names.insert(name).second) << command.Name << ": " << name << " twice";
            }
        }
        EXPECT_TRUE(names.contains("--help") && names.contains("-h")) << command.Name;
    }
    EXPECT_EQ(Commands().front().Name, "") << "the program's own command first";
}

TEST(Commands, HelpListsEveryOptionWithItsValue) {
    for (const TCommand& command : Commands()) {
        const std::string help = command.Help();
        for (const TOptionRow& row : command.Options()) {
            std::string listed = "\n  ";
            if (!row.ShortName.empty()) {
                listed.append(row.ShortName).append(", ");
            }
            listed.append(row.LongName);
            if (row.TakesValue()) {
                listed.append(" ").append(row.Value);
            }
            EXPECT_NE(help.find(listed), std::string::npos) << command.Name << ":" << listed;
        }
    }
}

// The words of the completion's list variable NAME="...".
std::set<std::string> CompletionList(const std::string& script, const std::string& name) {
    const size_t start = script.find("\n" + name + "=\"");
    EXPECT_NE(start, std::string::npos) << name;
    if (start == std::string::npos) {
        return {};
    }
    const size_t open = start + name.size() + 3;
    std::istringstream words(script.substr(open, script.find('"', open) - open));
    std::set<std::string> list;
    for (std::string word; words >> word;) {
        list.insert(word);
    }
    return list;
}

TEST(Commands, TheCompletionOffersExactlyEachCommandsOptionsAndWords) {
    const std::string script = ReadText(COMPLETION_SCRIPT);
    std::set<std::string> words;
    for (const TCommand& command : Commands()) {
        ASSERT_TRUE(Documented.contains(std::string(command.Name))) << command.Name;
        std::set<std::string> options;
        for (const TOptionRow& row : command.Options()) {
            for (const std::string& name : NamesOf(row)) {
                options.insert(name);
            }
        }
        EXPECT_EQ(CompletionList(script, Documented.at(std::string(command.Name)).CompletionList), options)
            << command.Name;
        if (!command.Name.empty()) {
            words.emplace(command.Name);
        }
    }
    EXPECT_EQ(CompletionList(script, "_comparison_gen_commands"), words);
}

// After run's --device the completion offers exactly the devices the simulator models.
TEST(Commands, TheCompletionOffersTheSimulatorsDevices) {
    std::set<std::string> devices;
    for (const TSimulatedDevice& device : SimulatedDevices()) {
        devices.emplace(device.Name);
    }
    EXPECT_EQ(CompletionList(ReadText(COMPLETION_SCRIPT), "_comparison_gen_devices"), devices);
}

// The text of the manual page's section (.SS) TITLE, up to the next section, with groff's "\-" as "-".
std::string ManualSection(const std::string& page, const std::string& title) {
    const size_t start = page.find("\n.SS \"" + title + "\"\n");
    EXPECT_NE(start, std::string::npos) << title;
    if (start == std::string::npos) {
        return {};
    }
    const size_t end = std::min(page.find("\n.SS ", start + 1), page.find("\n.SH ", start + 1));
    std::string text = page.substr(start, end - start);
    for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
        text.erase(at, 1);
    }
    return text;
}

// Whether `text` names the option `name` as a word of its own: "--output", not "--output-dir".
bool NamesOption(const std::string& text, const std::string& name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; };
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t after = at + name.size();
        if ((at == 0 || !letter(text[at - 1])) && (after == text.size() || !letter(text[after]))) {
            return true;
        }
    }
    return false;
}

TEST(Commands, TheManualPageDocumentsEveryOptionInItsCommandsSection) {
    const std::string page = ReadText(MANUAL_PAGE);
    for (const TCommand& command : Commands()) {
        ASSERT_TRUE(Documented.contains(std::string(command.Name))) << command.Name;
        std::string sections;
        for (const std::string& title : Documented.at(std::string(command.Name)).ManualSections) {
            sections += ManualSection(page, title);
        }
        for (const TOptionRow& row : command.Options()) {
            for (const std::string& name : NamesOf(row)) {
                EXPECT_TRUE(NamesOption(sections, name)) << "'" << command.Name << "': " << name;
            }
        }
    }
}

} // namespace
