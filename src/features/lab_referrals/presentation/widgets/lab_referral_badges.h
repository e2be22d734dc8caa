#pragma once
#include "features/lab_referrals/domain/entities/lab_referral.h"

#include "core/theme/qv2_palette.h"

#include <QWidget>

namespace orv {

class AppLocalizations;

// The words and colours of a lab referral's status and urgency. The doctor
// referrals keep their own copy on purpose: the two are not shared.
QString labStatusLabel(const AppLocalizations& l10n, LabReferralStatus status);
QString labStatusHint(const AppLocalizations& l10n, LabReferralStatus status);
Qv2Pill labStatusToneColors(LabReferralStatus status, bool isDark);
QString labUrgencyLabel(const AppLocalizations& l10n, LabReferralUrgency urgency);
Qv2Pill labUrgencyToneColors(LabReferralUrgency urgency, bool isDark);

// The status label in small bold type on the tone's background.
class LabStatusBadge final : public QWidget {
    Q_OBJECT
public:
    explicit LabStatusBadge(LabReferralStatus status, QWidget* parent = nullptr);
    QString label() const;
    Qv2Pill colors() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    LabReferralStatus status_;
};

// The urgency's icon and label; urgent reads in capitals and heavier type.
class LabUrgencyTag final : public QWidget {
    Q_OBJECT
public:
    explicit LabUrgencyTag(LabReferralUrgency urgency, QWidget* parent = nullptr);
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
    LabReferralUrgency urgency_;
};

} // namespace orv
