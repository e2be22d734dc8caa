/*
 * Lays the newest queued reading of each component over its cached state and gathers the results
 * into one view per blueprint stage. For each slot resolveStages looks up the definition, asks it
 * for the cached state and lets view choose between that and the local entry. Nothing is kept
 * between calls, so callers run it again whenever an input changes.
 */
#include "core/clinical/resolve/resolver.h"

#include "clinical_data/components/component_registry.h"

#include <QHash>

namespace orv::clinical {

namespace {

// Latest recordedAt; on a tie the earlier in the list (oldest queued) wins.
const OutboxEntry* newestLocal(const QList<OutboxEntry>& entries, const QString& componentId)
{
    const OutboxEntry* newest = nullptr;
    for (const auto& e : entries) {
        // Pending and rejected entries compete alike: one rejected at 10:00 loses to one pending
        // from 10:05. Only the component id is compared, so entries of other versions count too.
        if (e.componentId == componentId && (!newest || e.recordedAt > newest->recordedAt))
            newest = &e;
    }
    return newest;
}

ComponentView view(const BlueprintComponent& slot, const ComponentDefinition& def, bool writable,
                   const OutboxEntry* local, const ComponentState& state)
{
    ComponentView v;
    v.componentId = def.componentId();
    v.version = def.version();
    v.propertyKey = def.propertyKey();
    v.labelAr = def.labelAr();
    v.labelEn = def.labelEn();
    // The blueprint's group takes precedence; the definition's applies only where the slot names
    // none.
    v.groupId = slot.groupId ? slot.groupId : def.groupId();
    v.writable = writable;
    v.supported = true;
    if (!local) {
        v.satisfied = state.satisfied;
        v.readable = state.readable;
        v.mode = state.mode;
        v.syncState = SyncState::synced;
        v.value = state.value;
        v.qualityTier = state.qualityTier;
        return v;
    }
    // A value entered here is shown even where the cached state marks the component unreadable.
    v.readable = true;
    v.value = local->value;
    v.qualityTier = local->qualityTier;
    if (local->status == OutboxStatus::pending) {
        // A waiting reading already satisfies its component, so a stage can complete before the
        // upload.
        v.satisfied = true;
        v.mode = ComponentMode::reference;
        v.syncState = SyncState::pending;
    } else {
        // A refusal leaves the component open for input again, even if the cached state was
        // satisfied.
        v.satisfied = false;
        v.mode = ComponentMode::input;
        v.syncState = SyncState::rejected;
        if (local->rejection) {
            v.rejectionDetail = local->rejection->detail;
            v.rejectionCode = local->rejection->code;
        }
    }
    return v;
}

} // namespace

QList<StageView> resolveStages(const QList<BlueprintStage>& stages, const std::optional<VisitSnapshot>& visit,
                               const QDateTime& now, const QList<OutboxEntry>& entries,
                               const PatientSnapshot& patient, const ClinicalPermissions& permissions)
{
    const std::optional<PatientSnapshot> cached = patient;
    QList<StageView> out;
    out.reserve(stages.size());
    for (const auto& stage : stages) {
        StageView s{stage.stage, stage.labelAr, stage.labelEn, true, permissions.canWrite(stage.stage), 0, {}};
        for (const auto& slot : stage.components) {
            const auto* def = componentFor(slot.componentId, slot.version);
            if (!def) {
                // With three slots and one unknown, the stage gets two views and a count of 1, and
                // stays unsatisfied even if both views are satisfied.
                ++s.unsupportedCount;
                continue;
            }
            const auto state = def->checkState(visit, now, cached);
            s.components.push_back(view(slot, *def, s.writable, newestLocal(entries, def->componentId()), state));
        }
        // A stage without any components is satisfied, since all_of holds for an empty list.
        s.satisfied = s.unsupportedCount == 0 &&
                      std::all_of(s.components.cbegin(), s.components.cend(), [](const auto& c) { return c.satisfied; });
        out.push_back(std::move(s));
    }
    return out;
}

QList<QList<ComponentView>> StageView::renderGroups() const
{
    QList<QList<ComponentView>> groups;
    QHash<QString, qsizetype> indexOf;
    for (const auto& c : components) {
        if (!c.groupId) {
            groups.push_back({c});
            continue;
        }
        const auto it = indexOf.constFind(*c.groupId);
        if (it == indexOf.constEnd()) {
            // The size before the append is the new group's index. An index stays valid when the
            // list reallocates, where a pointer would not. Group ids a, none, b, a give {1, 4},
            // {2}, {3}.
            indexOf.insert(*c.groupId, groups.size());
            groups.push_back({c});
        } else {
            groups[*it].push_back(c);
        }
    }
    return groups;
}

QString AcceptedWrite::toString() const
{
    return QStringLiteral("AcceptedWrite(clinic: ") + QString::number(clinic) + QStringLiteral(", patient: ") +
           QString::number(patient) + QStringLiteral(", property: ") + property + u')';
}

} // namespace orv::clinical
