#pragma once
#include "core/theme/qv2_palette.h"

#include <QAbstractButton>

namespace orv {

// A tappable bordered chip offering one name; with `plus`, a plus sign in
// the foreground colour comes before it.
class SuggestionChip : public QAbstractButton {
    Q_OBJECT
public:
    SuggestionChip(QString text, Qv2Pill colors, QColor border, bool plus, QWidget* parent = nullptr);
    void setColors(Qv2Pill colors, QColor border);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void changeEvent(QEvent* e) override;

private:
    QFont chipFont() const;
    Qv2Pill colors_;
    QColor border_;
    bool plus_;
};

} // namespace orv
