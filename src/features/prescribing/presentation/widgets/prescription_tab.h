#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/prescribing/presentation/state/prescription_editing.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/prescribing/presentation/widgets/prescription_controls.h"

#include "core/bloc/state_holder.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class Clock;
class DrugInteractionBanner;
class PrescriptionBloc;
class PrescriptionPreview;
class ReadOnlyPrescription;
class PreviewActions;
class Qv2HoverBox;
class Qv2RowButton;
class TagChip;
class TimerSource;
class VisitDraftReporter;

// A labelled single-line text input that keeps its own text once made.
class FieldInput : public QWidget {
    Q_OBJECT
public:
    FieldInput(const QString& label, const QString& initial, const QString& hint,
               std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    QLineEdit* input() const { return edit_; }
    QString text() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QString labelText_;
    QLabel* label_;
    QLineEdit* edit_;
};

// A labelled drop-down over one of the drug vocabularies.
class FieldDropdown : public QWidget {
    Q_OBJECT
public:
    FieldDropdown(const QString& label, QStringList options, int current, std::function<void(int)> onChanged,
                  QWidget* parent = nullptr);
    QComboBox* combo() const { return combo_; }
    // Follows the record without reporting a change.
    void setCurrent(int index);
    void setOptions(const QStringList& options);

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QString labelText_;
    QLabel* label_;
    QComboBox* combo_;
    bool silent_ = false;
};

// One drug line of the editor, bound to its record for its whole life.
class EditableDrugCard : public QWidget {
    Q_OBJECT
public:
    EditableDrugCard(std::shared_ptr<DrugFormData> line, int number, std::function<void()> onRemove,
                     std::function<void()> onChanged, MedicineSearchFieldServices search, QWidget* parent = nullptr);

    const std::shared_ptr<DrugFormData>& line() const { return line_; }
    // Header, chips and choices follow the record; typed texts stay.
    void refresh(int number);
    // A drug chosen from the catalogue in the name field.
    void chooseMedicine(const Medicine& medicine);

    QString headerText() const;
    TagChip* controlledChip() const { return controlled_; }
    TagChip* offCatalogChip() const { return offCatalog_; }
    Qv2HoverBox* removeButton() const { return remove_; }
    MedicineSearchField* nameField() const { return name_; }
    FieldInput* doseInput() const { return dose_; }
    FieldDropdown* formDropdown() const { return form_; }
    FieldDropdown* frequencyDropdown() const { return frequency_; }
    FieldInput* durationInput() const { return duration_; }
    FieldInput* notesInput() const { return notes_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void onNotesEdited(const QString& text);
    void updateChips();
    void restyle();

    std::shared_ptr<DrugFormData> line_;
    int number_;
    std::function<void()> onChanged_;
    QLabel* header_;
    TagChip* controlled_ = nullptr;
    TagChip* offCatalog_ = nullptr;
    Qv2HoverBox* remove_;
    MedicineSearchField* name_;
    FieldInput* dose_;
    FieldDropdown* form_;
    FieldDropdown* frequency_;
    FieldInput* duration_;
    FieldInput* notes_;
};

// "+ Add medication" in its dashed outline.
class AddMedicationButton : public QWidget {
    Q_OBJECT
public:
    AddMedicationButton(std::function<void()> onAdd, QWidget* parent = nullptr);
    Qv2HoverBox* box() const { return box_; }

private:
    Qv2HoverBox* box_;
    AnimatedValue* hover_;
};

// The top card of the drug column: loads the patient's last prescription,
// or says there is none.
class LoadPrescriptionButton : public QWidget {
    Q_OBJECT
public:
    LoadPrescriptionButton(QWidget* parent = nullptr);
    // No action: the muted card that does nothing.
    void setAction(std::function<void()> onLoad, std::optional<QDateTime> date);
    bool isActive() const { return static_cast<bool>(onLoad_); }
    QString titleText() const;
    // The shown date; empty without one.
    QString dateText() const;
    Qv2HoverBox* card() const { return card_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    std::function<void()> onLoad_;
    std::optional<QDateTime> date_;
    Qv2HoverBox* card_;
    AnimatedValue* hover_;
};

// The left side of the editor: the interaction banner, then the scrolling
// load card, drug cards and add control, dimmed and inert while locked.
class DrugFormColumn : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> add;
        std::function<void(qint64 key)> remove;
        std::function<void()> changed;
    };

    DrugFormColumn(PrescriptionBloc& bloc, Actions actions, MedicineSearchFieldServices search,
                   QWidget* parent = nullptr);

    // Brings the cards in line with the records: a card whose record stays is
    // kept as it is; cards of records that left are deleted.
    void refresh(const DrugLines& lines, bool locked, std::function<void()> onLoad,
                 std::optional<QDateTime> lastDate);

    QList<EditableDrugCard*> cards() const;
    bool isLocked() const { return locked_; }
    double contentOpacity() const;
    DrugInteractionBanner* banner() const { return banner_; }
    LoadPrescriptionButton* loadButton() const { return load_; }
    AddMedicationButton* addButton() const { return add_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Actions actions_;
    MedicineSearchFieldServices search_;
    DrugInteractionBanner* banner_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* cardsLayout_;
    LoadPrescriptionButton* load_;
    AddMedicationButton* add_;
    Qv2HoverBox* blocker_;
    AnimatedValue* opacity_ = nullptr;
    QHash<qint64, EditableDrugCard*> cards_;
    QList<qint64> order_;
    bool locked_ = false;
};

// The question before a signed prescription is reopened.
class AmendConfirmDialog : public QWidget {
    Q_OBJECT
public:
    explicit AmendConfirmDialog(QWidget* parent = nullptr);
    Qv2RowButton* keepButton() const { return keep_; }
    Qv2RowButton* continueButton() const { return continue_; }

private:
    Qv2RowButton* keep_;
    Qv2RowButton* continue_;
};

// Replace the lines with the last prescription's, or add those to them.
class LoadChoiceDialog : public QWidget {
    Q_OBJECT
public:
    explicit LoadChoiceDialog(QWidget* parent = nullptr);
    QWidget* cancelButton() const { return cancel_; }
    QWidget* addButton() const { return add_; }
    QWidget* replaceButton() const { return replace_; }

private:
    QWidget* cancel_;
    QWidget* add_;
    QWidget* replace_;
};

// The editor of the visit in progress: its working lines beside the
// preview; unsaved changes go to the page's draft registry.
class EditablePrescription : public QWidget {
    Q_OBJECT
public:
    EditablePrescription(QList<PrescriptionDrug> drugs, PrescriptionTabServices services, QWidget* parent = nullptr);
    ~EditablePrescription() override;

    // The saved drugs after a save; the lines stay as they are.
    void setDrugs(QList<PrescriptionDrug> drugs);

    const DrugLines& lines() const { return lines_; }
    const std::optional<DrugLines>& amendSnapshot() const { return snapshot_; }
    bool isDirty() const;
    DrugFormColumn* column() const { return column_; }
    PrescriptionPreview* preview() const { return preview_; }
    PreviewActions* actions() const;

    void addLine();
    void removeLine(qint64 key);
    void lineChanged();
    QCoro::Task<> loadLast();
    QCoro::Task<> startAmend();
    void submitAmend();
    void cancelAmend();
    void save();
    void sign();

protected:
    void showEvent(QShowEvent* e) override;

private:
    ActiveVisitState visitState() const;
    void refresh();
    void buildViews();
    void onPrescriptionState();
    void syncInteractions();
    std::shared_ptr<DrugFormData> newLine();
    std::shared_ptr<DrugFormData> copyOf(const DrugFormData& line);
    bool locked() const;

    QList<PrescriptionDrug> drugs_;
    PrescriptionEnvironment* env_;
    DrugLines lines_;
    qint64 nextLineId_ = 100;
    qint64 nextKey_ = 1;
    std::optional<DrugLines> snapshot_;
    QList<qint64> lastSyncedIds_;
    // A load of the page's prescription drops the interactions found for
    // these lines; they are asked again once the editor is shown.
    quint64 seenLoad_ = 0;
    bool recheckPending_ = false;
    PrescriptionActionStatus lastStatus_;
    VisitDraftReporter* reporter_;
    DrugFormColumn* column_;
    PrescriptionPreview* preview_;
};

// The Prescription tab: the editor of the visit in progress, or the
// read-only view of a saved prescription.
class PrescriptionTab : public QWidget {
    Q_OBJECT
public:
    PrescriptionTab(QList<PrescriptionDrug> drugs, bool readOnly, PrescriptionTabServices services,
                    QWidget* parent = nullptr);

    bool isReadOnly() const { return readOnly_; }
    EditablePrescription* editor() const { return editor_; }
    ReadOnlyPrescription* readOnlyView() const { return readOnlyView_; }
    void setDrugs(QList<PrescriptionDrug> drugs);

private:
    bool readOnly_;
    EditablePrescription* editor_ = nullptr;
    ReadOnlyPrescription* readOnlyView_ = nullptr;
};

} // namespace orv
