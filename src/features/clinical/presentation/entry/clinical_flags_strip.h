#pragma once
#include "core/clinical/resolve/view_types.h"

#include <QMargins>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class AnimatedValue;
class Qv2HoverBox;

// The patient's allergies and chronic diseases kept in view: one group per
// flag component, each a header that folds its items away. The collapsed
// set is copied once; each toggle hands the whole new set to onChange.
class ClinicalFlagsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr QMargins kDefaultSpacing{16, 4, 16, 12};

    // Every component of the two flag ids, allergies first, in stage and
    // component order (a flag in two stages comes twice).
    static QList<clinical::ComponentView> flagsIn(const QList<clinical::StageView>& stages);

    ClinicalFlagsStrip(const QList<clinical::StageView>& stages, QSet<QString> collapsed,
                       std::function<void(QSet<QString>)> onChange, QMargins spacing = kDefaultSpacing,
                       QWidget* parent = nullptr);

    // One flag: the header (dot, upper-cased label, chevron) over its body.
    class FlagGroup : public QWidget {
    public:
        FlagGroup(clinical::ComponentView flag, bool collapsed, std::function<void()> onToggle, QWidget* parent);
        void setCollapsed(bool collapsed);
        bool collapsed() const { return collapsed_; }
        const clinical::ComponentView& flag() const { return flag_; }
        Qv2HoverBox* header() const { return header_; }
        QWidget* body() const { return body_; }
        QString title() const;
        QColor dotColor() const;
        // Texts of the chips, or of the line shown in their place.
        QStringList chipTexts() const;
        QString emptyText() const;

    protected:
        void changeEvent(QEvent* e) override;

    private:
        void fill();
        clinical::ComponentView flag_;
        bool collapsed_;
        Qv2HoverBox* header_;
        QWidget* body_;
        AnimatedValue* turn_;
    };

    const QSet<QString>& collapsed() const { return collapsed_; }
    QList<FlagGroup*> groups() const { return groups_; }
    QSize sizeHint() const override;

private:
    void toggle(const QString& key);

    QSet<QString> collapsed_;
    std::function<void(QSet<QString>)> onChange_;
    QList<FlagGroup*> groups_;
};

} // namespace orv
