/*
 * Checks the files of a command against each other before they are used, and removes an output
 * left over from earlier. Input and Output only collect roles and paths; Check does the work, so
 * it must be called after the last of them. It first asks PlanOutput about the outputs, then
 * compares identities and, for an output with AlsoWrites, also folder and name. The first conflict
 * found throws, and its message names both roles. RemoveOldOutput stands apart and uses none of
 * the collected files.
 */
#include "output_rules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "errors.h"
#include "message_text.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"

namespace {

bool IsStandardStream(const std::string& path) {
    return path == "-";
}

// A backslash separates only on Windows; elsewhere it can be part of a file name, so "a\b" stays
// whole there.
std::string BaseName(const std::string& path) {
    const size_t separator = path.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The identity of the folder a file lies in and the file's name there, links followed: what an output's
// other files (its parts) are compared by.
struct TPlace {
    std::optional<TFileIdentity> Folder;
    std::string Name;
};

// Links are followed before the path is taken apart, so a link in one folder to a file in another
// gives the target's folder and name.
TPlace PlaceOf(const std::string& path) {
    const std::string target = FollowLinks(path);
    return {FileIdentity(FolderOf(target)), BaseName(target)};
}

std::string Named(const std::string& role, const std::string& path) {
    return role + " " + ShownValue(path);
}

} // namespace

void TFileRoles::Input(std::string role, std::string path) {
    inputs_.push_back({std::move(role), std::move(path), {}, {}});
}

void TFileRoles::Output(std::string role, std::string path, TAlsoWrites alsoWrites, std::string updates) {
    outputs_.push_back({std::move(role), std::move(path), std::move(alsoWrites), std::move(updates)});
}

void TFileRoles::Check() const {
    for (const TFile& output : outputs_) {
        if (IsStandardStream(output.Path)) {
            continue;
        }
        const TOutputPlan plan = PlanOutput(output.Path);
        if (plan.Way == TOutputWay::Refused) {
            throw TUserError("Unable to write to " + ShownValue(output.Path) + ": " + plan.Reason);
        }
    }

    struct TKnown {
        const TFile* File;
        bool Output;
        std::optional<TFileIdentity> Identity;
        TPlace Place;
    };
    // Places are looked up only when some output has AlsoWrites, since nothing else reads them.
    bool anyAlsoWrites = false;
    std::vector<TKnown> files;
    for (const auto* group : {&inputs_, &outputs_}) {
        for (const TFile& file : *group) {
            if (!IsStandardStream(file.Path)) {
                files.push_back({&file, group == &outputs_, FileIdentity(file.Path), {}});
                anyAlsoWrites = anyAlsoWrites || file.AlsoWrites;
            }
        }
    }
    if (anyAlsoWrites) {
        for (TKnown& known : files) {
            known.Place = PlaceOf(known.File->Path);
        }
    }
    // The files of each identity, in order: an output is the same file as the first of its identity that is
    // not itself (a run of a thousand programs has thousands of files and as many outputs).
    std::map<std::tuple<uint64_t, uint64_t, std::string>, std::vector<size_t>> byIdentity;
    for (size_t i = 0; i < files.size(); ++i) {
        if (const auto& identity = files[i].Identity) {
            byIdentity[{identity->Volume, identity->Index, identity->MissingName}].push_back(i);
        }
    }
    for (const TKnown& output : files) {
        if (!output.Output) {
            continue;
        }
        // Without AlsoWrites only an equal identity can be a conflict, so the map gives the few
        // candidates and the walk over all files is spared.
        if (!output.File->AlsoWrites) {
            if (!output.Identity) {
                continue;
            }
            const auto& identity = *output.Identity;
            for (const size_t i : byIdentity[{identity.Volume, identity.Index, identity.MissingName}]) {
                const TKnown& other = files[i];
                const TFile& file = *other.File;
                // An input whose role is the one in Updates may be the same file: with Updates
                // "--settings", writing over that input passes, while another output on the same
                // file is still refused.
                if (&other == &output || (!other.Output && file.Role == output.File->Updates)) {
                    continue;
                }
                throw TUserError(Named(output.File->Role, output.File->Path) + " is the same file as " +
                                 Named(file.Role, file.Path));
            }
            continue;
        }
        for (const TKnown& other : files) {
            const TFile& file = *other.File;
            if (&other == &output || (!other.Output && file.Role == output.File->Updates)) {
                continue;
            }
            if (output.Identity && other.Identity && *output.Identity == *other.Identity) {
                throw TUserError(Named(output.File->Role, output.File->Path) + " is the same file as " +
                                 Named(file.Role, file.Path));
            }
            // The other file need not be the same one: it is refused when it lies in the output's
            // folder under a name that the output writes besides its own. Both folders must be
            // known before they can be compared.
            if (output.File->AlsoWrites && output.Place.Folder && other.Place.Folder &&
                *output.Place.Folder == *other.Place.Folder && output.File->AlsoWrites(other.Place.Name)) {
                throw TUserError(Named(file.Role, file.Path) + " is one of the files of " +
                                 Named(output.File->Role, output.File->Path));
            }
        }
    }
}

bool RemoveOldOutput(const std::string& path) {
    const TOutputPlan plan = PlanOutput(path);
    // Any way other than Replace, or no file there, ends here with nothing removed.
    if (plan.Way != TOutputWay::Replace || !plan.Exists) {
        return false;
    }
    if (!RemoveFile(plan.Target)) {
        const TSystemError error = LastSystemError();
        throw TUserError("Unable to remove " + ShownValue(path) +
                         (error.Reason.empty() ? "" : ": " + error.Reason));
    }
    return true;
}
