#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The files a command reads and writes, looked at together before it reads or writes any of them. Every
// output must be one that may be written by the rules of every output (PlanOutput: a folder, a read-only or
// locked file, a missing folder are refused with the system's reason), and none may be the same file as one
// of the command's inputs or as another of its outputs (the same device and inode, or volume and file index
// on Windows; through links, hard links and "..", and a file not made yet by its folder and name). "-"
// (standard input or output) takes part in no comparison.
//
// Check raises TUserError "Unable to write to <output>: <reason>", or naming both roles:
// "-o s.ini is the same file as --settings s.ini". Paths are shown as ShownValue shows them.
class TFileRoles {
public:
    // Names the files besides its own that an output writes (a program's parts): true for such a name in the
    // output's folder.
    using TAlsoWrites = std::function<bool(std::string_view name)>;

    // `role` as the message names it: "--settings", "the capture".
    void Input(std::string role, std::string path);
    // `updates`: the role of an input that this output may be, since it rewrites that file on purpose
    // (--save-settings over --settings).
    void Output(std::string role, std::string path, TAlsoWrites alsoWrites = {}, std::string updates = {});

    void Check() const;

private:
    struct TFile {
        std::string Role;
        std::string Path;
        TAlsoWrites AlsoWrites;
        std::string Updates;
    };
    std::vector<TFile> inputs_;
    std::vector<TFile> outputs_;
};

// Removes an output left by an earlier run that this run has nothing to put in (a rerun program when every
// block passed): the file, or a link's target; never a device, a folder or anything in /dev. Returns whether
// there was such a file and it is gone now; raises "Unable to remove <path>: <reason>" when it stays.
bool RemoveOldOutput(const std::string& path);
