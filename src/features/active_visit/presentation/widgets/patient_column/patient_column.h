#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include "core/clinical/age/clinical_age.h"
#include "core/contact/contact_call_modal.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class ActiveVisitBloc;
class ClinicPreferencesService;
class ClinicalDerivedAge;
class Clock;
class VisitHistorySection;

// "Male" only for exactly "male", "Female" only for exactly "female"; none
// for any other gender.
std::optional<QString> visitGenderLabel(const QString& gender, const QLocale& locale);
// The age text ("35", "7 months", "١ شهر واحد"…, digits of the language)
// and the gender label joined by " · "; either alone when the other is missing.
QString visitAgeGenderLine(std::optional<ClinicalAge> age, const QString& gender, const QLocale& locale);
// The recorded date of birth's age, else the file's date of birth's, else
// the stored whole years.
std::optional<ClinicalAge> visitPatientAge(std::optional<ClinicalAge> derived, std::optional<QDateTime> dateOfBirth,
                                           std::optional<qint64> storedYears, const Clock& clock);

struct PatientColumnServices {
    ClinicPreferencesService* preferences = nullptr;
    std::shared_ptr<Clock> clock;
    ContactCallDeps contact;
    // The patient's clinical flags, with what follows them when shown; none: no block.
    std::function<QWidget*(qint64 patientId, std::function<QWidget*(QWidget* parent)> below, QWidget* parent)>
        clinicalFlags;
};

// The fixed column of the visit page's start side: who the patient is, the
// contact line, the clinical flags and the list of visits.
class PatientColumn : public QWidget {
    Q_OBJECT
public:
    PatientColumn(const ActiveVisitLoaded& page, ActiveVisitBloc* bloc, PatientColumnServices services, bool dark,
                  QWidget* parent = nullptr);
    ~PatientColumn() override;

    void setPage(const ActiveVisitLoaded& page);

    QLabel* nameLabel() const { return name_; }
    QLabel* ageGenderLabel() const { return ageGender_; }
    QLabel* phoneLabel() const { return phone_; }
    QWidget* contactButton() const { return contact_; }
    QWidget* avatar() const { return avatar_; }
    // None on a seeded page.
    VisitHistorySection* history() const { return history_; }
    QWidget* clinicalFlags() const { return flags_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshInfo();
    void openContact();

    ActiveVisitBloc* bloc_;
    PatientColumnServices services_;
    bool dark_;
    PatientFullProfile patient_;
    ClinicalDerivedAge* derived_ = nullptr;
    QWidget* avatar_;
    QLabel* name_;
    QLabel* ageGender_;
    QWidget* contact_;
    QLabel* phone_;
    QWidget* flags_ = nullptr;
    VisitHistorySection* history_ = nullptr;
};

} // namespace orv
