#pragma once
#include "core/json/json_view.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

class ChiefComplaintsCubit;
class ChiefComplaintSuggestions;
class ClinicalInputBox;
class Clock;
class DateInputField;
class SegmentedPill;

using ClinicalValueChanged = std::function<void(const std::optional<Json>&)>;

// An editor of one clinical value. It starts from the value it is given
// and then keeps what is typed: a later value never re-seeds it.
class ClinicalEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setHasError(bool hasError) = 0;
};

// A date of birth between 130 years ago and today, both as UTC dates, the
// bounds the engine checks on save.
class ClinicalDateInput : public ClinicalEditor {
    Q_OBJECT
public:
    ClinicalDateInput(const std::optional<Json>& value, bool hasError, ClinicalValueChanged onChange,
                      const Clock& clock, QWidget* parent = nullptr);
    void setHasError(bool hasError) override;
    DateInputField* field() const { return field_; }

private:
    DateInputField* field_;
};

// An age in years or months, stored as the estimated date of birth.
class ClinicalAgeInput : public ClinicalEditor {
    Q_OBJECT
public:
    ClinicalAgeInput(const std::optional<Json>& value, bool hasError, ClinicalValueChanged onChange,
                     const Clock& clock, QWidget* parent = nullptr);
    void setHasError(bool hasError) override;
    ClinicalInputBox* box() const { return box_; }
    SegmentedPill* unitSwitch() const { return unit_; }
    bool months() const { return months_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void chooseMonths(bool months);
    void report();
    void relabel();

    ClinicalValueChanged onChange_;
    // "Today" of the age.
    const Clock* clock_;
    ClinicalInputBox* box_;
    SegmentedPill* unit_ = nullptr;
    bool months_ = false;
};

// Free text; with suggestions, the presenting complaint.
class ClinicalTextInput : public ClinicalEditor {
    Q_OBJECT
public:
    ClinicalTextInput(const std::optional<Json>& value, bool hasError, bool withSuggestions,
                      ClinicalValueChanged onChange, QWidget* parent = nullptr);
    ~ClinicalTextInput() override;
    void setHasError(bool hasError) override;
    ClinicalInputBox* box() const { return box_; }
    ChiefComplaintSuggestions* suggestions() const { return suggestionsView_; }
    ChiefComplaintsCubit* cubit() const { return cubit_.get(); }

private:
    void changed(const QString& text);

    ClinicalValueChanged onChange_;
    ClinicalInputBox* box_;
    std::shared_ptr<ChiefComplaintsCubit> cubit_;
    ChiefComplaintSuggestions* suggestionsView_ = nullptr;
};

// A decimal as typed, its point ".", "," or the Arabic decimal separator and
// its digits of any script; none for two points or no number.
std::optional<double> clinicalDecimalOrNull(const QString& text);

// A number under its unit key: a whole number for integer fields, a
// floating one for decimal fields, or the trimmed text when it does not
// read as a number (the definition then refuses it with its own message).
class ClinicalNumberInput : public ClinicalEditor {
    Q_OBJECT
public:
    ClinicalNumberInput(const std::optional<Json>& value, QString valueKey, bool decimal, QString unit, bool hasError,
                        ClinicalValueChanged onChange, QWidget* parent = nullptr);
    void setHasError(bool hasError) override;
    ClinicalInputBox* box() const { return box_; }

private:
    QString valueKey_;
    bool decimal_;
    ClinicalInputBox* box_;
};

} // namespace orv
