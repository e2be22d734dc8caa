#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/prescribing/presentation/state/prescription_editing.h"

#include "core/async/subscription.h"
#include "core/clinical/age/clinical_age.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class ClinicPreferencesService;
class Clock;
class ClinicalDerivedAge;
class PrescriptionEnvironment;
class PrintButton;
class Qv2RowButton;
class RevokeButton;
class ShareButton;

// One drug as the on-screen sheet lists it.
struct PreviewDrug {
    QString name;
    QString dose;
    DrugFormValue form = DrugForm::tablet;
    DrugFrequencyValue frequency = DrugFrequency::onceDaily;
    QString duration;
    QString notes;
};

// The editor's named lines, in their order.
QList<PreviewDrug> previewDrugsOf(const DrugLines& lines);
QList<PreviewDrug> previewDrugsOf(const QList<PrescriptionDrug>& drugs);

// "DRAFT", "SIGNED" or "REVOKED" on the status's pill.
class StatusChip : public Qv2StatusPill {
    Q_OBJECT
public:
    explicit StatusChip(QWidget* parent = nullptr);
    void setStatus(PrescriptionStatus status);

protected:
    void changeEvent(QEvent* e) override;

private:
    PrescriptionStatus status_ = PrescriptionStatus::Draft;
};

// The clinic's name over a divider, asked again whenever the clinic changes.
class PreviewHeader : public QWidget {
    Q_OBJECT
public:
    PreviewHeader(const ClinicPreferencesService* preferences, QWidget* parent = nullptr);
    QString clinicName() const;

private:
    void reload();

    const ClinicPreferencesService* preferences_;
    QLabel* name_;
    Subscription revisions_;
};

// Patient, age and date rows.
class PreviewPatientInfo : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPatientInfo(QWidget* parent = nullptr);
    // No date: today.
    void refresh(const ActiveVisitState& state, std::optional<QDateTime> date, const Clock& clock);

    QString patientText() const;
    QString ageText() const;
    QString dateText() const;

private:
    void showAge();

    QLabel* patient_;
    QLabel* age_;
    QLabel* date_;
    QPointer<ClinicalDerivedAge> derived_;
    std::optional<qint64> patientId_;
    std::optional<ClinicalAge> storedAge_;
    bool loaded_ = false;
};

// The signature box: pen and "Doctor signature", the signed check, or the
// struck-through revoked cross.
class SignaturePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePlaceholder(QWidget* parent = nullptr);
    void setStatus(PrescriptionStatus status);
    PrescriptionStatus status() const { return status_; }
    QString label() const;
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PrescriptionStatus status_ = PrescriptionStatus::Draft;
};

// "Valid until …" or "Link expired on …" of a signed, unrevoked prescription
// with an expiry; hidden otherwise.
class RxValidityLine : public QWidget {
    Q_OBJECT
public:
    explicit RxValidityLine(QWidget* parent = nullptr);
    void setPrescription(const std::optional<Prescription>& prescription, const QDateTime& now);
    QString text() const { return text_; }
    bool isExpiredLook() const { return expired_; }
    QSize sizeHint() const override { return {200, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    bool expired_ = false;
};

// "This prescription has been revoked." on red.
class RevokedNote : public QWidget {
    Q_OBJECT
public:
    explicit RevokedNote(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The on-screen likeness of the printed sheet: title and status, then the
// card with the clinic, the patient, the drugs, the validity and the signature.
class PrescriptionLikeness : public QWidget {
    Q_OBJECT
public:
    PrescriptionLikeness(const ClinicPreferencesService* preferences, bool withValidity, QWidget* parent = nullptr);
    void refresh(PrescriptionStatus status, const QList<PreviewDrug>& drugs, const ActiveVisitState& visit,
                 std::optional<QDateTime> date, const std::optional<Prescription>& prescription, const Clock& clock);

    StatusChip* chip() const { return chip_; }
    PreviewHeader* header() const { return header_; }
    PreviewPatientInfo* patientInfo() const { return patient_; }
    SignaturePlaceholder* signature() const { return signature_; }
    RxValidityLine* validity() const { return validity_; }
    // Each drug row's lines, in order; empty with the "No drugs" line.
    QList<QStringList> drugRows() const;
    bool showsNoDrugs() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    class Card;
    StatusChip* chip_;
    QLabel* title_;
    PreviewHeader* header_;
    PreviewPatientInfo* patient_;
    QVBoxLayout* rows_;
    QLabel* noDrugs_;
    QList<QWidget*> rowWidgets_;
    QWidget* validityDivider_ = nullptr;
    RxValidityLine* validity_ = nullptr;
    SignaturePlaceholder* signature_;
};

// The controls under the editor's likeness, by the held prescription's state.
class PreviewActions : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> save;
        std::function<void()> sign;
        std::function<void()> startAmend;
        std::function<void()> submitAmend;
        std::function<void()> cancelAmend;
    };

    PreviewActions(PrescriptionEnvironment& env, Actions actions, QWidget* parent = nullptr);
    void refresh(const DrugLines& lines);

    Qv2RowButton* saveButton() const { return save_; }
    Qv2RowButton* signButton() const { return sign_; }
    Qv2RowButton* editButton() const { return edit_; }
    Qv2RowButton* resignButton() const { return resign_; }
    Qv2RowButton* cancelButton() const { return cancel_; }
    Qv2RowButton* revokeButton() const;
    RevokeButton* revoke() const { return revoke_; }
    PrintButton* printButton() const { return print_; }
    ShareButton* shareButton() const { return share_; }
    QWidget* hint() const { return hint_; }
    QWidget* revokedNote() const { return revokedNote_; }

private:
    PrescriptionEnvironment* env_;
    Actions actions_;
    Qv2RowButton* save_;
    Qv2RowButton* sign_;
    QWidget* divider_;
    PrintButton* print_;
    ShareButton* share_;
    Qv2RowButton* edit_;
    RevokeButton* revoke_;
    QWidget* hint_;
    Qv2RowButton* resign_;
    Qv2RowButton* cancel_;
    RevokedNote* revokedNote_;
};

// The editor's 240-wide column: the likeness following the lines as they
// are typed, and the actions of the current state.
class PrescriptionPreview : public QWidget {
    Q_OBJECT
public:
    PrescriptionPreview(PrescriptionEnvironment& env, PreviewActions::Actions actions, QWidget* parent = nullptr);
    void refresh(const DrugLines& lines);

    PrescriptionLikeness* likeness() const { return likeness_; }
    PreviewActions* actions() const { return actions_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void applyMargins();

    PrescriptionEnvironment* env_;
    QVBoxLayout* column_;
    PrescriptionLikeness* likeness_;
    PreviewActions* actions_;
};

// Print, send and revoke beside a past visit's prescription, as far as they
// still make sense.
class HistoryActionRail : public QWidget {
    Q_OBJECT
public:
    HistoryActionRail(PrescriptionEnvironment& env, QWidget* parent = nullptr);
    void refresh(const std::optional<Prescription>& prescription);

    PrintButton* printButton() const { return print_; }
    ShareButton* shareButton() const { return share_; }
    RevokeButton* revoke() const { return revoke_; }
    QLabel* expiredNote() const { return expiredNote_; }
    QWidget* revokedNote() const { return revokedNote_; }
    bool showsActions() const;

private:
    PrescriptionEnvironment* env_;
    QWidget* actions_;
    PrintButton* print_;
    ShareButton* share_;
    RevokeButton* revoke_;
    QLabel* expiredNote_;
    RevokedNote* revokedNote_;
};

// A saved prescription, not to be edited here: the sheet and its rail.
class ReadOnlyPrescription : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRailBreakpoint = 560;

    ReadOnlyPrescription(QList<PrescriptionDrug> drugs, PrescriptionEnvironment& env, QWidget* parent = nullptr);
    void setDrugs(QList<PrescriptionDrug> drugs);
    // The prescription held, else the page's selected one.
    std::optional<Prescription> shownPrescription() const;

    PrescriptionLikeness* sheet() const { return sheet_; }
    HistoryActionRail* rail() const { return rail_; }
    bool railBeside() const { return beside_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    void arrange();
    void buildParts(QWidget* content);

    QList<PrescriptionDrug> drugs_;
    PrescriptionEnvironment* env_;
    QScrollArea* scroll_;
    QBoxLayout* body_;
    PrescriptionLikeness* sheet_;
    HistoryActionRail* rail_;
    QWidget* sheetHolder_;
    QWidget* railHolder_;
    bool beside_ = false;
};

} // namespace orv
