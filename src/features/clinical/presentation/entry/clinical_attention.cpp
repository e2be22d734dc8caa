/*
 * Follows the active clinic and keeps one scope for it, the patients needing attention and the
 * stage labels. Each clinic change swaps both engine subscriptions, and each delivery goes through
 * publish, which signals only real changes. The static readers answer nullopt while there is no
 * scope, so callers can tell unknown from no.
 */
#include "features/clinical/presentation/entry/clinical_attention.h"

#include "core/clinical/access/clinical_access.h"

namespace orv {

std::optional<QString> ClinicalAttentionScope::label(const QLocale& locale, const QString& fallback) const
{
    // No labels yet gives the fallback; labels without a check_in entry give nullopt, so no
    // marker.
    if (labels.empty())
        return fallback;
    // The marker is the check-in stage's, whichever stages are watched.
    for (const auto& [key, stage] : labels) {
        if (key == QLatin1String("check_in"))
            return locale.language() == QLocale::Arabic ? stage.labelAr : stage.labelEn;
    }
    return std::nullopt;
}

ClinicalAttentionProvider::ClinicalAttentionProvider(QSet<QString> stageKeys, QObject* parent)
    : QObject(parent), stageKeys_(std::move(stageKeys))
{
    const auto engine = clinicalEngine();
    // Without an engine or active clinic here nothing is ever followed, and the scope stays empty.
    if (!engine || !engine->activeClinic)
        return;
    // The observable stays alive while it is followed.
    auto clinic = engine->activeClinic;
    clinicSub_ = clinic->valueStream().listen(
        [this, clinic](const std::optional<qint64>& id) { follow(id); });
}

void ClinicalAttentionProvider::follow(std::optional<qint64> clinic)
{
    // `following_` lets the first call through even when both ids are nullopt. Later, 5 after 5
    // stops here, while 7 after 5 resubscribes.
    if (following_ && clinic == clinic_)
        return;
    following_ = true;
    clinic_ = clinic;
    // Cancelled before anything is published, so the old clinic's deliveries can't land in the new
    // scope.
    attentionSub_.cancel();
    labelsSub_.cancel();
    const auto engine = clinic ? clinicalEngine() : std::nullopt;
    if (!engine) {
        publish(std::nullopt);
        return;
    }
    // The blank scope drops the previous clinic's patients and labels before the new streams
    // deliver.
    publish(ClinicalAttentionScope{});
    attentionSub_ = engine->data->watchAttention(*clinic, stageKeys_).listen([this](const QSet<qint64>& patients) {
        // Each stream replaces only its own half of the scope, so they may deliver in either
        // order.
        auto next = scope_.value_or(ClinicalAttentionScope{});
        next.patients = patients;
        publish(std::move(next));
    });
    labelsSub_ = engine->data->watchStageLabels(*clinic).listen([this](const clinical::StageLabels& labels) {
        auto next = scope_.value_or(ClinicalAttentionScope{});
        next.labels = labels;
        publish(std::move(next));
    });
}

void ClinicalAttentionProvider::publish(std::optional<ClinicalAttentionScope> scope)
{
    if (scope == scope_)
        return;
    scope_ = std::move(scope);
    Q_EMIT changed();
}

std::optional<bool> ClinicalAttentionProvider::needs(const ClinicalAttentionProvider* provider,
                                                     std::optional<qint64> patientId)
{
    if (!provider || !provider->scope_ || !patientId)
        return std::nullopt;
    return provider->scope_->needs(*patientId);
}

std::optional<QString> ClinicalAttentionProvider::label(const ClinicalAttentionProvider* provider,
                                                        const QLocale& locale, const QString& fallback)
{
    if (!provider || !provider->scope_)
        return std::nullopt;
    return provider->scope_->label(locale, fallback);
}

} // namespace orv
