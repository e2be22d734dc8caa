#include "features/active_visit/presentation/widgets/workspace_column/workspace_column.h"

#include "features/active_visit/active_visit_fakes.h"
#include "features/active_visit/presentation/widgets/history_banner.h"
#include "features/active_visit/presentation/widgets/workspace_column/history_states.h"
#include "features/active_visit/presentation/widgets/workspace_column/tab_bar.h"

#include "core/services/widgets/physician_required_banner.h"
#include "core/theme/motion.h"
#include "core/widgets/visit_draft_registry.h"

#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::visit::kNine;
using test::visit::visit;

QSet<QString> rights(std::initializer_list<const char*> keys)
{
    QSet<QString> out;
    for (const char* k : keys)
        out.insert(QString::fromLatin1(k));
    return out;
}

// Visit 2 open today, visit 1 closed ten days ago with a note.
ActiveVisitLoaded page(ClinicCapabilities caps, VisitTab tab = VisitTab::clinical)
{
    Visit past = visit(1, kNine.addDays(-10), true);
    past.notes = {VisitNote{.id = 9, .author = 5, .body = QStringLiteral("Old note")}};
    ActiveVisitLoaded p;
    p.patient = test::visit::file({visit(2, kNine), past});
    p.capabilities = std::move(caps);
    p.activeTab = tab;
    p.currentVisitId = 2;
    // Selected equal to current is the live view. Tests set selectedVisitId to 1 or 3 for a past
    // visit and reset it for no selection.
    p.selectedVisitId = 2;
    // The file goes into the page's own list, tied to visit 2 by visitId, not into the visit
    // itself. The live referral body is later expected to carry it under that visit, so the column
    // has to join the two.
    p.attachments = {VisitAttachment{.id = 77, .visitId = 2, .fileName = QStringLiteral("live.png")}};
    return p;
}

// Stand-in bodies that record what they were made and updated with.
struct RecordingHosts {
    // The lambdas capture this, so the object must not move and must outlive the column. As a
    // fixture member it does: the fixture's destructor deletes the widgets before its members go.
    RecordingHosts()
    {
        for (VisitTab tab : {VisitTab::clinical, VisitTab::note, VisitTab::prescription, VisitTab::lab,
                             VisitTab::referral, VisitTab::report}) {
            VisitTabHost host;
            host.body = [this](const VisitTabBodyArgs& a, QWidget* parent) {
                // Logged in order of making, so made[tab] gives both how many bodies a tab got and
                // which came first.
                made[a.tab] << a;
                return visitTabStandIn().body(a, parent);
            };
            host.update = [this](QWidget*, const VisitTabBodyArgs& a) { updated[a.tab] = a; };
            hosts.provide(tab, host);
        }
    }
    VisitTabHosts hosts;
    std::map<VisitTab, QList<VisitTabBodyArgs>> made;
    std::map<VisitTab, VisitTabBodyArgs> updated;
};

// Holds the one top-level widget of a test, with the registry and the column under it. Motion is a
// process-wide switch: it is off here so that checks see end states at once, and the destructor
// turns it on again for whatever test runs next.
class WorkspaceColumnTest : public ::testing::Test {
protected:
    WorkspaceColumnTest() { Motion::setEnabled(false); }
    ~WorkspaceColumnTest() override
    {
        // Deleting null does nothing, so a test that deletes root itself must also set it to null,
        // as the loops below do, or the tree would be freed twice.
        delete root;
        Motion::setEnabled(true);
    }

    // Builds a new tree around the page and returns its column. root is overwritten without
    // deleting what it pointed to, so a test that opens twice deletes the first tree in between;
    // registry and column point into that tree and are stale until the next open.
    WorkspaceColumn* open(const ActiveVisitLoaded& p)
    {
        root = new QWidget;
        registry = new VisitDraftRegistry(root);
        // Made before the column, so that the registry is in place by the time any body with a
        // draft field exists.
        new VisitDraftScope(registry, root);
        auto* layout = new QVBoxLayout(root);
        // The tap callback only records the tab. It does not change the page; tests do that
        // themselves through setPage.
        column = new WorkspaceColumn(p, &recording.hosts, nullptr, [this](VisitTab t) { taps << t; }, false, root);
        layout->addWidget(column);
        root->resize(900, 700);
        // A child of a hidden window is never visible in Qt and cannot hold the focus, and layouts
        // are applied through events. Both steps are needed before a test asks for visibility,
        // focus or positions.
        root->show();
        QApplication::processEvents();
        return column;
    }
    // Null both when the tab has no live body yet and when the body has no such field, so callers
    // assert before typing. Only the live body is searched, so a field in a past body is not taken
    // for it.
    QLineEdit* draftField(VisitTab tab) const
    {
        QWidget* body = column->liveBody(tab);
        return body ? body->findChild<QLineEdit*>(QStringLiteral("standInDraft")) : nullptr;
    }

    RecordingHosts recording;
    QWidget* root = nullptr;
    VisitDraftRegistry* registry = nullptr;
    WorkspaceColumn* column = nullptr;
    QList<VisitTab> taps;
};

TEST_F(WorkspaceColumnTest, RightsAndPhysicianFlagDecideTabsReadOnlyAndBanner)
{
    using T = VisitTab;
    struct Case {
        const char* name;
        QSet<QString> rights;
        bool physician;
        // Compared as a list, so the order of the tabs counts as well as their number.
        QList<VisitTab> tabs;
        QList<VisitTab> readOnly; // among the shown tabs
        QList<VisitTab> banners;
    };
    // Clinical needs no right. Prescription write without read adds no tab, while read without
    // write adds a read-only one. The physician flag counts for lab, referral and report: in the
    // last row every send and sign right is held, yet these three are read-only and carry the
    // banner, while note and prescription stay writable. A missing right alone, as in "lab read
    // only", gives read-only without a banner.
    const Case cases[] = {
        {"no rights", {}, true, {T::clinical}, {}, {}},
        {"report only", rights({"report.read"}), true, {T::clinical, T::report}, {T::report}, {}},
        {"prescription read without write", rights({"prescription.read"}), true, {T::clinical, T::prescription},
         {T::prescription}, {}},
        {"prescription write without read", rights({"prescription.write"}), true, {T::clinical}, {}, {}},
        {"physician sends lab referrals", rights({"lab.referral_read", "lab.referral_send"}), true,
         {T::clinical, T::lab}, {}, {}},
        {"non-physician with the send right", rights({"lab.referral_read", "lab.referral_send"}), false,
         {T::clinical, T::lab}, {T::lab}, {T::lab}},
        {"lab read only", rights({"lab.referral_read"}), true, {T::clinical, T::lab}, {T::lab}, {}},
        {"everything, not a physician",
         rights({"visit.read_notes", "visit.write_notes", "prescription.read", "prescription.write",
                 "lab.referral_read", "lab.referral_send", "referral.read", "referral.send", "report.read",
                 "report.sign"}),
         false, {T::clinical, T::note, T::prescription, T::lab, T::referral, T::report},
         {T::lab, T::referral, T::report}, {T::lab, T::referral, T::report}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one recording; bodies left from the case before would break the count of
        // one per tab.
        recording.made.clear();
        ActiveVisitLoaded p = page(ClinicCapabilities(c.rights, c.physician));
        open(p);
        EXPECT_EQ(column->tabs(), c.tabs);
        QList<VisitTab> itemTabs;
        for (auto* item : column->tabBar()->items())
            itemTabs << item->tab();
        EXPECT_EQ(itemTabs, c.tabs);
        for (VisitTab tab : c.tabs) {
            // Clinical has been on show since open(), and setting it again must not make a second
            // body. Each other tab must have exactly one body once it has been shown.
            p.activeTab = tab;
            column->setPage(p);
            ASSERT_EQ(recording.made[tab].size(), 1) << visitTabName(tab).toStdString();
            EXPECT_EQ(recording.made[tab].first().readOnly, c.readOnly.contains(tab)) << visitTabName(tab).toStdString();
            EXPECT_EQ(column->physicianBanner(tab) != nullptr, c.banners.contains(tab)) << visitTabName(tab).toStdString();
            EXPECT_FALSE(recording.made[tab].first().pastVisitId);
        }
        delete root;
        root = nullptr;
    }
}

TEST_F(WorkspaceColumnTest, ForbiddenActiveTabShowsClinicalAndTapsReportTheTab)
{
    open(page(ClinicCapabilities(rights({"visit.read_notes"}), true), VisitTab::report));
    EXPECT_EQ(column->shownTab(), VisitTab::clinical);
    EXPECT_TRUE(column->tabBar()->item(VisitTab::clinical)->isSelected());
    EXPECT_EQ(column->tabBar()->item(VisitTab::report), nullptr);
    ASSERT_NE(column->liveBody(VisitTab::clinical), nullptr);
    EXPECT_TRUE(column->liveBody(VisitTab::clinical)->isVisible());

    // A tap takes the focus from a field being edited, also on the shown tab.
    auto* field = new QLineEdit(root);
    // A child added to a window that is already on screen stays hidden until shown itself, and a
    // hidden field could not take the focus.
    field->show();
    field->setFocus();
    QApplication::processEvents();
    // Without this, the check after the click would also pass for a field that never had the
    // focus.
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(column->tabBar()->item(VisitTab::clinical), Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    QTest::mouseClick(column->tabBar()->item(VisitTab::note), Qt::LeftButton);
    // The first click was on the tab already selected and is reported all the same.
    EXPECT_EQ(taps, (QList<VisitTab>{VisitTab::clinical, VisitTab::note}));
}

TEST_F(WorkspaceColumnTest, LiveBodiesKeepTypedTextAcrossTabsHistoryAndTheLockedState)
{
    ActiveVisitLoaded p = page(ClinicCapabilities(
        rights({"visit.read_notes", "visit.write_notes", "prescription.read", "prescription.write"}), true));
    open(p);
    // Prescription is made before it is ever shown, and hidden.
    ASSERT_NE(column->liveBody(VisitTab::prescription), nullptr);
    EXPECT_FALSE(column->liveBody(VisitTab::prescription)->isVisible());
    // Unlike prescription, the note tab gets its body only when it is first shown.
    EXPECT_EQ(column->liveBody(VisitTab::note), nullptr);

    p.activeTab = VisitTab::note;
    column->setPage(p);
    // Kept to compare at the end: the same address together with the typed text shows that the
    // body was hidden and shown again, not rebuilt and refilled.
    QWidget* noteBody = column->liveBody(VisitTab::note);
    ASSERT_NE(draftField(VisitTab::note), nullptr);
    QTest::keyClicks(draftField(VisitTab::note), QStringLiteral("cough for 3 days"));
    EXPECT_TRUE(registry->isDirty(VisitDraftSlot::note));
    // The registry knows of the draft at once; the mark on the tab is looked at only after pending
    // events have run.
    QApplication::processEvents();
    EXPECT_TRUE(column->tabBar()->item(VisitTab::note)->hasDraft());
    EXPECT_FALSE(column->tabBar()->item(VisitTab::prescription)->hasDraft());

    // Another tab, a past visit and a cleared selection each leave the body where it was.
    p.activeTab = VisitTab::prescription;
    column->setPage(p);
    EXPECT_FALSE(noteBody->isVisible());
    p.activeTab = VisitTab::note;
    // A selected visit other than the current one, on a tab other than Clinical, is what puts the
    // column in history mode.
    p.selectedVisitId = 1;
    column->setPage(p);
    EXPECT_TRUE(column->isHistoryMode());
    EXPECT_FALSE(column->liveShown());
    // No selection is a third state, apart from live and history: on the note tab a placeholder
    // takes the place of both the live and the past body.
    p.selectedVisitId.reset();
    column->setPage(p);
    EXPECT_TRUE(column->isLocked());
    ASSERT_NE(column->lockedPlaceholder(), nullptr);
    EXPECT_TRUE(column->lockedPlaceholder()->isVisible());
    EXPECT_EQ(column->lockedPlaceholder()->text(), QStringLiteral("Start a new visit to begin documenting"));
    EXPECT_FALSE(column->liveShown());

    p.selectedVisitId = 2;
    column->setPage(p);
    EXPECT_EQ(column->liveBody(VisitTab::note), noteBody);
    EXPECT_TRUE(noteBody->isVisible());
    EXPECT_EQ(draftField(VisitTab::note)->text(), QStringLiteral("cough for 3 days"));
    EXPECT_TRUE(registry->isDirty(VisitDraftSlot::note));
    const auto& notes = recording.made[VisitTab::note];
    // Bodies for visit 1 are logged under the same tab with pastVisitId set, so they are left out;
    // the live one must have been made once over all the switches.
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const VisitTabBodyArgs& a) { return !a.pastVisitId; }), 1);
    // The Clinical tab stays usable while locked.
    p.selectedVisitId.reset();
    p.activeTab = VisitTab::clinical;
    column->setPage(p);
    EXPECT_FALSE(column->isLocked());
    EXPECT_TRUE(column->liveShown());
}

TEST_F(WorkspaceColumnTest, PastVisitBodiesAndBanner)
{
    ActiveVisitLoaded p = page(ClinicCapabilities(
        rights({"visit.read_notes", "prescription.read", "referral.read", "patient.read_profile"}), true));
    Visit other = visit(3, kNine.addDays(-20), true);
    // Only visit 1 is given a note, in page(), so the two past visits take different paths: a past
    // note body for 1, a notice for 3.
    p.patient.visits << other;
    p.selectedVisitId = 1;
    open(p);
    // On Clinical a past visit changes nothing.
    EXPECT_FALSE(column->isHistoryMode());
    EXPECT_EQ(column->banner(), nullptr);
    EXPECT_TRUE(column->liveShown());

    p.activeTab = VisitTab::note;
    column->setPage(p);
    ASSERT_NE(column->banner(), nullptr);
    // Visit 1 lies ten days before kNine, which puts kNine on 5 January 2026; twenty days back
    // gives the 16 Dec expected for visit 3 below.
    EXPECT_EQ(column->banner()->text(), QStringLiteral("Viewing visit from 26 Dec 2025"));
    // The live note body is made first (the shown tab is visited), then the past one.
    ASSERT_EQ(recording.made[VisitTab::note].size(), 2);
    EXPECT_FALSE(recording.made[VisitTab::note].first().pastVisitId);
    EXPECT_EQ(recording.made[VisitTab::note].last().pastVisitId, 1);
    EXPECT_TRUE(recording.made[VisitTab::note].last().readOnly);
    // The live note body was made too, under the past visit, and stays hidden.
    ASSERT_NE(column->liveBody(VisitTab::note), nullptr);
    EXPECT_FALSE(column->liveBody(VisitTab::note)->isVisible());

    // Another past visit: the same banner with a new date; that visit has no note.
    HistoryBanner* banner = column->banner();
    p.selectedVisitId = 3;
    column->setPage(p);
    EXPECT_EQ(column->banner(), banner);
    EXPECT_EQ(banner->text(), QStringLiteral("Viewing visit from 16 Dec 2025"));
    // The cast gives null for any other widget, so the assertion also shows that no past note body
    // was put here.
    auto* empty = qobject_cast<WorkspaceNotice*>(column->historyBody());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No note was recorded for this visit"));

    p.activeTab = VisitTab::prescription;
    column->setPage(p);
    empty = qobject_cast<WorkspaceNotice*>(column->historyBody());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No prescription was issued for this visit"));

    // The past referral body sees no visits; the live one sees the page's files of the current visit.
    p.activeTab = VisitTab::referral;
    column->setPage(p);
    const auto& pastReferral = recording.made[VisitTab::referral];
    ASSERT_FALSE(pastReferral.isEmpty());
    // Live and past bodies share this log. They are searched for by pastVisitId, so the test does
    // not depend on which was made first.
    const auto history = std::find_if(pastReferral.begin(), pastReferral.end(),
                                      [](const VisitTabBodyArgs& a) { return a.pastVisitId.has_value(); });
    ASSERT_NE(history, pastReferral.end());
    EXPECT_TRUE(history->visits.isEmpty());
    const auto live = std::find_if(pastReferral.begin(), pastReferral.end(),
                                   [](const VisitTabBodyArgs& a) { return !a.pastVisitId; });
    ASSERT_NE(live, pastReferral.end());
    ASSERT_EQ(live->visits.first().id, 2);
    ASSERT_EQ(live->visits.first().attachments.size(), 1);
    EXPECT_EQ(live->visits.first().attachments.first().fileName, QStringLiteral("live.png"));

    // Back on the current visit: no banner, no past body; the next showing enters again.
    p.selectedVisitId = 2;
    column->setPage(p);
    EXPECT_EQ(column->banner(), nullptr);
    EXPECT_EQ(column->historyBody(), nullptr);
    EXPECT_TRUE(column->liveShown());
    // Motion has been off since the fixture was built. With it on, the banner made by the next
    // setPage must start below 1.0, and no events run before the reading, so its entrance has had
    // no time to finish.
    Motion::setEnabled(true);
    p.selectedVisitId = 1;
    column->setPage(p);
    ASSERT_NE(column->banner(), nullptr);
    EXPECT_LT(column->banner()->entrance(), 1.0);
}

TEST_F(WorkspaceColumnTest, BodiesEndClearOfThePreviousVisitsSheetOnlyWithTheRight)
{
    for (bool canRead : {false, true}) {
        SCOPED_TRACE(canRead);
        open(page(ClinicCapabilities(canRead ? rights({"patient.read_profile"}) : QSet<QString>{}, true)));
        QWidget* body = column->findChild<QWidget*>(QStringLiteral("workspaceBody"));
        ASSERT_NE(body, nullptr);
        // The point at the body's full height, taken in the column's coordinates, is its lower
        // edge. What remains down to the column's height is the free strip: 72 pixels with the
        // right, none without it.
        const int gap = column->height() - body->mapTo(column, QPoint(0, body->height())).y();
        EXPECT_EQ(gap, canRead ? 72 : 0);
        delete root;
        root = nullptr;
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// On a small window the tabs drop their icons and the bar its margins, each
// tab inside its own place: no label runs into the next tab, and at the
// width the smallest window leaves the bar every label shows whole; only a
// narrower bar cuts them.
TEST(WorkspaceTabBarTest, ANarrowBarCompactsItsTabsAndKeepsThemApart)
{
    for (const bool arabic : {false, true}) {
        QWidget host;
        host.setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        host.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // A child of host, which lives on the stack and deletes it at the end of each pass.
        auto* bar = new WorkspaceTabBar(false, [](VisitTab) {}, &host);
        const QList<VisitTab> all{VisitTab::clinical, VisitTab::note,     VisitTab::prescription,
                                  VisitTab::lab,      VisitTab::referral, VisitTab::report};
        bar->setTabs(all, VisitTab::prescription);
        host.show();
        // One width for each outcome: 1100 is roomy and cuts nothing, 420 is compact with whole
        // labels, 300 is compact and cuts some.
        for (const int width : {1100, 420, 300}) {
            bar->resize(width, bar->sizeHint().height());
            // Handling a resize can post further layout events, so several passes are run before
            // sizes are read.
            for (int i = 0; i < 6; ++i)
                QApplication::processEvents();
            const QList<WorkspaceTabItem*> items = bar->items();
            ASSERT_EQ(items.size(), 6);
            EXPECT_EQ(items.first()->isCompact(), width < 1000) << width;
            // Summed over all six items: a single cut label fails the check at 420, and a single
            // one is enough at 300.
            int cut = 0;
            for (WorkspaceTabItem* item : items)
                cut += int(paintedCuts(item).size());
            EXPECT_EQ(cut > 0, width < 400) << width;
            for (int i = 0; i < items.size(); ++i) {
                const QRect r(items[i]->mapTo(bar, QPoint()), items[i]->size());
                EXPECT_TRUE(bar->rect().contains(r)) << width << " tab " << i << " leaves the bar";
                if (i > 0) {
                    const QRect before(items[i - 1]->mapTo(bar, QPoint()), items[i - 1]->size());
                    // Neighbours are tested for overlap, not by left and right edges, so the same
                    // check holds in Arabic, where the bar runs from right to left.
                    EXPECT_FALSE(r.intersects(before)) << width << " tab " << i << " runs into the one before";
                }
            }
        }
    }
}

} // namespace
} // namespace orv
