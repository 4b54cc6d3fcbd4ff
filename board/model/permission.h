#pragma once
// Board rights: who may write, the writers picker and a student's mode on the class board.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>

namespace vl::board {

struct Perm {
    std::set<QString> writers; // every student allowed to write, absent ones included
    bool autoWrite = false;    // students who join later may write
    QString stage;             // student at the board; empty = nobody
    std::uint64_t version = 0;
    // Workspaces only.
    QString ownerUid;
    bool showcase = false;
    bool ownerLocked = false;
    friend bool operator==(const Perm&, const Perm&) = default;
};

// In `writers` or the student at the board.
bool canStudentWrite(const Perm& perm, const QString& uid);

// What a picker action sends: the full resulting set and flag, and the delta when it is one.
struct PermChange {
    std::set<QString> writers;
    bool autoWrite = false;
    QStringList add;
    QStringList remove;
    friend bool operator==(const PermChange&, const PermChange&) = default;
};

// Ticking one student on (add) or off (remove); `auto` kept.
PermChange tickStudent(const Perm& perm, const QString& uid, bool on);
// Adds the listed students; without a filter also turns `auto` on.
PermChange selectAll(const Perm& perm, const QStringList& listed, bool filtered);
// With a filter removes only the listed students and keeps `auto`; without one empties the set and
// turns `auto` off.
PermChange clearAll(const Perm& perm, const QStringList& listed, bool filtered);
// Only this student writes; `auto` off.
PermChange onlyStudent(const QString& uid);

enum class SelectAllState { None, Some, All };
SelectAllState selectAllState(const Perm& perm, const QStringList& listed);

enum class StudentMode { OnBoard, ReadOnly, All, Granted };
// `studentTotal` = the class's student count when known; `connectionCanWrite` false (a presented
// group board) shows granted and all as read-only.
StudentMode studentMode(const Perm& perm, const QString& uid, std::optional<int> studentTotal,
    bool connectionCanWrite = true);

} // namespace vl::board
