// The visit note holder over a scripted repository whose calls complete on
// command: bindings, loads, writes, failures and answers of older bindings.
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

#include "scripted_notes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The test and the holder work on the same scripted repository: the test sets notes, failures and
// the gate on it, and reads from its log what the holder sent. `notes` must stay declared before
// `bloc`, whose initializer passes it to the four use cases.
class VisitNotesBlocTest : public ::testing::Test {
protected:
    // Runs the Qt events that are pending, so a call that is not held can finish. Assertions made
    // without it check what `add` changes at once.
    void settle() { QCoreApplication::processEvents(); }
    const VisitNotesState& s() const { return bloc.state(); }

    std::shared_ptr<ScriptedNotes> notes = std::make_shared<ScriptedNotes>();
    VisitNotesBloc bloc{std::make_shared<GetVisitNotesUseCase>(notes), std::make_shared<CreateVisitNoteUseCase>(notes),
                        std::make_shared<EditVisitNoteUseCase>(notes), std::make_shared<DeleteVisitNoteUseCase>(notes)};
};

TEST_F(VisitNotesBlocTest, ABindingLoadsOnceAndKeepsTheFirstNoteListed)
{
    notes->byVisit[70] = {note(1, 101, QStringLiteral("first")), note(2, 102, QStringLiteral("second"))};
    bloc.add(VisitNotesBound{5, 70, 101});
    // Same patient, visit and doctor as the line before, so the log must still hold a single list.
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    EXPECT_EQ(notes->log, QStringList{QStringLiteral("list 5/70")});
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::success);
    ASSERT_TRUE(s().note);
    EXPECT_EQ(s().note->id, 1);

    // Another doctor on the same visit is a new binding: the note reloads.
    bloc.add(VisitNotesBound{5, 70, 102});
    settle();
    EXPECT_EQ(notes->log.size(), 2);
    EXPECT_EQ(s().currentDoctorId, 102);

    // No open visit: nothing held, nothing asked.
    bloc.add(VisitNotesBound{5, std::nullopt, 102});
    settle();
    // The count stays at 2: the binding without a visit sent no list, though it replaced one that
    // had loaded.
    EXPECT_EQ(notes->log.size(), 2);
    EXPECT_FALSE(s().note);
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::initial);

    // An empty list is a success without a note.
    bloc.add(VisitNotesBound{5, 71, 102});
    settle();
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::success);
    EXPECT_FALSE(s().note);
}

TEST_F(VisitNotesBlocTest, FailuresKeepTheHeldNoteUntilTheResetClearsTheOutcome)
{
    notes->byVisit[70] = {note(1, 101, QStringLiteral("kept"))};
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();

    // A single code, so only the refresh below fails; the first load has already succeeded.
    notes->failures[QStringLiteral("list")] << QStringLiteral("network_error");
    bloc.add(VisitNotesRefreshed{});
    settle();
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::failure);
    EXPECT_EQ(s().loadError->code, QStringLiteral("network_error"));
    ASSERT_TRUE(s().note);
    EXPECT_EQ(s().note->body, QStringLiteral("kept"));

    // The note's author and the bound doctor are both 101, so the edit does reach the repository
    // and the error is the scripted one, not the holder declining to send.
    notes->failures[QStringLiteral("edit")] << QStringLiteral("VALIDATION_ERROR");
    bloc.add(VisitNotesEdited{QStringLiteral("changed")});
    settle();
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::error);
    EXPECT_EQ(s().lastOp, VisitNoteOp::edit);
    EXPECT_EQ(s().actionError->code, QStringLiteral("VALIDATION_ERROR"));
    EXPECT_EQ(s().note->body, QStringLiteral("kept"));

    bloc.add(VisitNotesActionStatusReset{});
    // Read without settling: the reset takes effect within `add`.
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::idle);
    EXPECT_FALSE(s().lastOp);
    EXPECT_FALSE(s().actionError);
}

TEST_F(VisitNotesBlocTest, WritesReplaceOrDropTheNoteAndNeedWhatTheyActOn)
{
    // Before a binding, and without a note, writes are ignored.
    bloc.add(VisitNotesCreated{QStringLiteral("too early")});
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    bloc.add(VisitNotesEdited{QStringLiteral("no note")});
    bloc.add(VisitNotesDeleted{});
    settle();
    // The one line is the list sent by the binding. The create came before any visit was bound,
    // and the edit and delete found no note because visit 70 is empty, so none of the three was
    // sent or left an action status behind.
    EXPECT_EQ(notes->log, QStringList{QStringLiteral("list 5/70")});
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::idle);

    // With the gate holding, the create stays unanswered long enough for inProgress to be seen.
    notes->gate.holding = true;
    bloc.add(VisitNotesCreated{QStringLiteral("Fever for two days")});
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::inProgress);
    EXPECT_EQ(s().lastOp, VisitNoteOp::create);
    notes->gate.release();
    settle();
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::success);
    ASSERT_TRUE(s().note);
    // Taken from the answer rather than written out: the repository counts up from 500, and the
    // ignored create used no number, so the edit below is logged as "edit #500 Fever for three
    // days". The repository's default author is 101, the bound doctor, which is why the edit and
    // the delete are allowed.
    const qint64 id = s().note->id;

    notes->gate.holding = false;
    bloc.add(VisitNotesEdited{QStringLiteral("Fever for three days")});
    settle();
    EXPECT_EQ(notes->log.last(), QStringLiteral("edit #%1 Fever for three days").arg(id));
    EXPECT_EQ(s().note->body, QStringLiteral("Fever for three days"));

    bloc.add(VisitNotesDeleted{});
    settle();
    EXPECT_EQ(notes->log.last(), QStringLiteral("delete #%1").arg(id));
    EXPECT_FALSE(s().note);
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::success);
    EXPECT_EQ(s().lastOp, VisitNoteOp::remove);
}

// Only its author edits or deletes a note; the holder sends neither for
// anyone else, whatever a view asks.
TEST_F(VisitNotesBlocTest, OnlyTheAuthorEditsOrDeletesANote)
{
    // `sends` is used twice: it is the expected value of isOwnNote() and decides whether the edit
    // and the delete must appear in the log.
    const struct {
        const char* name;
        qint64 author;
        std::optional<qint64> doctor;
        bool sends;
    } cases[] = {
        {"another doctor's note", 102, 101, false},
        {"no signed-in doctor", 101, std::nullopt, false},
        {"the doctor's own note", 101, 101, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new repository for each case keeps the log and the edited note of one case out of the
        // next. The fixture's holder was built over the earlier repository, so each case also
        // builds its own.
        notes = std::make_shared<ScriptedNotes>();
        notes->byVisit[70] = {note(1, c.author, QStringLiteral("Cough"))};
        VisitNotesBloc holder(std::make_shared<GetVisitNotesUseCase>(notes), std::make_shared<CreateVisitNoteUseCase>(notes),
                              std::make_shared<EditVisitNoteUseCase>(notes),
                              std::make_shared<DeleteVisitNoteUseCase>(notes));
        holder.add(VisitNotesBound{5, 70, c.doctor});
        settle();
        ASSERT_TRUE(holder.state().note);
        EXPECT_EQ(holder.state().isOwnNote(), c.sends);
        holder.add(VisitNotesEdited{QStringLiteral("Cough and fever")});
        settle();
        holder.add(VisitNotesActionStatusReset{});
        holder.add(VisitNotesDeleted{});
        settle();
        // With author 102 and doctor 101 only the list is logged; with 101 for both, the edit and
        // the delete of note 1 follow it in that order.
        const QStringList expected = c.sends ? QStringList{QStringLiteral("list 5/70"), QStringLiteral("edit #1 Cough and fever"),
                                                           QStringLiteral("delete #1")}
                                             : QStringList{QStringLiteral("list 5/70")};
        EXPECT_EQ(notes->log, expected);
        holder.close();
    }
}

TEST_F(VisitNotesBlocTest, AnswersOfAnOlderBindingChangeNothing)
{
    notes->byVisit[70] = {note(1, 101, QStringLiteral("visit 70"))};
    notes->byVisit[71] = {note(2, 101, QStringLiteral("visit 71"))};
    notes->gate.holding = true;
    bloc.add(VisitNotesBound{5, 70, 101});
    bloc.add(VisitNotesBound{5, 71, 101});
    // The second binding sends its list without waiting for the first, so both answers are
    // outstanding.
    ASSERT_EQ(notes->gate.waiting(), 2u);

    // The first visit's list answers last-but-one: it must not show.
    notes->gate.releaseOne();
    settle();
    EXPECT_FALSE(s().note);
    // Had the answer for visit 70 been accepted, the status would already be success and its note
    // would show. It stays loading because the list of visit 71 is still held.
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::loading);
    notes->gate.releaseOne();
    settle();
    ASSERT_TRUE(s().note);
    EXPECT_EQ(s().note->body, QStringLiteral("visit 71"));

    // A create sent under visit 71 and answered after a move to visit 72
    // neither shows nor leaves the editor busy.
    bloc.add(VisitNotesCreated{QStringLiteral("late")});
    ASSERT_EQ(s().actionStatus, VisitNoteActionStatus::inProgress);
    bloc.add(VisitNotesBound{5, 72, 101});
    // The move itself clears the action and the note, before either held call is answered.
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::idle);
    EXPECT_FALSE(s().note) << "the note of visit 71 is not shown under visit 72";
    // The create of visit 71 and the list of visit 72 are both still unanswered. The repository
    // files the late note under visit 71, so the list of visit 72 comes back empty and ends as a
    // success without a note.
    notes->gate.release();
    settle();
    notes->gate.release();
    settle();
    EXPECT_EQ(s().visitId, 72);
    EXPECT_FALSE(s().note);
    EXPECT_EQ(s().actionStatus, VisitNoteActionStatus::idle);
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::success);
}

TEST_F(VisitNotesBlocTest, AClosedHolderEmitsNothingMore)
{
    notes->gate.holding = true;
    bloc.add(VisitNotesBound{5, 70, 101});
    // Closed while the list is held, so its answer arrives at a closed holder and the state stays
    // at loading, where the binding left it.
    bloc.close();
    notes->gate.release();
    settle();
    EXPECT_EQ(s().loadStatus, VisitNoteLoadStatus::loading);
}

} // namespace
