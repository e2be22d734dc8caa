/*
 * Watches one patient's stages in the clinic that is active at construction and puts a freshly
 * built flags strip into its layout for each list that holds a flag. The constructor loads the
 * stored collapsed keys before it subscribes, so the first strip already folds as stored. Toggles
 * inside a strip come back through save(), which keeps the set for the next strip and writes it to
 * the preferences.
 */
#include "features/clinical/presentation/entry/clinical_flags_block.h"

#include "core/clinical/access/clinical_access.h"
#include "core/logging/logger.h"
#include "core/services/clinic_preferences_service.h"

#include <QBoxLayout>

namespace orv {

ClinicalFlagsBlock::ClinicalFlagsBlock(qint64 patientId, Builder builder, std::optional<QMargins> spacing,
                                       QWidget* parent)
    : QWidget(parent), patientId_(patientId), builder_(std::move(builder)),
      spacing_(spacing.value_or(ClinicalFlagsStrip::kDefaultSpacing))
{
    setObjectName(QStringLiteral("ClinicalFlagsBlock"));
    slot_ = new QVBoxLayout(this);
    slot_->setContentsMargins(0, 0, 0, 0);
    slot_->setSpacing(0);
    if (auto prefs = clinicalPreferences())
        collapsed_ = prefs->getCollapsedClinicalFlags();
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    // Takes no room until a strip is shown; onStages() lifts the cap and sets it back to zero when
    // the flags go.
    setMaximumHeight(0);
    if (!clinic)
        return;
    stagesSub_ = engine->data->watchStages(*clinic, patientId_).listen(
        [this](const QList<clinical::StageView>& stages) { onStages(stages); });
}

void ClinicalFlagsBlock::onStages(const QList<clinical::StageView>& stages)
{
    // Deleted at once rather than later, so the layout does not hold the old and the new widget
    // together.
    if (shown_)
        delete shown_.data();
    if (ClinicalFlagsStrip::flagsIn(stages).isEmpty()) {
        setMaximumHeight(0);
        return;
    }
    auto* strip = new ClinicalFlagsStrip(stages, collapsed_, [this](QSet<QString> keys) { save(std::move(keys)); },
                                         spacing_);
    strip_ = strip;
    ++builds_;
    QWidget* shown = builder_ ? builder_(this, strip) : strip;
    // A builder that shows something else leaves the strip unused.
    if (shown != strip && !strip->parent())
        delete strip;
    if (!shown) {
        setMaximumHeight(0);
        return;
    }
    shown->setParent(this);
    shown_ = shown;
    slot_->addWidget(shown);
    shown->show();
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void ClinicalFlagsBlock::save(QSet<QString> collapsed)
{
    // Memory comes first: even when the write fails, the next strip folds the way the user left
    // this one.
    collapsed_ = std::move(collapsed);
    if (auto prefs = clinicalPreferences()) {
        if (!prefs->saveCollapsedClinicalFlags(collapsed_))
            Logger(QStringLiteral("Clinical")).warning(QStringLiteral("collapsed flags not stored"));
    }
}

} // namespace orv
