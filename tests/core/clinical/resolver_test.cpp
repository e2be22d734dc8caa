/*
 * Feeds resolveStages() with small hand-built blueprints, snapshots and outbox entries and checks
 * the stage views it returns. For a component with local entries the newest one decides value,
 * state and mode; otherwise the cached value of the visit or patient does. Time and permissions
 * are passed in as arguments, so the tests need no database, clock or event loop. The helpers at
 * the top build the inputs, with entry times counted from one fixed instant.
 */
#include "core/clinical/resolve/resolver.h"

#include <gtest/gtest.h>

namespace orv::clinical {
namespace {

const QDateTime kNow(QDate(2026, 1, 10), QTime(9, 0), Qt::UTC);

BlueprintComponent slot(const char* id, int version = 1, std::optional<QString> group = std::nullopt)
{
    return BlueprintComponent{QString::fromUtf8(id), version, QString(), QStringLiteral("c"), std::move(group)};
}

BlueprintStage stage(const char* key, QList<BlueprintComponent> components)
{
    return BlueprintStage{QString::fromUtf8(key), QStringLiteral("en"), QStringLiteral("ar"), std::move(components)};
}

// minute counts from kNow and sets which entry is newest. The property key is left unset, since
// matching goes by component, and a rejected entry also gets a rejection so that its code can show
// in the view.
OutboxEntry local(const char* component, OutboxStatus status, int minute, Json value)
{
    OutboxEntry e;
    e.componentId = QString::fromUtf8(component);
    e.status = status;
    e.value = std::move(value);
    e.qualityTier = QStringLiteral("measured");
    e.recordedAt = kNow.addSecs(minute * 60);
    if (status == OutboxStatus::rejected)
        e.rejection = OutboxRejection{QStringLiteral("RANGE"), QStringLiteral("too high"), 422};
    return e;
}

ClinicalPermissions writer(std::initializer_list<const char*> stages)
{
    ClinicalPermissions p;
    for (const char* s : stages)
        p.stageWrite.insert(QString::fromUtf8(s));
    return p;
}

const VisitSnapshot kOpenVisit{5, kNow.addSecs(-3600), {}};

TEST(ResolverTest, UnknownComponentsKeepAStageUnsatisfiedAndGetNoView)
{
    // weight_v2 is not a known component: it is counted as unsupported, gets no view and keeps the
    // stage unsatisfied although the one view there is satisfied. The second stage has nothing to
    // fill in, so it counts as satisfied.
    const auto views = resolveStages({stage("examination", {slot("weight_v1"), slot("weight_v2")}), stage("empty", {})},
                                     kOpenVisit, kNow, {local("weight_v1", OutboxStatus::pending, 0, Json{{"kg", 70.0}})},
                                     PatientSnapshot{1, {}}, writer({"examination"}));
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0].unsupportedCount, 1);
    ASSERT_EQ(views[0].components.size(), 1);
    EXPECT_TRUE(views[0].components[0].satisfied);
    EXPECT_FALSE(views[0].satisfied);
    EXPECT_TRUE(views[1].satisfied);
    EXPECT_TRUE(views[1].components.isEmpty());
}

TEST(ResolverTest, TheNewestLocalValueDecidesOverTheCache)
{
    // The cache holds 80 kg, so a row expecting another weight shows that a local entry won.
    const VisitSnapshot visit{5, kNow, {PropertyValue{QStringLiteral("weight"), Json{{"kg", 80.0}}, QStringLiteral("measured"),
                                                      kNow, true}}};
    struct Case {
        QList<OutboxEntry> entries;
        SyncState state;
        bool satisfied;
        ComponentMode mode;
        Json value;
    };
    // In the third row the entries are listed as minutes 1, 3, 2 and the result is 73 kg, so time
    // and not list position decides. A pending entry satisfies the component, while a rejected one
    // reopens it for input with the refused value shown.
    const Case cases[] = {
        {{}, SyncState::synced, true, ComponentMode::reference, Json{{"kg", 80.0}}},
        {{local("weight_v1", OutboxStatus::pending, 1, Json{{"kg", 70.0}})}, SyncState::pending, true,
         ComponentMode::reference, Json{{"kg", 70.0}}},
        {{local("weight_v1", OutboxStatus::rejected, 1, Json{{"kg", 71.0}}),
          local("weight_v1", OutboxStatus::rejected, 3, Json{{"kg", 73.0}}),
          local("weight_v1", OutboxStatus::rejected, 2, Json{{"kg", 72.0}})},
         SyncState::rejected, false, ComponentMode::input, Json{{"kg", 73.0}}},
        {{local("weight_v1", OutboxStatus::rejected, 1, Json{{"kg", 71.0}}),
          local("weight_v1", OutboxStatus::pending, 2, Json{{"kg", 72.0}})},
         SyncState::pending, true, ComponentMode::reference, Json{{"kg", 72.0}}},
        // Same time: the earlier queued wins.
        {{local("weight_v1", OutboxStatus::pending, 1, Json{{"kg", 60.0}}),
          local("weight_v1", OutboxStatus::rejected, 1, Json{{"kg", 61.0}})},
         SyncState::pending, true, ComponentMode::reference, Json{{"kg", 60.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // writer({}) grants no stage, so writable stays false even in the row whose mode is input;
        // mode does not follow from permission.
        const auto v = resolveStages({stage("examination", {slot("weight_v1")})}, visit, kNow, c.entries,
                                     PatientSnapshot{1, {}}, writer({}))[0]
                           .components[0];
        EXPECT_EQ(v.syncState, c.state);
        EXPECT_EQ(v.satisfied, c.satisfied);
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.value, c.value);
        EXPECT_FALSE(v.writable);
        EXPECT_EQ(v.rejectionCode.has_value(), c.state == SyncState::rejected);
    }
}

TEST(ResolverTest, CacheStatesShowHiddenValuesAndMissingVisits)
{
    // The property is known to exist but its value is withheld: it satisfies the component, yet
    // the view is unreadable and has no value.
    const PatientSnapshot patient{
        1, {PropertyValue{QStringLiteral("allergies"), std::nullopt, std::nullopt, std::nullopt, false}}};
    const auto views = resolveStages(
        {stage("past_medical_history", {slot("allergies_v1")}), stage("examination", {slot("heart_rate_v1")})},
        std::nullopt, kNow, {}, patient, writer({"past_medical_history"}));
    const auto& allergies = views[0].components[0];
    EXPECT_TRUE(allergies.satisfied);
    EXPECT_FALSE(allergies.readable);
    EXPECT_EQ(allergies.mode, ComponentMode::reference);
    EXPECT_FALSE(allergies.value);
    EXPECT_TRUE(views[0].writable && allergies.writable);
    const auto& pulse = views[1].components[0];
    EXPECT_FALSE(pulse.satisfied);
    EXPECT_EQ(pulse.mode, ComponentMode::input);
    // With || inside EXPECT_FALSE, neither the stage nor the component may be writable.
    EXPECT_FALSE(views[1].writable || pulse.writable);
    EXPECT_FALSE(views[1].satisfied);
}

TEST(ResolverTest, LocalEntriesMatchByComponentNotByProperty)
{
    // The entry is for the estimated form, so the documented slot beside it stays unsatisfied.
    const auto views = resolveStages({stage("check_in", {slot("dob_documented_v1"), slot("dob_estimated_v1")})},
                                     std::nullopt, kNow,
                                     {local("dob_estimated_v1", OutboxStatus::pending, 0, Json{{"date", "1990-01-01"}})},
                                     PatientSnapshot{1, {}}, {});
    EXPECT_FALSE(views[0].components[0].satisfied);
    EXPECT_TRUE(views[0].components[1].satisfied);
}

TEST(ResolverTest, RenderGroupsFollowFirstMembersAndDefinitionGroups)
{
    // systolic_bp_v1 moves ahead of heart_rate_v1 to join weight_v1, since a group stands where
    // its first member stands. A component without a partner forms a list of one.
    const auto views = resolveStages(
        {stage("examination", {slot("weight_v1", 1, QStringLiteral("g")), slot("heart_rate_v1"),
                               slot("systolic_bp_v1", 1, QStringLiteral("g")), slot("height_v1"),
                               slot("diastolic_bp_v1")})},
        kOpenVisit, kNow, {}, PatientSnapshot{1, {}}, {});
    QList<QStringList> ids;
    for (const auto& group : views[0].renderGroups()) {
        ids.append(QStringList());
        for (const auto& c : group)
            ids.back().append(c.componentId);
    }
    const QList<QStringList> expected{{QStringLiteral("weight_v1"), QStringLiteral("systolic_bp_v1")},
                                      {QStringLiteral("heart_rate_v1")},
                                      {QStringLiteral("height_v1")},
                                      {QStringLiteral("diastolic_bp_v1")}};
    EXPECT_EQ(ids, expected);
    // The slot names no group, so this one comes from the component's definition. Index 3 is the
    // blueprint position, as grouping leaves the components list in order.
    EXPECT_EQ(views[0].components[3].groupId, QStringLiteral("anthropometry"));
    EXPECT_EQ((AcceptedWrite{1, 2, QStringLiteral("weight")}).toString(),
              QStringLiteral("AcceptedWrite(clinic: 1, patient: 2, property: weight)"));
}

} // namespace
} // namespace orv::clinical
