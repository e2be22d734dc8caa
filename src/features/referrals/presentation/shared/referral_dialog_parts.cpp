/*
 * Provides the pieces the referral dialogs are put together from: a labelled text field, a card
 * background and an icon tile. Colours and fonts are taken from the palette of the widget itself,
 * the field and the card renewing theirs on a language or theme change while the tile reads its
 * colour at each paint. The field keeps its label and error as data and applies them through one
 * restyle step. The card looks up the modal around it, both to decide whether to paint a
 * background and to close it with a result.
 */
#include "features/referrals/presentation/shared/referral_dialog_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <any>

namespace orv {

namespace {
// Written as "#AARRGGBB", which Qt style sheets accept; the alpha part is needed for the
// translucent selection colour.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }
} // namespace

// ---- ReferralDialogField

ReferralDialogField::ReferralDialogField(QWidget* prefix, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_);
    column->addSpacing(7);
    input_ = new QLineEdit(this);
    // textChanged also fires when the text is set from code, so changed() is not limited to
    // typing.
    connect(input_, &QLineEdit::textChanged, this, &ReferralDialogField::changed);
    if (prefix) {
        auto* row = new QWidget(this);
        row->setLayoutDirection(Qt::LeftToRight);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The prefix moves into the row and is deleted with it, so the caller gives up ownership.
        prefix->setParent(row);
        line->addWidget(prefix);
        line->addWidget(input_, 1);
        input_->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(row);
    } else {
        column->addWidget(input_);
    }
    errorLabel_ = new QLabel(this);
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setContentsMargins(0, 6, 0, 0);
    errorLabel_->hide();
    column->addWidget(errorLabel_);
    // Last, because it touches the label, the input and the error label, which must all exist by
    // now.
    restyle();
}

QString ReferralDialogField::text() const { return input_->text(); }

void ReferralDialogField::setLabel(QString label)
{
    labelText_ = std::move(label);
    restyle();
}

void ReferralDialogField::setHint(const QString& hint) { input_->setPlaceholderText(hint); }

void ReferralDialogField::setError(std::optional<QString> error)
{
    // An unchanged error skips the restyle, so callers may validate on each keystroke. A set but
    // empty message still counts as an error: the border turns red.
    if (error == error_)
        return;
    error_ = std::move(error);
    restyle();
}

// Brings all three widgets in line with labelText_, error_ and the current palette. It sets
// everything anew each time, so the order of the setters does not matter. The original label is
// kept because the capitals are made here.
void ReferralDialogField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    label_->setText(labelText_.toUpper());
    applyTextStyle(label_,
                   qv2Text(this, {.size = 10.5, .weight = weight::bold, .color = pal.muted(), .letterSpacing = 0.5}));
    const QColor red = pal.danger();
    input_->setFont(qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font()));
    input_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;"
                                         "padding:8px 12px;selection-background-color:%4;}"
                                         "QLineEdit:focus{border:1px solid %5;}")
                              .arg(css(pal.mainBg()), css(pal.text()), css(error_ ? red : pal.border()),
                                   css(withOpacity(QColor::fromRgba(brand::primary), 0.35)),
                                   css(error_ ? red : QColor::fromRgba(brand::primary))));
    errorLabel_->setText(error_.value_or(QString()));
    applyTextStyle(errorLabel_, qv2Text(this, {.size = 11.5, .weight = weight::semibold, .color = red}));
    errorLabel_->setVisible(error_.has_value());
}

void ReferralDialogField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Style sheet colours are fixed text and do not follow the palette, so they are written again.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        restyle();
}

// ---- ReferralDialogCard

ReferralDialogCard::ReferralDialogCard(int maxWidth, QWidget* parent) : QWidget(parent) { setMaximumWidth(maxWidth); }

void ReferralDialogCard::paintEvent(QPaintEvent*)
{
    // In sheet form nothing is painted, as the sheet has its own surface. Without a modal around
    // it the card still paints itself.
    const ResponsiveModal* modal = ResponsiveModal::of(this);
    if (modal && modal->form() == ResponsiveModal::Form::sheet)
        return;
    QPainter p(this);
    paintBox(p, QRectF(rect()), 16, Qv2Palette::of(this).card());
}

void ReferralDialogCard::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // refresh() is left to the subclass; the constructor does not call it, so a subclass fills in
    // its first texts itself.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ReferralDialogCard::closeWith(std::any result)
{
    // Without a modal around the card this does nothing and the result is dropped.
    if (ResponsiveModal* modal = ResponsiveModal::of(this))
        modal->finish(std::move(result));
}

// ---- ReferralIconTile

ReferralIconTile::ReferralIconTile(QString icon, int side, int iconSide, double radius, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSide_(iconSide), radius_(radius)
{
    setFixedSize(side, side);
}

void ReferralIconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor mint = QColor::fromRgba(brand::primary);
    paintBox(p, QRectF(rect()), radius_, withOpacity(mint, 0.12));
    // Centres the icon; dividing by 2.0 keeps halves, so a 20 px icon in a 41 px tile starts at
    // 10.5.
    const QRectF box((width() - iconSide_) / 2.0, (height() - iconSide_) / 2.0, iconSide_, iconSide_);
    paintIcon(p, icon_, box, mint);
}

} // namespace orv
