/*
 * Lets a test decide when and how a note call finishes, without a service behind it. Each
 * operation keeps one order: it writes its log line, suspends at the gate, then looks for a
 * scripted failure, and reads or changes the stored notes only when there is none. So a call
 * appears in the log while it is still held, and its answer reflects the failures and notes as
 * they are on release, not when it was sent.
 */
#pragma once
#include "features/visit_notes/domain/repositories/visit_note_repository.h"

#include "support/held_calls.h"

#include <QHash>
#include <QStringList>

namespace orv::test {

// A visit's notes in memory; every call is logged ("list 5/70",
// "create 5/70 text", "edit #3 text", "delete #3") and waits at the gate
// while it holds. Codes in `failures` fail the next calls of an operation.
class ScriptedNotes final : public VisitNoteRepository {
public:
    QStringList log;
    HeldCalls<> gate;
    // Keyed by "list", "create", "edit" or "delete". Each call takes one code from the front, so
    // two codes fail two calls and the third goes through.
    QHash<QString, QStringList> failures;
    QHash<qint64, QList<VisitNote>> byVisit;
    qint64 nextId = 500;
    qint64 author = 101;

    QCoro::Task<Result<QList<VisitNote>>> listNotes(qint64 patientId, qint64 visitId) override
    {
        log << QStringLiteral("list %1/%2").arg(patientId).arg(visitId);
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("list")))
            co_return std::unexpected(*f);
        // An unknown visit reads as an empty list, and the lookup adds no entry for it.
        co_return byVisit.value(visitId);
    }
    QCoro::Task<Result<VisitNote>> createNote(QString body, qint64 patientId, qint64 visitId) override
    {
        log << QStringLiteral("create %1/%2 ").arg(patientId).arg(visitId) + body;
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("create")))
            co_return std::unexpected(*f);
        VisitNote note{nextId++, author, body, QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC)};
        // The new note goes to the front, so the next list of this visit returns it first.
        byVisit[visitId].prepend(note);
        co_return note;
    }
    QCoro::Task<Result<VisitNote>> editNote(QString body, qint64 noteId, qint64, qint64 visitId) override
    {
        log << QStringLiteral("edit #%1 ").arg(noteId) + body;
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("edit")))
            co_return std::unexpected(*f);
        for (VisitNote& n : byVisit[visitId]) {
            if (n.id == noteId) {
                n.body = body;
                VisitNote copy = n;
                co_return copy;
            }
        }
        co_return std::unexpected(Failure{FailureKind::Server, QStringLiteral("NOTE_NOT_FOUND")});
    }
    QCoro::Task<Result<void>> deleteNote(qint64 noteId, qint64, qint64 visitId) override
    {
        log << QStringLiteral("delete #%1").arg(noteId);
        co_await gate.pass();
        if (auto f = failing(QStringLiteral("delete")))
            co_return std::unexpected(*f);
        auto& notes = byVisit[visitId];
        // Deleting an id that is not there still succeeds, unlike an edit, which answers
        // NOTE_NOT_FOUND.
        notes.removeIf([noteId](const VisitNote& n) { return n.id == noteId; });
        co_return Result<void>{};
    }

private:
    std::optional<Failure> failing(const QString& op)
    {
        // Held by reference so that taking a code removes it from the stored list.
        auto& codes = failures[op];
        if (codes.isEmpty())
            return std::nullopt;
        return Failure{FailureKind::Server, codes.takeFirst()};
    }
};

inline VisitNote note(qint64 id, qint64 author, QString body)
{
    return {id, author, std::move(body), QDateTime(QDate(2026, 2, 10), QTime(11, 15), Qt::UTC)};
}

} // namespace orv::test
