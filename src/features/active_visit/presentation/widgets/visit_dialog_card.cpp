/*
 * Provides a dialog card filled piece by piece, and a red button that can show a spinner. The add
 * methods append to one vertical column, so the order of calls is the order on screen. setError(),
 * setLocked() and close() look up the surrounding ResponsiveModal at each call and pass their
 * effect on to it; outside a modal close() does nothing, while the other two still change the
 * card.
 */
#include "features/active_visit/presentation/widgets/visit_dialog_card.h"

#include "core/theme/app_text.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

class Badge final : public QWidget {
public:
    Badge(QString icon, Qv2Pill colors, QWidget* parent) : QWidget(parent), icon_(std::move(icon)), colors_(colors)
    {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors_.bg);
        p.drawEllipse(rect());
        paintIcon(p, icon_, QRectF(12, 12, 24, 24), colors_.fg);
    }

private:
    QString icon_;
    Qv2Pill colors_;
};

} // namespace

VisitDialogCard::VisitDialogCard(QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setMaximumWidth(400);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 18);
    column_->setSpacing(0);
}

// Wrapped text makes the height depend on the width, so the height is worked out for the card's
// greatest width, 400 unless changed.
QSize VisitDialogCard::sizeHint() const
{
    const int w = maximumWidth();
    return {w, hasHeightForWidth() ? heightForWidth(w) : QWidget::sizeHint().height()};
}

void VisitDialogCard::addBadge(const QString& icon, Qv2Pill colors)
{
    column_->addWidget(new Badge(icon, colors, this), 0, Qt::AlignHCenter);
    column_->addSpacing(16);
}

QLabel* VisitDialogCard::addHeading(const QString& text)
{
    auto* label = styledLabel(text, qv2Text(this, {.size = 17, .weight = weight::extraBold,
                                                   .color = Qv2Palette::of(this).heading()}),
                              this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column_->addWidget(label);
    return label;
}

QLabel* VisitDialogCard::addMessage(const QString& text)
{
    column_->addSpacing(8);
    auto* label = styledLabel(text, qv2Text(this, {.size = 13, .color = Qv2Palette::of(this).muted(), .height = 1.5}),
                              this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column_->addWidget(label);
    return label;
}

// The spacing is a separate item in the column, so hiding the row later leaves its gap;
// addErrorBox() uses a holder to avoid that.
void VisitDialogCard::addRow(QWidget* row, int spacingBefore)
{
    column_->addSpacing(spacingBefore);
    column_->addWidget(row);
}

// Returns the inner label, which is what setError() takes to find the box again.
QLabel* VisitDialogCard::addErrorBox(int spacingBefore, double radius, QMargins insets)
{
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, spacingBefore, 0, 0);
    auto* error = new ModalInlineError(QString(), Qv2Palette::of(this).isDark(), holder,
                                       {.text = {.size = 12, .height = 1.4}, .alignment = Qt::AlignCenter,
                                        .radius = radius, .insets = insets});
    error->setObjectName(QStringLiteral("dialogError"));
    layout->addWidget(error);
    column_->addWidget(holder);
    // The holder carries the spacing, so a hidden box leaves none.
    holder->hide();
    return error->label();
}

// The box must be a label inside this card, such as addErrorBox() returns. Without a text it is
// hidden and the old words stay in the label; an empty but present text still shows it.
void VisitDialogCard::setError(QLabel* box, const std::optional<QString>& text)
{
    if (text)
        box->setText(*text);
    // The holder, the card's own child, carries the box and its spacing.
    QWidget* holder = box;
    // Climbs from the label through the error widget and stops at the holder, whose parent is the
    // card. Hiding just the label would leave the spacing behind.
    while (holder->parentWidget() && holder->parentWidget() != this)
        holder = holder->parentWidget();
    holder->setVisible(text.has_value());
    // Showing or hiding the box changes the height the card needs, so the modal lays itself out
    // again.
    if (auto* modal = ResponsiveModal::of(this))
        modal->relayout();
}

// Equal stretch and the Expanding policy share the row evenly where minimum sizes allow: in a 400
// px card two buttons divide 400 - 48 - 10 = 342, so 171 each.
void VisitDialogCard::addButton(QHBoxLayout* row, QWidget* button)
{
    button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
    row->addWidget(button, 1);
}

QHBoxLayout* VisitDialogCard::addButtonRow(int spacingBefore)
{
    column_->addSpacing(spacingBefore);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    column_->addLayout(row);
    return row;
}

void VisitDialogCard::setLocked(bool locked)
{
    locked_ = locked;
    if (auto* modal = ResponsiveModal::of(this))
        modal->setBusy(locked);
}

void VisitDialogCard::close(std::optional<bool> answer)
{
    ResponsiveModal* modal = ResponsiveModal::of(this);
    if (!modal)
        return;
    // Tests whether there is an answer, not what it is: close(false) finishes with false, and only
    // an empty optional dismisses.
    if (answer)
        modal->finish(*answer);
    else
        modal->dismiss();
}

VisitDangerButton::VisitDangerButton(QString label, std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), label_(std::move(label)), spinner_(new Qv2Spinner(16, 2, this))
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    spinner_->setColor(Qt::white);
    spinner_->hide();
}

// Swaps label and spinner, as paintEvent() leaves out the text while busy_ is set. The enabled
// state isn't touched.
void VisitDangerButton::setBusy(bool busy)
{
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

// Doesn't depend on busy_, so the button keeps its size when the spinner replaces the label. The
// extra 32 and 24 leave 16 px at each side and 12 above and below.
QSize VisitDangerButton::sizeHint() const
{
    const QFontMetrics fm(qv2Text(this, {.size = 13, .weight = weight::extraBold}).font(font()));
    return {fm.horizontalAdvance(label_) + 32, fm.height() + 24};
}

void VisitDangerButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // White reads on the solid danger red in both themes; the red pill's
    // text colour is a light salmon in dark.
    const Qv2Palette pal = Qv2Palette::of(this);
    QColor fill = pal.isDark() ? pal.danger() : pal.pillRed().fg;
    // Disabled is tested before hovered, so a disabled button doesn't darken under the pointer.
    if (!isEnabled())
        fill = withOpacity(fill, 0.5);
    else if (hovered())
        fill = fill.darker(110);
    paintBox(p, QRectF(rect()), 10, fill);
    if (!busy_)
        paintRow(p, this, QRectF(rect()),
                 {RowPiece::text(label_, qv2Text(this, {.size = 13, .weight = weight::extraBold, .color = QColor(Qt::white)}))});
}

void VisitDangerButton::resizeEvent(QResizeEvent*)
{
    // The 16 px spinner is in no layout, so it is centred by hand; in a button of 120 by 40 it
    // goes to (52, 12).
    spinner_->move((width() - 16) / 2, (height() - 16) / 2);
}

void VisitDangerButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // The fill depends on isEnabled(), so a change of it needs a repaint.
    if (e->type() == QEvent::EnabledChange)
        update();
}

} // namespace orv
