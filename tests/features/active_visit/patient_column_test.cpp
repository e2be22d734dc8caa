/*
 * Drives the patient column of the visit page through its widgets and checks what a user would
 * see: the age and gender line, the visit cards, folding, selection, and the delete, rename and
 * title notice dialogs. The first tests call the formatting helpers or build a lone card; the rest
 * use a fixture on the page harness, whose queued answers, delays and failures stand in for the
 * patient store. Virtual time moves the delayed work, while Qt events are pumped separately, so
 * tests queue answers first, act, advance the time and then look. Widgets are checked together
 * with the bloc state, the saved preferences and the calls recorded by the store.
 */
#include "features/active_visit/presentation/widgets/patient_column/patient_column.h"

#include "features/active_visit/presentation/widgets/patient_column/delete_visit_dialog.h"
#include "features/active_visit/presentation/widgets/patient_column/visit_history_section.h"
#include "features/active_visit/presentation/widgets/visit_title_dialogs.h"
#include "features/active_visit/visit_page_harness.h"

#include "core/l10n/digit_localization.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "support/accessibility_sweep.h"
#include "support/layout_check.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;

const QLocale kEn(QLocale::English);

// Callers dereference the result at once, so the page must have loaded before. They ask again for
// each check, after the click or event it is about.
const ActiveVisitLoaded* bloc_state(const std::shared_ptr<ActiveVisitBloc>& holder)
{
    return holder->state().get<ActiveVisitLoaded>();
}
const QLocale kAr(QLocale::Arabic);

TEST(VisitAgeGenderLine, AgeInMonthsOrYearsAndOnlyTheGenderTheFileSays)
{
    // The flag in ClinicalAge tells months from years: {7, true} reads "7 months", while {35,
    // false} reads as a bare "35". A missing age or an unknown gender drops its part together with
    // the separator, and with both missing the line is empty.
    struct Case {
        std::optional<ClinicalAge> age;
        const char* gender;
        QLocale locale;
        QString expected;
    };
    // The Arabic number text goes through the same digit helper instead of being spelled out, so
    // these cases pin the words and the "، " separator without fixing the digit shapes here.
    const QString ar7 = StringLocalization::toLocalized(QStringLiteral("7 أشهر"), kAr);
    const QString ar35 = StringLocalization::toLocalized(QStringLiteral("35"), kAr);
    const Case cases[] = {
        {ClinicalAge{7, true}, "female", kEn, QStringLiteral("7 months · Female")},
        {ClinicalAge{1, true}, "female", kEn, QStringLiteral("1 month · Female")},
        {ClinicalAge{7, true}, "female", kAr, ar7 + QStringLiteral("، أنثى")},
        {ClinicalAge{35, false}, "male", kEn, QStringLiteral("35 · Male")},
        {ClinicalAge{35, false}, "male", kAr, ar35 + QStringLiteral("، ذكر")},
        {std::nullopt, "female", kEn, QStringLiteral("Female")},
        // Anything but exactly "male" or "female" gets no label.
        {ClinicalAge{35, false}, "other", kEn, QStringLiteral("35")},
        {std::nullopt, "", kEn, QString()},
        {std::nullopt, "Female", kEn, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(visitAgeGenderLine(c.age, QString::fromLatin1(c.gender), c.locale), c.expected);
    }

    // The recorded date of birth wins, then the file's, then the stored years.
    test::VirtualTime time(QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC));
    // From 1 June 2025 to the virtual now of 5 January 2026 seven whole months have passed, so
    // this birth date must give {7, true} and beat the stored 30 years.
    const QDateTime dob(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(visitPatientAge(ClinicalAge{40, false}, dob, 30, time), (ClinicalAge{40, false}));
    EXPECT_EQ(visitPatientAge(std::nullopt, dob, 30, time), (ClinicalAge{7, true}));
    EXPECT_EQ(visitPatientAge(std::nullopt, std::nullopt, 30, time), (ClinicalAge{30, false}));
    // With none of the three sources there is no age at all, rather than an age of zero.
    EXPECT_FALSE(visitPatientAge(std::nullopt, std::nullopt, std::nullopt, time));
}

// A visit's English title on an Arabic page stands at the card's start edge,
// by the Arabic placeholders of the cards around it.
TEST(VisitHistoryCardLayout, AnEnglishTitleOnAnArabicPageStandsAtTheRight)
{
    QWidget page;
    // Locale and direction are set separately because setting a widget's locale does not mirror
    // its layout. Both come before the card is built with this page as its parent.
    page.setLocale(kAr);
    page.setLayoutDirection(Qt::RightToLeft);
    page.resize(240, 80);
    auto* layout = new QVBoxLayout(&page);
    Visit titled = visit(2, kNine);
    titled.title = QStringLiteral("Follow-up");
    layout->addWidget(new VisitHistoryCard(titled, false, false, std::nullopt, {[] {}, [] {}, [] {}}, false, &page));
    // The page is shown and its events handled before measuring, since the layout gives the card
    // its geometry only then.
    page.show();
    QApplication::processEvents();
    test::expectSoundLayout(page, QStringLiteral("visit card, Arabic"));
    test::expectEveryControlFound(page, QStringLiteral("visit card, Arabic"));
}

// The past visit's banner and its card in the list show the same, local day.
TEST(VisitHistoryCardLayout, TheBannerAndTheListShowTheLocalDayOfTheVisit)
{
    // Held for the whole test: the banner and the card both turn an instant into a local day, and
    // the expected days belong to this zone.
    const test::ScopedTimeZone zone(test::kLocalDayZone);
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        ActiveVisitLoaded state;
        // Visit 2, thirty days later, is the current one and visit 1 the selected past one, so
        // historyDate() has a past visit to describe.
        state.patient.visits = {visit(2, edge.instant().addDays(30)), visit(1, edge.instant(), true)};
        state.currentVisitId = 2;
        state.selectedVisitId = 1;
        // The banner and the card use different date patterns, so each is compared with its own
        // formatting of the same edge.day.
        const QString day = DateTimeLocalization::toLocalized(edge.day, kEn, u"d MMM yyyy");
        EXPECT_EQ(state.historyDate(kEn), day);
        QWidget page;
        page.setLocale(kEn);
        // The card lives on the stack and is declared after its parent page, so it is destroyed
        // first and leaves the parent's child list. In the opposite order the page would delete it
        // too.
        VisitHistoryCard card(state.patient.visits[1], true, false, std::nullopt, {[] {}, [] {}, [] {}}, false, &page);
        EXPECT_EQ(card.dateLabel()->text(), DateTimeLocalization::toLocalized(edge.day, kEn, u"yMMMd"));
    }
}

// Opens the page on one patient with two visits and finds widgets afresh on each call, so a test
// sees the current cards and modals, not ones kept from before an action.
class PatientColumnTest : public VisitPageHarness {
protected:
    // Visit 2 open with a draft prescription, visit 1 closed and titled "  ".
    void openPage(QStringList rights = {QStringLiteral("visit.rename")}, QString gender = QStringLiteral("female"))
    {
        Visit open = visit(2, kNine);
        open.title = QStringLiteral("Fever");
        Visit past = visit(1, kNine.addDays(-3), true);
        past.title = QStringLiteral("   ");
        auto f = file({open, past});
        f.gender = gender;
        patients->files.push_back(f);
        prescriptions->list = QList<Prescription>{rx(5, 2, kNine)};
        // Added to whatever the test passes, so a test that asks for no rights still opens the
        // page with the profile readable.
        rights << QStringLiteral("patient.read_profile");
        preferences->saveClinic({.id = 3, .permissions = rights});
        // The local visit named open hides the harness method, hence the explicit this. The file,
        // the prescriptions and the rights are all stored before this call because the page loads
        // from them.
        this->open(fromPatients());
        // Flushing virtual time finishes the loads; the Qt events they post to the widgets need
        // the separate processEvents() call.
        time.flush();
        QApplication::processEvents();
        ASSERT_NE(page->patientColumn(), nullptr);
    }
    PatientColumn* column() const { return page->patientColumn(); }
    VisitHistoryCard* card(qint64 id) const
    {
        // Cards are found by object name, such as "visit-card-2". The result is null when the
        // visit has no card, which the delete test relies on.
        return column()->findChild<VisitHistoryCard*>(QStringLiteral("visit-card-") + QString::number(id));
    }
    // The modal over the page once closed ones are gone.
    ResponsiveModal* modal() const
    {
        // Outside a running event loop processEvents() does not carry out deleteLater(), so
        // deferred deletions are sent by hand. Without that a closed modal could still be found.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ResponsiveModal::current(page);
    }
    // Looks for a T inside the modal now on top. It gives null both when no modal is open and when
    // the open one holds something else, so a null result alone does not prove that nothing is
    // open.
    template <typename T>
    T* dialog() const
    {
        QApplication::processEvents();
        auto* modal = ResponsiveModal::current(page);
        return modal ? modal->findChild<T*>() : nullptr;
    }
};

TEST_F(PatientColumnTest, InfoAvatarAndCards)
{
    // The empty list replaces the default rights, so visit.rename is missing and only the right
    // added by openPage() remains.
    openPage({});
    EXPECT_EQ(column()->nameLabel()->text(), QStringLiteral("Sara Ali"));
    EXPECT_EQ(column()->ageGenderLabel()->text(), QStringLiteral("34 · Female"));
    EXPECT_EQ(column()->avatar()->property("icon").toString(), QStringLiteral("venus"));
    ASSERT_EQ(column()->history()->cards().size(), 2);
    // Newest first; the blank title reads as the placeholder.
    EXPECT_EQ(column()->history()->cards().first(), card(2));
    EXPECT_EQ(card(2)->titleText(), QStringLiteral("Fever"));
    EXPECT_EQ(card(2)->rxText(), QStringLiteral("Draft"));
    EXPECT_TRUE(card(2)->isCurrent());
    EXPECT_TRUE(card(1)->titlePlaceholder());
    EXPECT_EQ(card(1)->titleText(), QStringLiteral("No title yet"));
    EXPECT_TRUE(card(1)->rxText().isEmpty());
    // No rename without its right; delete is always there.
    EXPECT_EQ(card(2)->renameButton(), nullptr);
    EXPECT_NE(card(2)->deleteButton(), nullptr);
    // With motion off the current card has the still line.
    EXPECT_FALSE(card(2)->beamAnimated());

    // A card selects its visit; the page follows.
    QTest::mouseClick(card(1), Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(bloc_state(holder)->selectedVisitId, 1);
    EXPECT_TRUE(card(1)->isSelected());
}

TEST_F(PatientColumnTest, AvatarByGenderAndTheBeamWithMotion)
{
    // Motion is switched on before the page opens, so the cards are built with it on. The gender
    // "other" then has to give the neutral icon and a line with the age alone.
    Motion::setEnabled(true);
    openPage({QStringLiteral("visit.rename")}, QStringLiteral("other"));
    EXPECT_EQ(column()->avatar()->property("icon").toString(), QStringLiteral("user-round"));
    EXPECT_EQ(column()->ageGenderLabel()->text(), QStringLiteral("34"));
    EXPECT_NE(card(2)->renameButton(), nullptr);
    EXPECT_TRUE(card(2)->beamAnimated());
    EXPECT_FALSE(card(1)->beamAnimated());
}

// The stored flag is set before the page opens because the section takes its starting state from
// it. One click on the header must then both unfold the list and write false back to the
// preferences.
TEST_F(PatientColumnTest, CollapseIsReadOnceAndStored)
{
    (void)preferences->saveCollapsedVisitHistory(true);
    openPage();
    VisitHistorySection* history = column()->history();
    EXPECT_TRUE(history->isCollapsed());
    EXPECT_FALSE(history->cards().first()->isVisible());
    EXPECT_EQ(history->header()->toolTip(), QStringLiteral("Show"));
    QTest::mouseClick(history->header(), Qt::LeftButton);
    EXPECT_FALSE(history->isCollapsed());
    EXPECT_FALSE(preferences->getCollapsedVisitHistory());
    EXPECT_TRUE(history->cards().first()->isVisible());
    EXPECT_EQ(history->header()->toolTip(), QStringLiteral("Hide"));
}

TEST_F(PatientColumnTest, SelectionFadesOnTheSameCardAndTheListFoldsOverTime)
{
    Motion::setEnabled(true);
    openPage();
    VisitHistorySection* history = column()->history();
    VisitHistoryCard* past = card(1);
    VisitHistoryCard* current = card(2);
    // The unfolded height, kept as the reference for the later checks; it must be above zero or
    // comparing with it would prove nothing.
    const int open = history->bodyHeight();
    ASSERT_GT(open, 0);

    // The cards stay, so the new selection fades in rather than appearing.
    QTest::mouseClick(past, Qt::LeftButton, {}, QPoint(20, 40));
    // Comparing pointers shows that selecting did not rebuild the cards. New widgets would have no
    // earlier look to fade from.
    EXPECT_EQ(card(1), past);
    EXPECT_EQ(card(2), current);
    EXPECT_TRUE(past->isSelected());
    EXPECT_FALSE(current->isSelected());
    // A finished selection reads exactly 1.0, as the end of this test shows, so a smaller value
    // means the change did not jump to its end.
    EXPECT_LT(past->selectionProgress(), 1.0);
    EXPECT_LT(current->selectionProgress(), 1.0);

    // Folding hides the cards at once; the list's height follows over time.
    QTest::mouseClick(history->header(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(past->isVisible());
    EXPECT_EQ(history->bodyHeight(), open);

    // Without motion both jump to their ends.
    Motion::setEnabled(false);
    // The list was folded above, so this click unfolds it and must bring back the full height at
    // once. The last click folds it again, straight to 0.
    QTest::mouseClick(history->header(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(history->bodyHeight(), open);
    QTest::mouseClick(current, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(current->selectionProgress(), 1.0);
    QTest::mouseClick(history->header(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(history->bodyHeight(), 0);
}

TEST_F(PatientColumnTest, RefreshSkeletonFailureAndRetry)
{
    // Only a closed visit, so the visit list refreshes; its reload is held.
    patients->files.push_back(file({visit(1, kNine, true)}));
    preferences->saveClinic({.id = 3, .permissions = {QStringLiteral("patient.read_profile")}});
    open(fromPatients());
    time.flush();
    VisitHistorySection* history = column()->history();
    // The delay and the failing fallback are set only after the page has loaded, so the first load
    // succeeds and just the reload is slow and fails.
    patients->fileDelay = 1s;
    patients->fallback = fail(Failure::network());
    holder->add(ActiveVisitVisitsRefreshed{});
    // Advancing by zero starts the work that is due now but leaves the 1 s reload pending. The
    // skeleton shows in that gap, with the old card still in the list.
    time.advance(0ms);
    ASSERT_NE(history->skeleton(), nullptr);
    EXPECT_EQ(history->cards().size(), 1);
    time.advance(10s);
    EXPECT_EQ(history->skeleton(), nullptr);
    EXPECT_FALSE(history->failureRow()->isHidden());
    EXPECT_EQ(history->cards().size(), 1);
    // The delay is removed and a good file queued before the retry click, so a flush with no time
    // step is enough to finish the reload.
    patients->fileDelay = 0ms;
    patients->files.push_back(file({visit(1, kNine, true)}));
    QTest::mouseClick(history->failureRetry(), Qt::LeftButton);
    time.flush();
    EXPECT_TRUE(history->failureRow()->isHidden());
}

TEST_F(PatientColumnTest, DeleteDialogLocksWhileDeletingAndShowsTheReason)
{
    openPage();
    patients->deleteDelay = 1s;
    // Taken in order, one per confirm click: two failures for the loop below, then the success
    // that closes the dialog.
    patients->deletions = {fail(failure("VISIT_HAS_RESOURCES")), fail(Failure::network()), Result<void>{}};
    QTest::mouseClick(card(1)->deleteButton(), Qt::LeftButton);
    auto* d = dialog<DeleteVisitDialog>();
    ASSERT_NE(d, nullptr);
    // As wide as a dialog may be, its two buttons sharing the width.
    EXPECT_EQ(d->width(), 400);
    EXPECT_EQ(d->confirmButton()->width(), d->findChild<Qv2RowButton*>()->width());
    // A blank title: the visit is named by its day.
    EXPECT_EQ(d->visitName()->text(), DateTimeLocalization::toLocalized(kNine.addDays(-3).toLocalTime(), kEn, u"yMMMd"));

    // In the same order as the queued results. VISIT_HAS_RESOURCES has its own explanation, while
    // the network failure gets the general text.
    const std::pair<const char*, QString> failures[] = {
        {"has resources", QStringLiteral("The visit still has notes or attachments. Remove them before deleting the visit.")},
        {"other", QStringLiteral("Couldn't delete visit. Try again.")},
    };
    for (const auto& [name, message] : failures) {
        SCOPED_TRACE(name);
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        // Starts the deletion without spending its 1 s delay, so the checks that follow see the
        // dialog while it is locked.
        time.advance(0ms);
        EXPECT_TRUE(d->isDeleting());
        EXPECT_FALSE(d->confirmButton()->isEnabled());
        // Nothing closes it while it deletes: Escape on the card or on its
        // modal, nor a tap beside it.
        QTest::keyClick(d, Qt::Key_Escape);
        // modal() also clears deferred deletions, so a modal closed by the first Escape would be
        // gone here. Getting the same pointers again below shows that the later Escape and tap
        // closed nothing either.
        ResponsiveModal* held = modal();
        ASSERT_NE(held, nullptr);
        QTest::keyClick(held, Qt::Key_Escape);
        QTest::mouseClick(held, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(modal(), held);
        ASSERT_EQ(dialog<DeleteVisitDialog>(), d);
        time.advance(1s);
        EXPECT_FALSE(d->isDeleting());
        EXPECT_TRUE(d->confirmButton()->isEnabled());
        // isVisibleTo(d) asks about the box relative to the dialog, so the answer does not depend
        // on whether the windows above it are shown.
        EXPECT_TRUE(d->errorBox()->isVisibleTo(d));
        EXPECT_EQ(d->errorBox()->text(), message);
    }
    QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
    time.advance(1s);
    EXPECT_EQ(modal(), nullptr);
    EXPECT_EQ(card(1), nullptr);
    // Three requests for visit 1, one per confirm click; the key presses and the tap during
    // deletion sent none.
    EXPECT_EQ(patients->deleted, (QList<qint64>{1, 1, 1}));
}

TEST_F(PatientColumnTest, RenameDialogSavesTrimmedTextAndKeepsItOnFailure)
{
    openPage();
    patients->titleDelay = 1s;
    // Only one failure is queued, so the first save fails and the second goes through.
    patients->titleFailures.push_back(Failure::network());
    QTest::mouseClick(card(2)->renameButton(), Qt::LeftButton);
    auto* d = dialog<VisitTitleDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field()->text(), QStringLiteral("Fever"));
    // Typing goes to the field at once.
    EXPECT_EQ(page->window()->focusWidget(), d->field());
    // Three spaces trim to nothing, so there is no title to save and the button goes off.
    d->field()->setText(QStringLiteral("   "));
    EXPECT_FALSE(d->saveButton()->isEnabled());
    d->field()->setText(QStringLiteral(" Flu "));
    EXPECT_TRUE(d->saveButton()->isEnabled());
    QTest::keyClick(d->field(), Qt::Key_Return);
    time.advance(0ms);
    EXPECT_TRUE(d->isSaving());
    EXPECT_FALSE(d->field()->isEnabled());
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    time.advance(1s);
    EXPECT_FALSE(d->isSaving());
    EXPECT_TRUE(d->errorBox()->isVisibleTo(d));
    EXPECT_EQ(d->errorBox()->text(), QStringLiteral("Couldn't rename the visit. Try again."));
    // Trimming applies to what is sent, not to the field: after a failure the user gets back
    // exactly what was typed, spaces included.
    EXPECT_EQ(d->field()->text(), QStringLiteral(" Flu "));
    // Typing clears the error; a second save closes the dialog.
    QTest::keyClicks(d->field(), QStringLiteral("!"));
    EXPECT_FALSE(d->errorBox()->isVisibleTo(d));
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    time.advance(1s);
    EXPECT_EQ(modal(), nullptr);
    // The "!" was typed after the kept " Flu ", giving " Flu !", which is trimmed at both ends to
    // "Flu !". The inner space stays.
    EXPECT_EQ(card(2)->titleText(), QStringLiteral("Flu !"));
    ASSERT_EQ(patients->titleCalls.size(), 2);
    EXPECT_EQ(patients->titleCalls.first().second, QStringLiteral("Flu"));
}

TEST_F(PatientColumnTest, TitleNotices)
{
    struct Case {
        const char* name;
        bool canRename;
        const char* notice;
        const char* button;
    };
    const Case cases[] = {
        {"named, no right to rename", false, "TitleLockedDialog", "noticeOk"},
        {"named, the restore failed twice", true, "TitleRestoreFailedDialog", "noticeRenameNow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a fresh page. The old one goes first, since it closes its holder, and
        // only then is a new holder made for the next page.
        delete page;
        page = nullptr;
        // A page closes its holder with it.
        holder = makeHolder();
        Visit pinned = visit(2, kNine);
        pinned.title = QStringLiteral("Fever");
        pinned.titleOverriddenAt = kNine;
        patients->files.push_back(file({pinned}));
        QStringList rights{QStringLiteral("patient.read_profile")};
        if (c.canRename)
            rights << QStringLiteral("visit.rename");
        preferences->saveClinic({.id = 3, .permissions = rights});
        open(fromPatients());
        time.flush();
        // Assigned rather than appended, so each round starts with exactly two failures whatever
        // the round before left unused. It comes after loading and before the event that sets off
        // the notice.
        patients->titleFailures = {Failure::network(), Failure::network()};
        holder->add(ActiveVisitPresentingComplaintAccepted{});
        time.advance(3s);
        QApplication::processEvents();
        auto* notice = modal();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->content()->objectName(), QString::fromLatin1(c.notice));
        auto* button = notice->findChild<Qv2RowButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // Pressing the button must clear the notice from the bloc state as well, whichever of the
        // two it was.
        EXPECT_FALSE(bloc_state(holder)->titleLockedNoticeVisitId);
        EXPECT_FALSE(bloc_state(holder)->titleRestoreFailedVisitId);
        auto* d = dialog<VisitTitleDialog>();
        // Only the notice with the rename right leads on to the rename dialog; the locked notice
        // just closes.
        EXPECT_EQ(d != nullptr, c.canRename);
        if (d) {
            // "Rename now" opens the rename dialog with the visit's title.
            EXPECT_EQ(d->field()->text(), QStringLiteral("Fever"));
            d->close();
            QApplication::processEvents();
        }
    }
}

} // namespace
} // namespace orv
