#pragma once
#include "core/async/subscription.h"
#include "core/clinical/live/clinical_data.h"

#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace orv {

// What the queue's cards read of the active clinic: the patients that still
// need data in the watched stages and the clinic's stage labels (each empty
// until its first value).
struct ClinicalAttentionScope {
    QSet<qint64> patients;
    clinical::StageLabels labels;

    bool needs(qint64 patientId) const { return patients.contains(patientId); }
    // The "check_in" stage's label in the locale's language; the fallback
    // before any label arrived; none for a clinic without that stage.
    std::optional<QString> label(const QLocale& locale, const QString& fallback) const;

    friend bool operator==(const ClinicalAttentionScope&, const ClinicalAttentionScope&) = default;
};

// Owned by the queue page: follows the active clinic of the clinical session
// and keeps the scope of the watched stages for it. Without an engine or an
// active clinic there is no scope. changed() fires only when the patient set
// or the labels change by content, or the scope comes or goes.
class ClinicalAttentionProvider : public QObject {
    Q_OBJECT
public:
    explicit ClinicalAttentionProvider(QSet<QString> stageKeys = {QStringLiteral("check_in")},
                                       QObject* parent = nullptr);

    const std::optional<ClinicalAttentionScope>& scope() const { return scope_; }

    // Whether the patient still needs data: none without a provider, a scope
    // or a patient.
    static std::optional<bool> needs(const ClinicalAttentionProvider* provider, std::optional<qint64> patientId);
    // The check-in marker's text: none without a provider or a scope.
    static std::optional<QString> label(const ClinicalAttentionProvider* provider, const QLocale& locale,
                                        const QString& fallback);

Q_SIGNALS:
    void changed();

private:
    void follow(std::optional<qint64> clinic);
    void publish(std::optional<ClinicalAttentionScope> scope);

    QSet<QString> stageKeys_;
    std::optional<ClinicalAttentionScope> scope_;
    Subscription clinicSub_;
    Subscription attentionSub_;
    Subscription labelsSub_;
    std::optional<qint64> clinic_;
    bool following_ = false;
};

} // namespace orv
