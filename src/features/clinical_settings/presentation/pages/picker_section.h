#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orv::clinical_settings {

class CheckBox;

// The stage whose optional, uncollected properties stay in its own group.
inline const QString kPastMedicalHistory = QStringLiteral("past_medical_history");

// Optional properties not collected, through the stages in order, except in
// the past medical history: they wait behind "Show optional fields".
QList<PropertyOffer> hiddenOptionalProperties(const QList<CollectedStage>& stages);
// What a stage shows in its own group.
QList<PropertyOffer> stageGroup(const CollectedStage& stage);

// One property with its check box; a tap asks for the opposite of its
// collected value while the page is enabled and it is not the one written.
class PropertyRow : public Qv2Hover {
    Q_OBJECT
public:
    PropertyRow(const PropertyOffer& property, bool busy, bool enabled, std::function<void()> onTap,
                QWidget* parent = nullptr);
    QString propertyKey() const { return key_; }
    CheckBox* checkBox() const { return box_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString key_;
    CheckBox* box_;
};

// The "Collected data" card.
class PickerSection : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& key, bool on)> toggle;
        std::function<void()> reset;
        std::function<void()> flipOptional;
    };
    PickerSection(const QList<CollectedStage>& stages, bool inheritsDefaults, const std::optional<QString>& busyKey,
                  bool enabled, bool optionalOpen, Actions actions, QWidget* parent = nullptr);

    QList<PropertyRow*> rows() const;
    Qv2Hover* optionalToggle() const { return optionalToggle_; }
    Qv2Hover* resetLink() const { return reset_; }

private:
    Qv2Hover* optionalToggle_ = nullptr;
    Qv2Hover* reset_ = nullptr;
};

} // namespace orv::clinical_settings
