/*
 * Opens the clinical record sheet over a widget, either on request or as a prompt after a
 * check-in. Both ways read the active clinic once at the start and stay with it, even if another
 * clinic becomes active while they wait. The prompt filters the patient's stages first and hands
 * them to the general opener, which then skips its own first read but still gives the sheet a live
 * stream.
 */
#include "features/clinical/presentation/entry/clinical_openers.h"

#include "core/clinical/access/clinical_access.h"
#include "core/clinical/access/first_value.h"
#include "features/clinical/presentation/widgets/clinical_record_sheet.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace orv {

namespace {

const QString& checkInKey()
{
    static const QString key = QStringLiteral("check_in");
    return key;
}

} // namespace

QCoro::Task<bool> clinicalAppOutdated(std::shared_ptr<clinical::ClinicalData> data)
{
    try {
        auto stream = data->watchAppOutdated();
        const bool outdated = co_await firstValue(std::move(stream));
        co_return outdated;
    } catch (...) {
        co_return false;
    }
}

ClinicalRecordAction clinicalRecordFor(std::shared_ptr<clinical::ClinicalData> data, qint64 clinicId, qint64 patientId)
{
    // The clinic and patient are captured by value, so a record goes to the clinic the screen was
    // opened for, whichever is active by then.
    return [data = std::move(data), clinicId, patientId](QString componentId, int version, Json value) {
        return data->record(clinicId, patientId, std::move(componentId), version, std::move(value));
    };
}

QCoro::Task<> showClinicalRecordSheet(QWidget* context, qint64 patientId,
                                      std::optional<QList<clinical::StageView>> stages,
                                      std::optional<QSet<QString>> stageKeys)
{
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    if (!clinic)
        co_return;
    // The context may be destroyed during any of the waits below, so it is reached only through
    // this guard afterwards.
    QPointer<QWidget> guard(context);
    const auto data = engine->data;
    const qint64 clinicId = *clinic;
    QList<clinical::StageView> given;
    if (stages) {
        given = std::move(*stages);
    } else {
        auto first = data->watchStages(clinicId, patientId);
        given = co_await firstValue(std::move(first));
    }
    // A second stream, because the first was used up for its first value; stages handed in by the
    // caller get live updates this way too.
    auto live = data->watchStages(clinicId, patientId);
    const bool outdated = co_await clinicalAppOutdated(data);
    if (!guard || !guard->isVisible() || given.isEmpty())
        co_return;
    ClinicalRecordSheet::Options options;
    options.stages = std::move(given);
    options.stagesStream = std::move(live);
    options.sending = data->watchSending();
    options.appOutdated = outdated;
    options.onlyStages = std::move(stageKeys);
    options.clock = &clinicalClock();
    options.record = clinicalRecordFor(data, clinicId, patientId);
    auto sheet = ClinicalRecordSheet::show(guard.data(), std::move(options));
    co_await std::move(sheet);
}

QCoro::Task<> showClinicalRecordSheetIfNeeded(QWidget* context, qint64 patientId)
{
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    if (!clinic)
        co_return;
    QPointer<QWidget> guard(context);
    QList<clinical::StageView> stages;
    try {
        auto first = engine->data->watchStages(*clinic, patientId);
        stages = co_await firstValue(std::move(first));
    } catch (...) {
        co_return;
    }
    const QSet<QString> keys{checkInKey()};
    auto checkIn = ClinicalRecordSheet::writableOnly(stages, keys);
    // False for an empty list as well, so a patient with no writable check-in stage gets no
    // prompt. With one stage satisfied and one open, the sheet opens and is given both.
    const bool open = std::any_of(checkIn.cbegin(), checkIn.cend(), [](const auto& s) { return !s.satisfied; });
    if (!open || !guard || !guard->isVisible())
        co_return;
    try {
        auto sheet = showClinicalRecordSheet(guard.data(), patientId, std::move(checkIn), keys);
        co_await std::move(sheet);
    } catch (...) {
        // The prompt is a courtesy: a failure leaves the check-in as it is.
    }
}

} // namespace orv
