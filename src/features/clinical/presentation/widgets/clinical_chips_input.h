#pragma once
#include "features/clinical/presentation/widgets/clinical_editors.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include <QAbstractButton>
#include <QStringList>

namespace orv {

class ClinicalCatalogueCubit;
class WrapLayout;

// One entry as a chip in the tone's pill colours; with a remove action a
// small cross follows the text.
class ClinicalListChip : public QWidget {
    Q_OBJECT
public:
    ClinicalListChip(QString text, ClinicalChipTone tone, std::function<void()> onRemove, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QAbstractButton* removeButton() const { return remove_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QString text_;
    ClinicalChipTone tone_;
    QAbstractButton* remove_ = nullptr;
};

// "None known": an empty circle when off; ticked, green and tinted when on.
class ClinicalNoneKnownToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit ClinicalNoneKnownToggle(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The list editor of allergies and chronic diseases: typed entries, picks
// from the catalogue, or an explicit "none known". Reports {"items": [...]}
// (an empty list: none known) or none when nothing is entered.
class ClinicalChipsInput : public ClinicalEditor {
    Q_OBJECT
public:
    ClinicalChipsInput(const std::optional<Json>& value, ClinicalChipTone tone,
                       std::optional<ClinicalSuggestionList> suggestions, bool hasError, ClinicalValueChanged onChange,
                       QWidget* parent = nullptr);
    ~ClinicalChipsInput() override;
    void setHasError(bool hasError) override;

    const QStringList& items() const { return items_; }
    bool declaredNone() const { return declaredNone_; }
    ClinicalInputBox* box() const { return box_; }
    QAbstractButton* addButton() const { return add_; }
    ClinicalNoneKnownToggle* noneKnownToggle() const { return none_; }
    // The suggestion names shown, in order.
    QStringList suggestionNames() const;
    ClinicalCatalogueCubit* cubit() const { return cubit_.get(); }

    void commit();
    void pick(const QString& name);
    void removeAt(int index);
    void toggleNone();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool listed(const QString& text) const;
    void rebuild();
    void report();

    ClinicalChipTone tone_;
    ClinicalValueChanged onChange_;
    QStringList items_;
    bool declaredNone_ = false;
    std::shared_ptr<ClinicalCatalogueCubit> cubit_;
    QWidget* chipsHost_;
    WrapLayout* chips_;
    ClinicalInputBox* box_;
    QAbstractButton* add_;
    QWidget* suggestionsHost_;
    WrapLayout* suggestions_;
    ClinicalNoneKnownToggle* none_;
};

} // namespace orv
