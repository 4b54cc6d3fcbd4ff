#pragma once
// The school's records in memory: schools, accounts, machines, sessions, sign-in tickets, the
// reasons machines were signed out, classes and subjects, channel sessions, lesson plans,
// preparation boards, the state of live class sessions and what happened in them. It belongs to the server's thread; no locking. Secrets are kept
// only as SHA-256 digests. Pointers handed out stay valid only until the next change of the store.
#include "devserver/domain/class_sessions.h"
#include "devserver/domain/join_links.h"
#include "devserver/domain/room_book.h"
#include "devserver/domain/school_records.h"
#include "devserver/domain/session_facts.h"

#include <QHash>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vl::dev {

// A lesson of a subject seen from one account.
struct AccountLesson {
    const Subject* subject = nullptr;
    ClassRole role = ClassRole::Student;
    LessonTime time;
};

class SchoolStore {
public:
    // Schools and accounts. Adding fails (false) when the code, id or user name is taken.
    bool addSchool(School school);
    const School* school(const QString& code) const;
    std::vector<const School*> schools() const;

    bool addAccount(Account account);
    const Account* account(const QString& id) const;
    Account* mutableAccount(const QString& id);
    const Account* accountByUsername(const QString& schoolCode, const QString& username) const;
    std::vector<const Account*> accounts() const;

    // The number of machines the account may have open at once (at least 1).
    int maxDevicesOf(const Account& account) const;

    // Machines and their sessions. A machine holds at most one session.
    void addDevice(Device device);
    const Device* device(const QString& id) const;
    // The account's open machines, most recently used first.
    std::vector<const Device*> devicesOf(const QString& accountId) const;

    void addSession(Session session);
    const Session* session(const QByteArray& tokenDigest) const;
    const Session* sessionOnDevice(const QByteArray& deviceKeyDigest) const;
    std::vector<const Session*> sessionsOf(const QString& accountId) const;
    // Marks the session and its machine as used at `nowMs`.
    void touchSession(const QByteArray& tokenDigest, qint64 nowMs);

    // Ends the session and forgets its machine. With a reason, the machine's next session read
    // learns it; without one nothing is noted. False when there was no such session.
    bool endSession(const QByteArray& tokenDigest, std::optional<SignedOutReason> reason, qint64 nowMs);
    // Ends every session of the account with `reason`; returns how many ended.
    int endSessionsOf(const QString& accountId, SignedOutReason reason, qint64 nowMs);

    // Why the machine with this key was last signed out, while the note is younger than
    // `kSignedOutNoteMs` and the machine has not signed in since.
    std::optional<SignedOutReason> signedOutReason(const QByteArray& deviceKeyDigest, qint64 nowMs) const;
    void clearSignedOut(const QByteArray& deviceKeyDigest) { signedOut_.remove(deviceKeyDigest); }

    // Sign-in tickets.
    void addTicket(Ticket ticket);
    // The ticket while it is valid at `nowMs`; expired tickets are dropped on the way.
    const Ticket* ticket(const QByteArray& digest, qint64 nowMs);
    void removeTicket(const QByteArray& digest) { tickets_.remove(digest); }
    // Drops every ticket of the account (its password or lock changed).
    void removeTicketsOf(const QString& accountId);
    bool hasTicket(const QByteArray& digest) const { return tickets_.contains(digest); }
    bool hasSession(const QByteArray& digest) const { return sessions_.contains(digest); }

    // Classes and subjects.
    bool addClass(SchoolClass schoolClass);
    const SchoolClass* schoolClass(const QString& id) const;
    std::vector<const SchoolClass*> classes() const;
    bool addSubject(Subject subject);
    const Subject* subject(const QString& id) const;
    std::vector<const Subject*> subjects() const;

    // The account's role in the subject, if it has one.
    std::optional<ClassRole> roleIn(const Subject& subject, const QString& accountId) const;
    // True when the account teaches or assists at least one subject.
    bool teachesAnything(const QString& accountId) const;
    // The account's lessons on the school day `day`, earliest first.
    std::vector<AccountLesson> lessonsOf(const QString& accountId, const QString& day) const;

    // Sessions made by partner channels; adding fails when the id is taken or the subject unknown.
    bool addChannelSession(ChannelSession session);
    const ChannelSession* channelSession(const QString& id) const;
    std::vector<const ChannelSession*> channelSessions() const;

    // Lesson plans by subject and day; none until a teacher saved one.
    const SessionPlan* sessionPlan(const QString& subjectId, const QString& date) const;
    void setSessionPlan(SessionPlan plan);

    // Preparation boards by subject and day. Adding fails when the id or the (subject, day) is
    // taken, or the subject is unknown.
    bool addPrepBoard(PrepBoard board);
    const PrepBoard* prepBoard(const QString& subjectId, const QString& date) const;

    // What teachers changed in live class sessions.
    ClassSessionBook& classSessions() { return classSessions_; }
    const ClassSessionBook& classSessions() const { return classSessions_; }

    // Who was in which session's room, and the stars given there.
    SessionFacts& sessionFacts() { return sessionFacts_; }
    const SessionFacts& sessionFacts() const { return sessionFacts_; }

    // Personal join links, by token digest.
    JoinLinkBook& joinLinks() { return joinLinks_; }
    const JoinLinkBook& joinLinks() const { return joinLinks_; }

    // Who is in which room, and who waits at its door.
    RoomBook& rooms() { return rooms_; }
    const RoomBook& rooms() const { return rooms_; }

    static constexpr qint64 kSignedOutNoteMs = 24LL * 60 * 60 * 1000;

private:
    static QString usernameKey(const QString& schoolCode, const QString& username);

    std::map<QString, School> schools_;
    std::map<QString, Account> accounts_;
    QHash<QString, QString> accountIdByUsername_;
    std::map<QString, Device> devices_;
    QHash<QByteArray, Session> sessions_;
    QHash<QByteArray, Ticket> tickets_;
    QHash<QByteArray, SignedOutNote> signedOut_;
    std::map<QString, SchoolClass> classes_;
    std::map<QString, Subject> subjects_;
    std::map<QString, ChannelSession> channelSessions_;
    std::map<std::pair<QString, QString>, SessionPlan> plans_;
    std::map<std::pair<QString, QString>, PrepBoard> prepBoards_;
    ClassSessionBook classSessions_;
    SessionFacts sessionFacts_;
    JoinLinkBook joinLinks_;
    RoomBook rooms_;
};

} // namespace vl::dev
