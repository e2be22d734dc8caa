#pragma once
#include "core/async/subscription.h"
#include "core/clinical/resolve/view_types.h"
#include "features/clinical/presentation/entry/clinical_flags_strip.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orv {

// The allergy and chronic-disease block of the visit page's patient column.
// It watches the patient's stages in the active clinic and hands the builder
// a ready strip only when a flag component exists; what the builder returns
// is shown. Nothing without an engine or an active clinic. The collapsed
// groups come from the preferences and go back after every toggle.
class ClinicalFlagsBlock : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent, ClinicalFlagsStrip* strip)>;

    ClinicalFlagsBlock(qint64 patientId, Builder builder, std::optional<QMargins> spacing = std::nullopt,
                       QWidget* parent = nullptr);

    // The strip shown now, or null.
    ClinicalFlagsStrip* strip() const { return strip_; }
    const QSet<QString>& collapsed() const { return collapsed_; }
    int builds() const { return builds_; }

private:
    void onStages(const QList<clinical::StageView>& stages);
    void save(QSet<QString> collapsed);

    qint64 patientId_;
    Builder builder_;
    QMargins spacing_;
    QSet<QString> collapsed_;
    QVBoxLayout* slot_;
    QPointer<QWidget> shown_;
    QPointer<ClinicalFlagsStrip> strip_;
    Subscription stagesSub_;
    int builds_ = 0;
};

} // namespace orv
