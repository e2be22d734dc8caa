// The Notes tab offscreen over a scripted repository: which section shows,
// the editor's save rules and draft slot, the delete confirmation, the
// other visits' notes and the past-visit view, and local note times.
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/visit_draft_registry.h"
#include "scripted_notes.h"
#include "support/accessibility_sweep.h"
#include "support/layout_check.h"
#include "support/scoped_time_zone.h"
#include "support/text_line_place.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;
using Section = VisitNotesTab::Section;

namespace {

// Fills the four fields these tests read and leaves the rest of Visit at its defaults. The order
// of notes is kept, which matters because the list of other visits shows the first note of a
// visit, not the latest.
Visit visit(qint64 id, QDateTime createdAt, std::optional<QString> title, QList<VisitNote> notes)
{
    Visit v;
    v.id = id;
    v.createdAt = createdAt;
    v.title = std::move(title);
    v.notes = std::move(notes);
    return v;
}

// The year is fixed at 2026 and the zone is UTC, so what a label shows depends on the zone and
// locale in force and not on when the test is run.
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

class VisitNotesTabTest : public ::testing::Test {
protected:
    // The snackbar is reached through a static accessor, so one left over could be found by the
    // next test. Resetting the window then destroys the tab and its editor while the bloc and the
    // draft registry they use still exist.
    void TearDown() override
    {
        if (auto* card = AppSnackbar::current())
            delete card;
        window.reset();
    }

    // Builds a fresh window with the tab inside it, by default for open visit 70 and no past
    // visit. A second call destroys the earlier window with its tab, so pointers taken from that
    // tab must not be used afterwards. The bloc belongs to the fixture and keeps its state.
    // Nothing is loaded here: a test that needs the current note adds VisitNotesBound itself.
    VisitNotesTab* open(bool readOnly, QList<Visit> visits = {}, std::optional<qint64> current = 70,
                        std::optional<qint64> past = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        window->resize(720, 900);
        // The window owns the scope through its parent. The registry handed to it is the fixture's
        // own, so a test can ask it directly whether the note slot is dirty.
        new VisitDraftScope(&registry, window.get());
        auto* layout = new QVBoxLayout(window.get());
        tab = new VisitNotesTab(bloc, std::move(visits), current, past, readOnly, window.get());
        layout->addWidget(tab);
        window->show();
        return tab;
    }
    // Runs what is already queued and waits for nothing else, so an answer held back by the
    // repository's gate is still outstanding afterwards.
    void settle() { QCoreApplication::processEvents(); }
    template <typename T>
    T* part() const
    {
        // Gives null when the section on show is of another type, which is why callers assert the
        // result before using it.
        return qobject_cast<T*>(tab->sectionWidget());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    DeleteNoteDialog* dialog() const
    {
        // A card of the window's modal, not a window of its own.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A dismissed dialog can remain a child until it is deleted, so just a visible one
            // counts as open. That makes a null result mean that the question is gone from the
            // screen.
            for (auto* d : w->findChildren<DeleteNoteDialog*>())
                if (d->isVisible())
                    return d;
        }
        return nullptr;
    }

    // One scripted repository stands behind all four use cases, so its stored notes, queued
    // failures and log describe the same conversation. It is declared before the bloc because the
    // bloc's initializer reads it.
    std::shared_ptr<ScriptedNotes> notes = std::make_shared<ScriptedNotes>();
    VisitNotesBloc bloc{std::make_shared<GetVisitNotesUseCase>(notes), std::make_shared<CreateVisitNoteUseCase>(notes),
                        std::make_shared<EditVisitNoteUseCase>(notes), std::make_shared<DeleteVisitNoteUseCase>(notes)};
    VisitDraftRegistry registry;
    // Declared after the bloc and the registry, so it is destroyed before them even if TearDown
    // did not reset it.
    std::unique_ptr<QWidget> window;
    // Owned by window and replaced by each open().
    VisitNotesTab* tab = nullptr;
};

TEST_F(VisitNotesTabTest, TheCurrentNoteSectionFollowsTheFirstRuleThatApplies)
{
    // Each row is one situation and the section it must lead to. The first row keeps a note by 101
    // on visit 70 while no visit is open: the note must not be picked up, and the result is
    // emptyWrite. The rows with author 101 and 102 differ in nothing else, so they show that
    // authorship alone decides between the editor and the writable note.
    const struct {
        const char* name;
        bool readOnly;
        std::optional<qint64> visitId;
        std::optional<qint64> author; // of the visit's note; none: no note
        bool holdLoad;
        bool failLoad;
        Section expected;
    } cases[] = {
        {"no open visit", false, std::nullopt, 101, false, false, Section::emptyWrite},
        {"loading", false, 70, std::nullopt, true, false, Section::loading},
        {"failed without a note", false, 70, std::nullopt, false, true, Section::loadError},
        {"read only with a note", true, 70, 101, false, false, Section::readOnlyNote},
        {"read only without a note", true, 70, std::nullopt, false, false, Section::emptyNone},
        {"another doctor's note", false, 70, 102, false, false, Section::writableNote},
        {"the doctor's own note", false, 70, 101, false, false, Section::editor},
        {"no note yet", false, 70, std::nullopt, false, false, Section::editor},
    };
    for (const auto& c : cases) {
        // A new repository for each row keeps the notes, the held gate and an unused failure of
        // one row out of the next. The fixture's bloc still points at the earlier repository, so
        // each row also needs a holder of its own.
        notes = std::make_shared<ScriptedNotes>();
        if (c.author)
            notes->byVisit[70] = {note(1, *c.author, QStringLiteral("Cough, no fever."))};
        // The gate and the failure have to be set before the bind below, because that is what
        // sends the list request.
        notes->gate.holding = c.holdLoad;
        if (c.failLoad)
            notes->failures[QStringLiteral("list")] << QStringLiteral("network_error");
        VisitNotesBloc holder(std::make_shared<GetVisitNotesUseCase>(notes), std::make_shared<CreateVisitNoteUseCase>(notes),
                              std::make_shared<EditVisitNoteUseCase>(notes),
                              std::make_shared<DeleteVisitNoteUseCase>(notes));
        // Declaration order matters here: view is a stack object with page as its parent. It is
        // destroyed first and takes itself off the page's list of children, so the page does not
        // try to delete it. The holder, declared earlier still, outlives both.
        QWidget page;
        VisitNotesTab view(holder, {}, c.visitId, std::nullopt, c.readOnly, &page);
        // The first two values return in the repository's log as "list 5/70". The third is the
        // signed-in doctor, compared with the author of the note: 101 gets the editor and 102 does
        // not.
        holder.add(VisitNotesBound{5, c.visitId, 101});
        settle();
        EXPECT_EQ(view.section(), c.expected) << c.name;
        QStringList texts;
        for (auto* label : view.sectionWidget()->findChildren<QLabel*>())
            texts << label->text();
        // This sentence tells the two views without an editor apart: it explains a missing delete
        // button to a doctor who could otherwise write, and is left out where the whole page is
        // read only.
        const bool authorLine = texts.contains(QStringLiteral("Only the doctor who wrote this note can edit it."));
        const bool deleteButton = view.sectionWidget()->findChild<VisitNoteDeleteButton*>() != nullptr;
        if (c.expected == Section::readOnlyNote) {
            EXPECT_FALSE(deleteButton) << c.name;
            EXPECT_FALSE(authorLine) << c.name;
        }
        if (c.expected == Section::writableNote) {
            EXPECT_FALSE(deleteButton) << c.name << ": only the author may delete it";
            EXPECT_TRUE(authorLine) << c.name;
        }
        if (c.expected == Section::editor && c.author) {
            EXPECT_TRUE(deleteButton) << c.name;
        }
        // In the loading row the answer is still held. Releasing it and settling lets the request
        // finish while the holder and the view exist.
        notes->gate.release();
        settle();
    }
}

TEST_F(VisitNotesTabTest, TheEditorSavesOnlyNewTrimmedTextAndLeavesTheDraftSlotClean)
{
    open(false);
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    auto* editor = part<VisitNoteEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("0 characters"));

    // Text is trimmed before it is judged, so spaces and line breaks alone neither enable Save nor
    // mark the draft slot, and leaving the page would have nothing to warn about.
    editor->textBox()->setPlainText(QStringLiteral("   \n  "));
    EXPECT_FALSE(editor->canSave());
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::note)) << "spaces are no draft";

    editor->textBox()->setPlainText(QStringLiteral("  Sore throat, 3 days.  "));
    EXPECT_TRUE(editor->canSave());
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::note));
    // The count is of the trimmed text: 24 characters are in the box, less two spaces at each end,
    // leaves 20.
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("20 characters"));

    // Holding the gate keeps the create unfinished, so canSave() can be checked while it runs. The
    // repository logs a request when it arrives, which is why the log already has the trimmed
    // text.
    notes->gate.holding = true;
    click(editor->saveButton());
    EXPECT_EQ(notes->log.last(), QStringLiteral("create 5/70 Sore throat, 3 days."));
    EXPECT_FALSE(editor->canSave()) << "no second save while one runs";
    // Clearing the flag lets later requests through, and release() hands over the one that is
    // waiting.
    notes->gate.holding = false;
    notes->gate.release();
    settle();
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Note added"));
    EXPECT_EQ(bloc.state().actionStatus, VisitNoteActionStatus::idle) << "the outcome is shown once";

    // A new editor for the created note, holding its body, with nothing unsaved.
    auto* created = part<VisitNoteEditor>();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, editor);
    EXPECT_EQ(created->textBox()->toPlainText(), QStringLiteral("Sore throat, 3 days."));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::note));
    EXPECT_TRUE(created->deleteButton());

    // Equal apart from outer spaces is not a change.
    created->textBox()->setPlainText(QStringLiteral(" Sore throat, 3 days. "));
    EXPECT_FALSE(created->canSave());

    // An edit that fails keeps the text and the draft.
    created->textBox()->setPlainText(QStringLiteral("Sore throat, 4 days."));
    // A queued failure is used up by one request. The second press on Save below sends the same
    // text and succeeds without anything being cleared.
    notes->failures[QStringLiteral("edit")] << QStringLiteral("PERMISSION_DENIED");
    click(created->saveButton());
    settle();
    EXPECT_EQ(part<VisitNoteEditor>(), created);
    EXPECT_EQ(created->textBox()->toPlainText(), QStringLiteral("Sore throat, 4 days."));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::note));
    EXPECT_TRUE(created->canSave());

    click(created->saveButton());
    settle();
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Note updated"));
    EXPECT_EQ(part<VisitNoteEditor>(), created) << "the same note keeps its editor";
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::note));
}

TEST_F(VisitNotesTabTest, OnAnArabicPageATypedNoteStartsAtTheRight)
{
    open(false);
    // The direction is set before the bind, so the editor found afterwards stands on a page that
    // already runs right to left.
    window->setLayoutDirection(Qt::RightToLeft);
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    auto* editor = part<VisitNoteEditor>();
    ASSERT_NE(editor, nullptr);
    expectTypedLinesStartAtTheRight(editor->textBox());
}

// English notes and titles on an Arabic page stand at its start edge, each
// line read left to right.
TEST_F(VisitNotesTabTest, OnAnArabicPageEnglishNotesAndTitlesStandAtTheRight)
{
    // The author is 202 while the signed-in doctor is 101, and the page is opened read only, so
    // the note appears as a card and not in an editor.
    notes->byVisit[70] = {note(1, 202, QStringLiteral("Seen at triage: BP 150/95, headache for three days."))};
    open(true, {visit(70, utc(3, 1, 8, 0), std::nullopt, {}),
                visit(65, utc(2, 14, 9, 0), QStringLiteral("Follow-up"),
                      {note(4, 101, QStringLiteral("Follow up in two weeks; continue the current treatment."))})});
    window->setLocale(QLocale(QLocale::Arabic));
    window->setLayoutDirection(Qt::RightToLeft);
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    // Visit 70 is the open one and is left out of the list, so visit 65 gives the single card.
    // Both asserts make sure there is text on the page before its layout is checked.
    ASSERT_EQ(tab->listedCards().size(), 1);
    ASSERT_NE(tab->sectionWidget()->findChild<VisitNoteCard*>(), nullptr) << "the other doctor's note, read only";
    settleLayouts();
    expectSoundLayout(*window, QStringLiteral("visit notes, Arabic"));
    expectEveryControlFound(*window, QStringLiteral("visit notes, Arabic"));
}

TEST_F(VisitNotesTabTest, ADeleteHappensOnlyWhenConfirmed)
{
    notes->byVisit[70] = {note(1, 101, QStringLiteral("The doctor's own note"))};
    open(false);
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    ASSERT_EQ(tab->section(), Section::editor);
    auto* bin = tab->sectionWidget()->findChild<VisitNoteDeleteButton*>();
    ASSERT_NE(bin, nullptr);

    click(bin->button());
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Delete this note?"));
    click(dialog()->cancelButton());
    settle();
    EXPECT_EQ(dialog(), nullptr);

    click(bin->button());
    settle();
    ASSERT_NE(dialog(), nullptr);
    // A press on the dimmed area around the dialog dismisses it.
    QTest::mouseClick(dialog()->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(dialog(), nullptr);
    // Checked once after both ways of dismissing, so neither Cancel nor the press outside may have
    // sent the delete. The same bin button still works, because dismissing leaves the section as
    // it was.
    EXPECT_FALSE(notes->log.contains(QStringLiteral("delete #1")));

    click(bin->button());
    settle();
    ASSERT_NE(dialog(), nullptr);
    click(dialog()->confirmButton());
    settle();
    EXPECT_EQ(notes->log.last(), QStringLiteral("delete #1"));
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Note deleted"));
    // With the note gone the visit matches the "no note yet" case, which gives an empty editor.
    EXPECT_EQ(tab->section(), Section::editor) << "after the delete the doctor can write a new note";
}

TEST_F(VisitNotesTabTest, OtherVisitsShowTheirFirstNotesNewestFirstInLocalTime)
{
    // Has to be in force before the tab formats its labels. Baghdad is three hours ahead of UTC,
    // enough to move 22:30 to 01:30 of the next day.
    ScopedTimeZone baghdad("Asia/Baghdad");
    // Each visit tests one rule: 70 is open and so left out, 60 has a blank title and two notes,
    // 65 has a title, and 66 has no note and gets no card. The list puts 60 before 65, so the
    // expected order can come just from sorting by date.
    const QList<Visit> visits{
        visit(70, utc(3, 1, 8, 0), std::nullopt, {note(1, 101, QStringLiteral("current"))}),
        visit(60, utc(1, 5, 22, 30), QStringLiteral("  "), {note(2, 101, QStringLiteral("oldest")),
                                                           note(3, 101, QStringLiteral("second of the visit"))}),
        visit(65, utc(2, 14, 9, 0), QStringLiteral("Follow-up"), {note(4, 101, QStringLiteral("newer"))}),
        visit(66, utc(2, 20, 9, 0), std::nullopt, {}),
    };
    // No bind is needed: the other visits come from the list given to the constructor and not from
    // the repository.
    open(true, visits);
    QStringList bodies;
    for (auto* card : tab->listedCards())
        bodies << card->bodyLabel()->text();
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("newer"), QStringLiteral("oldest")}));
    // A title made of spaces counts as no title, so the group of visit 60 is headed by its local
    // date.
    ASSERT_EQ(tab->groupTitles().size(), 2);
    EXPECT_EQ(tab->groupTitles()[0]->text(), QStringLiteral("Follow-up"));
    // 22:30 UTC on 5 January is already the 6th in Baghdad.
    EXPECT_EQ(tab->groupTitles()[1]->text(), QStringLiteral("6 Jan"));
    // 11:15 UTC is 14:15 in Baghdad.
    EXPECT_EQ(tab->listedCards()[0]->footerLabel()->text(), QStringLiteral("Updated 10 Feb • 14:15"));
    // The Arabic footer uses Arabic digits and month names. The left-to-right marks around the
    // date and time keep their parts in this order inside a right-to-left line.
    EXPECT_EQ(VisitNoteCard::footerText(note(9, 1, {}), QLocale(QLocale::Arabic)),
              QStringLiteral("حُدّثت ") + QStringLiteral("\u200E١٠ فبراير • ١٤:١٥\u200E"));

    // With no open visit every visit with a note is listed.
    open(true, visits, std::nullopt);
    // Visit 70 is no longer set apart as the open one, so it joins 65 and 60. Visit 66 still has
    // nothing to show.
    EXPECT_EQ(tab->listedCards().size(), 3);
}

TEST_F(VisitNotesTabTest, APastVisitShowsItsOwnNoteAloneAndNeverAnEditor)
{
    const QList<Visit> visits{visit(60, utc(1, 5, 9, 0), std::nullopt, {note(2, 101, QStringLiteral("<b>plain</b>"))}),
                              visit(61, utc(1, 9, 9, 0), std::nullopt, {})};
    // Visit 70 stays open and is bound below, yet the chosen past visit 60 decides what is shown.
    // The page is not read only, so the missing editor is due to the past visit alone.
    open(false, visits, 70, 60);
    bloc.add(VisitNotesBound{5, 70, 101});
    settle();
    EXPECT_FALSE(tab->section());
    ASSERT_EQ(tab->listedCards().size(), 1);
    // As plain text the tags in the note appear as typed characters. With automatic detection
    // QLabel would take them for markup and show bold text.
    EXPECT_EQ(tab->listedCards()[0]->bodyLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->findChildren<VisitNoteEditor*>().size(), 0);

    open(false, visits, 70, 61);
    EXPECT_TRUE(tab->listedCards().isEmpty());
    QStringList shown;
    for (auto* label : tab->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("No note was written for this visit."))) << shown.join(u'|').toStdString();
}

TEST_F(VisitNotesTabTest, TheScopeBindsWhenFirstShownAndWhenItsValuesChange)
{
    auto holder = std::make_shared<VisitNotesBloc>(
        std::make_shared<GetVisitNotesUseCase>(notes), std::make_shared<CreateVisitNoteUseCase>(notes),
        std::make_shared<EditVisitNoteUseCase>(notes), std::make_shared<DeleteVisitNoteUseCase>(notes));
    auto* content = new QWidget;
    auto scope = std::make_unique<VisitNotesScope>(holder, 5, 70, 101, content);
    EXPECT_EQ(scope->objectName(), QStringLiteral("visit-notes-scope-5"));
    EXPECT_EQ(VisitNotesScope::of(content), holder.get());
    // Before the scope is shown a binding is just stored, so a page that is never opened costs no
    // request.
    scope->setBinding(70, 101);
    EXPECT_TRUE(notes->log.isEmpty()) << "nothing before it is shown";
    scope->show();
    settle();
    EXPECT_EQ(notes->log, QStringList{QStringLiteral("list 5/70")});
    // Repeating the current values must not load again, while the change to visit 71 must. The log
    // therefore grows from one entry to two, not three.
    scope->setBinding(70, 101);
    scope->setBinding(71, 101);
    settle();
    EXPECT_EQ(notes->log.last(), QStringLiteral("list 5/71"));
    EXPECT_EQ(notes->log.size(), 2);
    // Destroying the scope closes the bloc even though this test still holds a reference to it, so
    // closing does not depend on the last owner letting go.
    scope.reset();
    EXPECT_TRUE(holder->isClosed());
}

} // namespace
