#pragma once
#include "features/referral_kit/presentation/entry/referral_kit_dialog_parts.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace orv {

// The doctor's dialogs draw their fields and cards with the referral kit.
using ReferralDialogField = ReferralFormField;
using ReferralDialogCard = ReferralDialogSurface;

// A mint tile with an icon, as the dialogs' headers show it.
class ReferralIconTile : public QWidget {
    Q_OBJECT
public:
    ReferralIconTile(QString icon, int side, int iconSide, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int iconSide_;
    double radius_;
};

} // namespace orv
