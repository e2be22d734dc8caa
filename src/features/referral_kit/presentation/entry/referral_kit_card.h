#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orv {

// The frame of a referral card, lab or doctor: a tap expands or collapses it
// with the motion, an urgent open referral is outlined red with a soft
// shadow, a cancelled one is faded. The body is built again on every change;
// what the card keeps across builds (file rows, replies) is the feature's.
class ReferralCardFrame : public Qv2Hover {
    Q_OBJECT
public:
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    virtual bool isHighlighted() const = 0;
    virtual double cardOpacity() const = 0;

    QString hintText() const;
    QStringList metaTexts() const;
    QWidget* refreshButton() const { return refresh_; }
    QWidget* cancelButton() const { return cancel_; }
    QWidget* busyRing() const { return busyRing_; }
    QWidget* actionsRow() const { return actionsRow_; }

    // The cancel question, then the revoke on "yes".
    void confirmCancel();

protected:
    // The header of the card: the tile with its icon, the name and the
    // status badge, the urgency and the dates, the hint under them.
    struct Header {
        QString icon;
        QString name;
        QString nameObject;
        QWidget* badge = nullptr;
        QWidget* urgency = nullptr;
        QStringList meta;
        QString hint;
        Qv2Pill tone;
        bool hintBold = false;
        bool hintToned = false;
    };
    // The actions row under an expanded card: the busy ring or Refresh, what
    // the feature puts next, then Cancel at the end.
    struct ActionRow {
        bool busy = false;
        bool canRevoke = false;
        QString refresh;
        QString cancel;
        // The row's spacing; none keeps the style's.
        std::optional<int> spacing;
        std::function<void(QHBoxLayout*, QWidget* row)> middle;
    };

    ReferralCardFrame(std::function<void()> onRefresh, std::function<void()> onRevoke, QWidget* parent);

    // Builds the body again: the feature lets go of what it keeps first,
    // then fills the header and the collapsed or expanded part.
    void rebuild();
    virtual void releaseKept() {}
    virtual void clearParts() {}
    virtual void buildHeader(QVBoxLayout* column) = 0;
    virtual void buildCollapsed(QVBoxLayout* column) = 0;
    virtual void buildExpanded(QVBoxLayout* column) = 0;
    virtual void afterRebuild() {}
    virtual QCoro::Task<bool> askCancelQuestion() = 0;

    void addHeader(QVBoxLayout* column, const Header& header);
    // The divider between the card's parts, 14 pixels above and below.
    void addRule(QVBoxLayout* column);
    // A section's caption in small spaced capitals.
    QLabel* sectionLabel(const QString& text);
    void addActions(QVBoxLayout* column, const ActionRow& row);
    QWidget* body() const { return body_; }
    static QStringList labelTexts(const QList<QLabel*>& labels);

    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void restyleEffects();
    QCoro::Task<> askCancel();

    std::function<void()> onRefresh_;
    std::function<void()> onRevoke_;
    bool expanded_ = false;
    Qv2ExpandMotion expand_{this};
    QWidget* body_ = nullptr;
    QLabel* hint_ = nullptr;
    QList<QLabel*> meta_;
    QWidget* refresh_ = nullptr;
    QWidget* cancel_ = nullptr;
    QWidget* busyRing_ = nullptr;
    QWidget* actionsRow_ = nullptr;
};

} // namespace orv
