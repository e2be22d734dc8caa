#pragma once
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

namespace orv {

class AnimatedValue;
class Qv2Spinner;

// A fixed-size painted figure (an avatar, an icon, a dot) that takes no input.
class Qv2Figure final : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter&, const QRect&)>;
    Qv2Figure(QSize size, Paint paint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Paint paint_;
};

// A flat button of an icon and a label in one colour, tinted under the mouse.
class Qv2GhostAction final : public Qv2Hover {
    Q_OBJECT
public:
    Qv2GhostAction(QString icon, QString label, std::function<QColor()> color, std::function<void()> onTap,
                   QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString accessibleText() const override { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QString label_;
    std::function<QColor()> color_;
};

// A list's refresh: a circular arrow dimmed under the mouse, or a spinner
// while the list loads.
class Qv2RefreshControl final : public Qv2Hover {
    Q_OBJECT
public:
    explicit Qv2RefreshControl(std::function<void()> onTap, QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool loading_ = false;
    Qv2Spinner* spinner_;
};

// An expandable card's motion: the chevron's half turn and the card's height
// growing or shrinking from where it stood to its layout's new height over
// 200 ms (at once without motion). The card rebuilds its content in between.
class Qv2ExpandMotion final {
public:
    explicit Qv2ExpandMotion(QWidget* card);
    // Turns the chevron and animates the height around `rebuild`.
    void toggle(bool expanded, const std::function<void()>& rebuild);
    double turn() const;

private:
    QWidget* card_;
    AnimatedValue* turn_;
    AnimatedValue* grow_;
    int fromHeight_ = 0;
};

} // namespace orv
