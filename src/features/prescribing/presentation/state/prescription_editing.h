#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/prescribing/presentation/entry/prescription_state.h"
#include "features/medicine/domain/entities/medicine.h"


#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orv {

class AppLocalizations;

// One working line of the prescription editor. The drug cards write into it
// in place. `key` is the editor's own identity of the record (cards and
// removal go by it); `id` is the line's number as the service or the editor
// gave it, and two lines may share one.
struct DrugFormData {
    qint64 key = 0;
    qint64 id = 0;
    QString name;
    QString dose;
    DrugFormValue form = DrugForm::tablet;
    DrugFrequencyValue frequency = DrugFrequency::onceDaily;
    QString duration;
    QString notes;
    std::optional<qint64> drugId;
    // Marks of a catalogue choice: never sent, compared or restored.
    std::optional<MedicineType> medicineType;
    bool isControlled = false;
    std::optional<QString> scientificName;
    std::optional<QString> controlledCategory;

    bool isBlank() const { return name.trimmed().isEmpty(); }
};

using DrugLines = std::vector<std::shared_ptr<DrugFormData>>;

// The line as it is sent: trimmed texts, the name as an override only for a
// free-text drug, no line id.
PrescriptionLineItem toLineItem(const DrugFormData& line);
// At least one line has a name.
bool canSubmitDrugs(const DrugLines& lines);
// Every named line has a form and a frequency this client knows: what
// signing asks for, so an unknown value is never signed unseen.
bool hasKnownDosing(const DrugLines& lines);
// The named lines as line items, in order.
QList<PrescriptionLineItem> submittableItems(const DrugLines& lines);

// Unsaved changes: the named lines against the saved drugs, by count and then
// pairwise by trimmed name, catalogue id, trimmed dose, form, frequency,
// trimmed duration and trimmed notes.
bool linesDifferFromDrugs(const DrugLines& lines, const QList<PrescriptionDrug>& drugs);
// The same comparison against the named lines of an amend snapshot.
bool linesDifferFromSnapshot(const DrugLines& lines, const DrugLines& snapshot);

// The distinct catalogue ids of the lines, ascending.
QList<qint64> catalogueIdsOf(const DrugLines& lines);

// The patient's latest prescription of any visit but the selected one: the
// latest created, the first met among equal times.
std::optional<Prescription> latestOtherPrescription(const QHash<qint64, Prescription>& byVisit,
                                                    std::optional<qint64> selectedVisitId);

// Appends each loaded line unless a line already there (or appended in this
// step) has the same trimmed lower-cased name, the same dose text, form and
// frequency.
void addLoadedLines(DrugLines& lines, const DrugLines& loaded);

// A Latin, Greek or Cyrillic letter (the multiplication and division signs
// fall in the Latin range): notes are shown to the patient in Arabic.
bool hasNonArabicLetter(const QString& text);

// What a finished action of the prescription holder tells the user.
struct PrescriptionToast {
    enum class Kind { success, warning, error };
    Kind kind = Kind::success;
    QString message;
    friend bool operator==(const PrescriptionToast&, const PrescriptionToast&) = default;
};
// None while idle or in progress.
std::optional<PrescriptionToast> prescriptionResultToast(const PrescriptionState& state, const AppLocalizations& l10n);

} // namespace orv
