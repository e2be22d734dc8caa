#pragma once
#include "features/patients/domain/entities/patient.h"
#include "features/referrals/presentation/shared/referral_share_selection.h"

#include "core/print/sheet_printing.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;

namespace orv {

class Qv2RowButton;
class ReferralBloc;
class ReferralSharePanel;

// A plain body for the referral tab until its composer lands: "Add doctor",
// "Draft with AI" inside a visit, printing the newest referral and the share
// panel over the patient's visits.
class ReferralTabBody final : public QWidget {
    Q_OBJECT
public:
    ReferralTabBody(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                    std::optional<int> age, std::optional<QString> gender, SheetPrinting printing,
                    QWidget* parent = nullptr);

    ReferralSharePanel* sharePanel() const { return panel_; }
    Qv2RowButton* addDoctorButton() const { return addDoctor_; }
    Qv2RowButton* draftButton() const { return draft_; }
    Qv2RowButton* printButton() const { return print_; }
    QString letter() const { return letter_; }
    const ReferralShareSelection& share() const { return share_; }
    // The visits offered, as the workspace hands them on (the current
    // visit's files as they come).
    void setVisits(QList<Visit> visits);
    // Read-only: only printing stays.
    void setReadOnly(bool readOnly);

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void updatePanel();

    QPointer<ReferralBloc> bloc_;
    qint64 patientId_;
    std::optional<qint64> currentVisitId_;
    QList<Visit> visits_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    SheetPrinting printing_;
    QString letter_;
    bool readOnly_ = false;
    ReferralShareSelection share_;
    QLabel* letterLabel_;
    Qv2RowButton* addDoctor_;
    Qv2RowButton* draft_;
    Qv2RowButton* print_;
    ReferralSharePanel* panel_;
};

} // namespace orv
