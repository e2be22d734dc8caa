#pragma once
#include "core/async/subscription.h"
#include "core/clinical/age/clinical_age.h"

#include <QObject>

#include <optional>

namespace orv {

// A patient's age from the recorded date of birth, kept live while this
// object lives. None without an engine or an active clinic (read once, at
// creation), before the first stages and whenever no usable date is there.
class ClinicalDerivedAge : public QObject {
    Q_OBJECT
public:
    explicit ClinicalDerivedAge(qint64 patientId, QObject* parent = nullptr);

    const std::optional<ClinicalAge>& age() const { return age_; }

Q_SIGNALS:
    void ageChanged();

private:
    void set(std::optional<ClinicalAge> age);

    std::optional<ClinicalAge> age_;
    Subscription stages_;
};

} // namespace orv
