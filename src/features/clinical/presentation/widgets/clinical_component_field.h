#pragma once
#include "core/clinical/resolve/view_types.h"
#include "features/clinical/presentation/widgets/clinical_editors.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

// The one field of the clinical screens. From the resolved component, the
// screen's draft, its editing flag and its error it shows, first match
// wins: the unsupported placeholder; the redacted value; the collected
// value with its badge (and "Change" when writable); "Nothing recorded
// yet"; else the editor of the field's kind with the badge and the error.
// setInputs() keeps a shown editor, and what was typed in it, as long as
// the decision stays the same.
class ClinicalComponentField : public QWidget {
    Q_OBJECT
public:
    enum class Shows { unsupported, redacted, collected, readOnlyEmpty, editor };

    ClinicalComponentField(clinical::ComponentView component, std::optional<Json> draft, bool editing,
                           std::optional<QString> error, ClinicalValueChanged onChange, std::function<void()> onEdit,
                           const Clock& clock, QWidget* parent = nullptr);

    void setInputs(clinical::ComponentView component, std::optional<Json> draft, bool editing,
                   std::optional<QString> error);

    Shows shows() const { return shows_; }
    ClinicalEditor* editor() const { return editor_; }
    const clinical::ComponentView& component() const { return component_; }
    // The error text shown under the body, empty when none.
    QString errorText() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    Shows decide() const;
    void rebuild();
    void refreshFrame();
    QWidget* collectedValue();
    ClinicalEditor* makeEditor();

    clinical::ComponentView component_;
    std::optional<Json> draft_;
    bool editing_ = false;
    std::optional<QString> error_;
    ClinicalValueChanged onChange_;
    std::function<void()> onEdit_;
    // "Today" of dates and ages.
    const Clock* clock_;

    Shows shows_ = Shows::unsupported;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QLabel* label_ = nullptr;
    QWidget* labelRow_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    ClinicalEditor* editor_ = nullptr;
};

} // namespace orv
