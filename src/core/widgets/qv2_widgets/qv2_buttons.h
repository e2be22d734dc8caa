#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <optional>

class QVariantAnimation;

namespace orv {

enum class Qv2PrimaryKind { green, amber, outline, dark };
enum class Qv2SecondaryKind { ghost, danger, attention };

// A 40 high button of a row; a primary kind takes precedence over a
// secondary one. While busy it shows a spinner, is drawn at 85 % opacity and
// takes no taps.
class Qv2RowButton : public Qv2Hover {
    Q_OBJECT
public:
    struct Colors {
        QColor fill, text, border;
        int weight;
        int padding;
    };

    Qv2RowButton(QString label, std::optional<Qv2PrimaryKind> primary, std::optional<Qv2SecondaryKind> secondary,
                 std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(QString label);
    void setHorizontalPadding(std::optional<int> padding);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QString label() const { return label_; }
    QString accessibleText() const override { return label_; }
    Colors colors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString label_;
    std::optional<Qv2PrimaryKind> primary_;
    std::optional<Qv2SecondaryKind> secondary_;
    std::optional<int> padding_;
    std::function<void()> onTap_;
    bool busy_ = false;
    Qv2Spinner* spinner_;
};

// A window-style icon button whose refresh icon turns counter-clockwise
// (700 ms a turn) while loading, and once per tap.
class Qv2RefreshButton : public Qv2Hover {
    Q_OBJECT
public:
    Qv2RefreshButton(QString tooltip, std::function<void()> onTap, bool loading, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    bool isSpinning() const;
    // Turn of the icon, 0 to -1.
    double turn() const { return turn_; }
    // The turn's animation, so tests can move it along without waiting.
    QVariantAnimation* spinAnimation() const { return anim_; }
    QSize sizeHint() const override { return {36, 32}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void startTurn();

    std::function<void()> action_;
    bool loading_;
    double turn_ = 0;
    QVariantAnimation* anim_;
};

// A dashed "add" button (the queue card's add-vitals button).
class Qv2VitalsButton : public Qv2Hover {
    Q_OBJECT
public:
    Qv2VitalsButton(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString accessibleText() const override { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RowPieces pieces() const;
    QString label_;
};

} // namespace orv
