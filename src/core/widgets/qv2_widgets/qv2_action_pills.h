#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <optional>

namespace orv {

// Full-width action pills of sheets and modals.
class Qv2ActionPill : public Qv2Hover {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString accessibleText() const override { return rowText(pieces()); }

protected:
    Qv2ActionPill(int height, std::function<void()> onTap, QWidget* parent);
    virtual RowPieces pieces() const = 0;
    virtual void paintFrame(QPainter& p) const = 0;
    void paintEvent(QPaintEvent*) override;

private:
    int height_;
};

// Filled with a colour (its hover colour while hovered), white icon and label.
class Qv2FilledPill : public Qv2ActionPill {
    Q_OBJECT
public:
    Qv2FilledPill(QString label, Qv2Color color, Qv2Color hoverColor, Qv2Color shadowColor, std::function<void()> onTap,
                  QString icon, QWidget* parent = nullptr);

protected:
    RowPieces pieces() const override;
    void paintFrame(QPainter& p) const override;

private:
    QString label_, icon_;
    Qv2Color color_, hover_, shadow_;
};

// A tinted fill with a border; icon and label in the foreground.
class Qv2TintPill : public Qv2ActionPill {
    Q_OBJECT
public:
    Qv2TintPill(QString label, QString icon, Qv2Color bg, Qv2Color hoverBg, Qv2Color fg, Qv2Color border,
                std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    RowPieces pieces() const override;
    void paintFrame(QPainter& p) const override;

private:
    QString label_, icon_;
    Qv2Color bg_, hoverBg_, fg_, border_;
};

// A ghost-button outline.
class Qv2OutlinePill : public Qv2ActionPill {
    Q_OBJECT
public:
    Qv2OutlinePill(QString label, QString icon, Qv2Color iconColor, std::function<void()> onTap, QWidget* parent = nullptr);
    void setContent(QString label, QString icon, Qv2Color iconColor);
    QString label() const { return label_; }
    QString icon() const { return icon_; }
    QColor iconColor() const { return iconColor_.of(this); }

protected:
    RowPieces pieces() const override;
    void paintFrame(QPainter& p) const override;

private:
    QString label_, icon_;
    Qv2Color iconColor_;
};

// The label alone in a 44 high full-width box; no change on hover or press.
class Qv2TextPill : public Qv2ActionPill {
    Q_OBJECT
public:
    Qv2TextPill(QString label, Qv2Color color, std::function<void()> onTap, bool ripple, QWidget* parent = nullptr);

protected:
    RowPieces pieces() const override;
    void paintFrame(QPainter& p) const override;

private:
    QString label_;
    Qv2Color color_;
    bool ripple_;
};

} // namespace orv
