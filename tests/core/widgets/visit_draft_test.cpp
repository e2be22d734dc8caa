/*
 * Checks the registry that keeps track of which visit slots hold unsaved drafts, and the widgets
 * that feed it. A reporter attached to an editor passes its state to the registry of the nearest
 * scope above it in the widget tree, and the registry then signals the change to its listeners.
 * Changes made while a FrameScope is alive are announced only after it ends.
 */
#include "core/widgets/visit_draft_registry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(VisitDraftRegistryTest, NotifiesOnlyOnRealChanges)
{
    VisitDraftRegistry registry;
    QSignalSpy spy(&registry, &VisitDraftRegistry::changed);
    registry.setDirty(VisitDraftSlot::note, true);
    registry.setDirty(VisitDraftSlot::note, true);
    EXPECT_EQ(spy.count(), 1);
    // The lab slot was never dirty, so clearing it changes nothing. The two calls after it are
    // real changes and bring the count from 1 to 3.
    registry.setDirty(VisitDraftSlot::lab, false);
    EXPECT_EQ(spy.count(), 1);
    registry.setDirty(VisitDraftSlot::clinical, true);
    registry.setDirty(VisitDraftSlot::note, false);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(registry.hasDrafts());
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::clinical));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::note));
}

TEST(VisitDraftRegistryTest, ReportsDuringABuildArriveAfterItAndNotAfterDispose)
{
    VisitDraftRegistry registry;
    QSignalSpy spy(&registry, &VisitDraftRegistry::changed);
    {
        // The signal is held back while frame lives and goes out when the block closes, hence 0
        // inside and 1 after it.
        FrameScope frame;
        registry.setDirty(VisitDraftSlot::prescription, true);
        EXPECT_EQ(spy.count(), 0);
    }
    EXPECT_EQ(spy.count(), 1);

    {
        FrameScope frame;
        registry.setDirty(VisitDraftSlot::prescription, false);
        // Disposing inside the frame drops the notification still waiting, so the count stays at 1
        // when the frame ends.
        registry.dispose();
    }
    EXPECT_EQ(spy.count(), 1);
    registry.setDirty(VisitDraftSlot::lab, true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab)) << "the set still follows setDirty";
}

TEST(VisitDraftRegistryTest, SlotsListInDisplayOrder)
{
    VisitDraftRegistry registry;
    // The slots are set in a different order from the expected list, so a result in order of
    // insertion would fail.
    registry.setDirty(VisitDraftSlot::referral, true);
    registry.setDirty(VisitDraftSlot::clinical, true);
    registry.setDirty(VisitDraftSlot::prescription, true);
    EXPECT_EQ(registry.dirtySlots(), (std::vector{VisitDraftSlot::clinical, VisitDraftSlot::prescription,
                                                 VisitDraftSlot::referral}));
}

TEST(VisitDraftReporterTest, EditorsReportThroughTheNearestScopeAndClearOnTheWayOut)
{
    // Declared first and so destroyed last, which keeps the registry alive while the widgets below
    // are torn down.
    VisitDraftRegistry registry;
    QWidget page;
    new VisitDraftScope(&registry, &page);
    auto* tabs = new QWidget(&page);
    int rebuilds = 0;
    EXPECT_EQ(VisitDraftScope::watch(tabs, [&] { ++rebuilds; }), &registry);

    auto* note = new QWidget(tabs);
    auto* lab = new QWidget(tabs);
    auto* noteReporter = new VisitDraftReporter(note, VisitDraftSlot::note);
    auto* labReporter = new VisitDraftReporter(lab, VisitDraftSlot::lab);
    noteReporter->reportDraft(true);
    labReporter->reportDraft(true);
    labReporter->reportDraft(false);
    EXPECT_TRUE(registry.hasDrafts());
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::note));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab));
    // One call for each change: note set, lab set, lab cleared.
    EXPECT_EQ(rebuilds, 3);

    delete note; // removed while dirty
    EXPECT_FALSE(registry.hasDrafts());

    QWidget outside;
    auto* stray = new QWidget(&outside);
    auto* strayReporter = new VisitDraftReporter(stray, VisitDraftSlot::clinical);
    // No scope stands above this editor, so its report reaches no registry and read returns null.
    strayReporter->reportDraft(true);
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::clinical));
    EXPECT_EQ(VisitDraftScope::read(stray), nullptr);

    // Moving an editor under the scope finds the registry.
    stray->setParent(tabs);
    strayReporter->reportDraft(true);
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::clinical));
    // Back under outside, which is destroyed before page and the registry and deletes stray with
    // it.
    stray->setParent(&outside);
}

} // namespace
} // namespace orv
