/*
 * Turns page events into repository calls and emitted states. A load shows the loading state, then
 * the document, the refusal or the error. The four write events all go through runWrite, which
 * hands the current document to the handler's function, runs the write it describes and emits the
 * outcome. The busy key in the loaded state works as the lock: idle() refuses a write while it is
 * set, and the emit that reports the outcome clears it.
 */
#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"

namespace orv {

namespace {

const QString kDoctorRequired = QStringLiteral("DOCTOR_REQUIRED");

// Adds (at the end, once) or removes the value; the order is kept.
template <typename T>
QList<T> toggled(const QList<T>& list, const T& value, bool on)
{
    // Copying value by value also drops repeats and keeps the first: [a, b, a] with c switched on
    // gives [a, b, c], with a switched off [b].
    QList<T> out;
    for (const T& v : list) {
        if (!out.contains(v))
            out.push_back(v);
    }
    if (on && !out.contains(value))
        out.push_back(value);
    if (!on)
        out.removeAll(value);
    return out;
}

// The result points into the given list, so it is valid only while that list lives unchanged; null
// when no row has the key.
const PermissionRow* findRow(const QList<PermissionRow>& rows, const QString& key)
{
    for (const PermissionRow& r : rows) {
        if (r.key == key)
            return &r;
    }
    return nullptr;
}

} // namespace

ClinicalSettingsBloc::ClinicalSettingsBloc(std::shared_ptr<ClinicalSettingsRepository> repository,
                                           ClinicRefresh refreshClinic, QObject* parent)
    : Bloc(ClinicalSettingsState{ClinicalSettingsInitial{}}, parent), repository_(std::move(repository)),
      refreshClinic_(std::move(refreshClinic))
{
    // Each handler only describes its write; runWrite checks that one may
    // start and runs it. The handlers are plain functions returning the
    // write's task, so no temporary lives across a wait.
    on<ClinicalSettingsLoadRequested>([this](const ClinicalSettingsLoadRequested&, Emitter em) { return onLoad(em); });
    on<ClinicalSettingsPropertyToggled>([this](const ClinicalSettingsPropertyToggled& e, Emitter em) {
        return runWrite(em, [e](const ClinicalSettings& s) -> std::optional<PreparedWrite> {
            // Always sent, also when the set did not change.
            QStringList keys = toggled(s.collectedKeys(), e.propertyKey, e.on);
            // The write carries the whole set, not the change: with a and b collected, switching c
            // on sends [a, b, c].
            return PreparedWrite{propertyKeyOf(e.propertyKey),
                                 [keys](ClinicalSettingsRepository& r) { return r.setCollectedProperties(keys); }, true};
        });
    });
    on<ClinicalSettingsResetRequested>([this](const ClinicalSettingsResetRequested&, Emitter em) {
        return runWrite(em, [](const ClinicalSettings&) -> std::optional<PreparedWrite> {
            // Reads nothing from the document, so a write is prepared whatever is collected.
            return PreparedWrite{kResetKey, [](ClinicalSettingsRepository& r) { return r.resetCollectedProperties(); },
                                 true};
        });
    });
    on<ClinicalSettingsStageRoleToggled>([this](const ClinicalSettingsStageRoleToggled& e, Emitter em) {
        return runWrite(em, [e](const ClinicalSettings& s) -> std::optional<PreparedWrite> {
            const PermissionRow* row = findRow(s.stageRows, e.stage);
            // Without a row for the stage, runWrite returns before its first emit and the state
            // stays as it was.
            if (!row)
                return std::nullopt;
            QList<ClinicRole> roles = toggled(row->grantedRoles(), e.role, e.granted);
            return PreparedWrite{stageCellKeyOf(e.stage, e.role),
                                 [stage = e.stage, roles](ClinicalSettingsRepository& r) {
                                     return r.setStageWriteRoles(stage, roles);
                                 },
                                 false};
        });
    });
    on<ClinicalSettingsCollectionRoleToggled>([this](const ClinicalSettingsCollectionRoleToggled& e, Emitter em) {
        return runWrite(em, [e](const ClinicalSettings& s) -> std::optional<PreparedWrite> {
            const PermissionRow* row = findRow(s.collectionRows, e.collection);
            if (!row)
                return std::nullopt;
            // Starts from the roles granted in the document shown, so the other roles of this row
            // are sent along unchanged.
            QList<ClinicRole> roles = toggled(row->grantedRoles(), e.role, e.granted);
            return PreparedWrite{collectionCellKeyOf(e.collection, e.role),
                                 [collection = e.collection, roles](ClinicalSettingsRepository& r) {
                                     return r.setCollectionReadRoles(collection, roles);
                                 },
                                 false};
        });
    });
    onSync<ClinicalSettingsMutationErrorDismissed>(
        [this](const ClinicalSettingsMutationErrorDismissed&, Emitter em) { onDismiss(em); });
}

QString ClinicalSettingsBloc::propertyKeyOf(const QString& propertyKey) { return QStringLiteral("prop:") + propertyKey; }

// The prefix keeps a stage and a collection of the same name apart: stage s and a role with wire
// text r give "stage:s:r", the collection "coll:s:r".
QString ClinicalSettingsBloc::stageCellKeyOf(const QString& stage, ClinicRole role)
{
    return QStringLiteral("stage:") + stage + QLatin1Char(':') + clinicRoleWireText(role);
}

QString ClinicalSettingsBloc::collectionCellKeyOf(const QString& collection, ClinicRole role)
{
    return QStringLiteral("coll:") + collection + QLatin1Char(':') + clinicRoleWireText(role);
}

const ClinicalSettingsLoaded* ClinicalSettingsBloc::idle() const
{
    // The pointer leads into the bloc's current state, so it must not be used after the next emit.
    const auto* loaded = std::get_if<ClinicalSettingsLoaded>(&state());
    return loaded && !loaded->busyKey ? loaded : nullptr;
}

QCoro::Task<> ClinicalSettingsBloc::onLoad(Emitter emit)
{
    // Runs from any state. The document leaves the state here, so idle() refuses writes until a
    // loaded state is back.
    emit(ClinicalSettingsState{ClinicalSettingsLoading{}});
    // A copy in the coroutine's frame keeps the repository alive through the wait, even if the
    // bloc goes first.
    auto repository = repository_;
    auto result = co_await repository->getSettings();
    // The emitter may have finished during the wait; nothing is emitted through it then.
    if (emit.isDone())
        co_return;
    if (!result) {
        // Only this code leads to the forbidden state; other failures are passed on whole.
        if (result.error().code == kDoctorRequired)
            emit(ClinicalSettingsState{ClinicalSettingsForbidden{}});
        else
            emit(ClinicalSettingsState{ClinicalSettingsError{result.error()}});
        co_return;
    }
    emit(ClinicalSettingsState{ClinicalSettingsLoaded{std::make_shared<const ClinicalSettings>(std::move(*result))}});
}

QCoro::Task<> ClinicalSettingsBloc::runWrite(Emitter emit, Prepare prepare)
{
    const ClinicalSettingsLoaded* current = idle();
    if (!current)
        co_return;
    // Shares ownership of the document, because the emit below replaces the state that current
    // points into.
    const std::shared_ptr<const ClinicalSettings> before = current->settings;
    const std::optional<PreparedWrite> write = prepare(*before);
    if (!write)
        co_return;
    // Before the first wait, so a second tap meanwhile finds it busy.
    emit(ClinicalSettingsState{ClinicalSettingsLoaded{before, write->busyKey, std::nullopt}});
    auto repository = repository_;
    auto refreshClinic = refreshClinic_;
    // The prepared write stays in this frame, so the lists its function captured outlive the call
    // that is awaited.
    auto result = co_await write->run(*repository);
    if (emit.isDone())
        co_return;
    if (!result) {
        // The document from before the write stays, now with the failure and without a busy key;
        // the clinic is not refreshed.
        emit(ClinicalSettingsState{ClinicalSettingsLoaded{before, std::nullopt, result.error()}});
        co_return;
    }
    // An empty refresh function is allowed and skips this wait.
    if (write->refreshes && refreshClinic) {
        // The busy key stays until the engine works with the new set.
        co_await refreshClinic();
        if (emit.isDone())
            co_return;
    }
    // Shows the document the repository returned, not a locally edited one; an earlier write
    // failure is cleared with it.
    emit(ClinicalSettingsState{ClinicalSettingsLoaded{std::make_shared<const ClinicalSettings>(std::move(*result))}});
}

void ClinicalSettingsBloc::onDismiss(Emitter emit)
{
    const auto* current = std::get_if<ClinicalSettingsLoaded>(&state());
    if (!current)
        return;
    // Keeps the busy key, so dismissing a message does not release a write that still runs.
    emit(ClinicalSettingsState{current->withMutationError(std::nullopt)});
}

} // namespace orv
