#pragma once
#include "features/patients/domain/entities/referral.h"

#include "core/theme/qv2_palette.h"

#include <QWidget>

namespace orv {

class AppLocalizations;

// The words and colours of a doctor referral's state and urgency. The lab
// referrals keep their own copy with other texts: the two are not shared.
QString referralStatusLabel(const AppLocalizations& l10n, ReferralState state);
QString referralStatusHint(const AppLocalizations& l10n, ReferralState state);
Qv2Pill referralStatusToneColors(ReferralState state, bool isDark);
QString referralUrgencyLabel(const AppLocalizations& l10n, ReferralUrgency urgency);
Qv2Pill referralUrgencyToneColors(ReferralUrgency urgency, bool isDark);

// The state's label in small bold type on the tone's background.
class ReferralStatusBadge final : public QWidget {
    Q_OBJECT
public:
    explicit ReferralStatusBadge(ReferralState state, QWidget* parent = nullptr);
    QString label() const;
    Qv2Pill colors() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    ReferralState state_;
};

// The urgency's icon and label; urgent reads in capitals and heavier type.
class ReferralUrgencyTag final : public QWidget {
    Q_OBJECT
public:
    explicit ReferralUrgencyTag(ReferralUrgency urgency, QWidget* parent = nullptr);
    QString label() const;
    Qv2Pill colors() const;
    int textWeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QString icon() const;
    double letterSpacing() const;
    ReferralUrgency urgency_;
};

} // namespace orv
