#pragma once
#include "core/theme/qv2_palette.h"

#include <QWidget>

#include <functional>

namespace orv {

class AppLocalizations;

// The tones a referral's state or urgency is shown in; each feature maps its
// own states onto them.
enum class ReferralTone { info, success, warning, error, neutral };
Qv2Pill referralToneColors(ReferralTone tone, bool isDark);

// The three urgencies both kinds of referral know, and one the service sent
// that this client does not: shown neutrally, never as one of the three.
enum class ReferralUrgencyLevel { low, normal, urgent, unknown };
ReferralTone referralUrgencyTone(ReferralUrgencyLevel urgency);

// A badge's words in the language it is shown in.
using ReferralBadgeLabel = std::function<QString(const AppLocalizations&)>;

// The status label in small bold type on the tone's background.
class ReferralStatusPill : public QWidget {
    Q_OBJECT
public:
    ReferralStatusPill(ReferralBadgeLabel label, ReferralTone tone, QWidget* parent = nullptr);
    QString label() const;
    Qv2Pill colors() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    ReferralBadgeLabel label_;
    ReferralTone tone_;
};

// The urgency's icon and label; urgent reads in capitals and heavier type.
class ReferralUrgencyPill : public QWidget {
    Q_OBJECT
public:
    ReferralUrgencyPill(ReferralUrgencyLevel urgency, ReferralBadgeLabel label, QWidget* parent = nullptr);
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
    ReferralUrgencyLevel urgency_;
    ReferralBadgeLabel label_;
};

} // namespace orv
