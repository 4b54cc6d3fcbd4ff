#pragma once
// Board-level options and the showcase of a student's work.
#include <QString>
#include <optional>

namespace vl::board {

struct BoardOptions {
    bool showAuthors = false;
    bool spotlightSound = true;
    bool readAloud = true;
    // Formula pack for the whole session (SubjectFamily number); absent = the class's subject.
    std::optional<int> mathFamily;
    friend bool operator==(const BoardOptions&, const BoardOptions&) = default;
};

// A partial change: only present fields change. mathFamily 0 returns to the class's subject.
struct BoardOptionsPatch {
    std::optional<bool> showAuthors;
    std::optional<bool> spotlightSound;
    std::optional<bool> readAloud;
    std::optional<int> mathFamily;
};

BoardOptions applyOptions(BoardOptions options, const BoardOptionsPatch& patch);
// A group board always shows authors.
bool showsAuthors(const BoardOptions& options, bool groupBoard);

struct ShowcaseInfo {
    QString workspaceId;
    QString pageId;
    QString ownerUid;
    bool showName = false;
    bool ownerLocked = false;
    QString byUid;
    friend bool operator==(const ShowcaseInfo&, const ShowcaseInfo&) = default;
};

struct ShowcaseCmd {
    QString workspaceId;
    QString pageId; // empty = the page the student has open
    bool showName = false;
    bool ownerLocked = false;
};

} // namespace vl::board
