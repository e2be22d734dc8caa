#pragma once
#include "features/clinical_settings/domain/repositories/clinical_settings_repository.h"
#include "features/clinical_settings/presentation/state/clinical_settings_event.h"
#include "features/clinical_settings/presentation/state/clinical_settings_state.h"

#include "core/bloc/bloc.h"

#include <functional>
#include <memory>

namespace orv {

// Has the clinical engine reload the selected clinic; never fails.
using ClinicRefresh = std::function<QCoro::Task<>()>;

// The clinical data settings page's state: loads the document, then turns
// each tap into one complete write, one at a time (a tap meanwhile is
// dropped). A change or reset of the collected set waits for the clinic's
// quiet refresh before the busy key goes; role changes never refresh.
class ClinicalSettingsBloc : public Bloc<ClinicalSettingsEvent, ClinicalSettingsState> {
    Q_OBJECT
public:
    ClinicalSettingsBloc(std::shared_ptr<ClinicalSettingsRepository> repository, ClinicRefresh refreshClinic,
                         QObject* parent = nullptr);

    static QString propertyKeyOf(const QString& propertyKey);
    static QString stageCellKeyOf(const QString& stage, ClinicRole role);
    static QString collectionCellKeyOf(const QString& collection, ClinicRole role);
    static inline const QString kResetKey = QStringLiteral("reset");

private:
    using Write = std::function<QCoro::Task<Result<ClinicalSettings>>(ClinicalSettingsRepository&)>;
    struct PreparedWrite {
        QString busyKey;
        Write run;
        // The clinic is refreshed after a change of the collected set.
        bool refreshes = false;
    };
    // The write for the document shown, or none (then nothing happens).
    using Prepare = std::function<std::optional<PreparedWrite>(const ClinicalSettings&)>;

    QCoro::Task<> onLoad(Emitter emit);
    QCoro::Task<> runWrite(Emitter emit, Prepare prepare);
    void onDismiss(Emitter emit);
    // The loaded state when a write may start: nothing in flight.
    const ClinicalSettingsLoaded* idle() const;

    std::shared_ptr<ClinicalSettingsRepository> repository_;
    ClinicRefresh refreshClinic_;
};

} // namespace orv
