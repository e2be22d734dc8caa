/*
 * Builds the labelled text field and the card base that referral dialogs are made of. The field
 * keeps its label and error as state, and restyle() derives the texts, fonts and style sheet from
 * them, so a setter and a palette or language change take the same path. The card passes those
 * changes to its derived class through refresh(), and hands its result to the modal found around
 * it.
 */
#include "features/referral_kit/presentation/entry/referral_kit_dialog_parts.h"

#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace orv {

namespace {
// The form with alpha is needed for translucent colours: the plain name() would drop the alpha and
// turn the 0.35 mint of the selection opaque.
QString referralFieldCss(const QColor& c) { return c.name(QColor::HexArgb); }
} // namespace

// ---- ReferralFormField

ReferralFormField::ReferralFormField(QWidget* prefix, QWidget* parent, ReferralFieldLook look)
    : QWidget(parent), look_(std::move(look))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_);
    column->addSpacing(look_.labelGap);
    input_ = new QLineEdit(this);
    // textChanged also fires when code sets the text, so changed() is not limited to typing.
    connect(input_, &QLineEdit::textChanged, this, &ReferralFormField::changed);
    if (prefix) {
        // The dial chip stays at the left in Arabic as well.
        auto* row = new QWidget(this);
        keepLeftToRight(row);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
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
    // A hidden label takes no room in the column, so the field grows by the message's height only
    // while an error is set.
    errorLabel_->hide();
    column->addWidget(errorLabel_);
    restyle();
}

QString ReferralFormField::text() const { return input_->text(); }

void ReferralFormField::setLabel(QString label)
{
    labelText_ = std::move(label);
    restyle();
}

void ReferralFormField::setHint(const QString& hint) { input_->setPlaceholderText(hint); }

void ReferralFormField::setError(std::optional<QString> error)
{
    // No error and an empty error are different values: an empty string still turns the border red
    // and shows the label without text.
    if (error == error_)
        return;
    error_ = std::move(error);
    restyle();
}

void ReferralFormField::restyle()
{
    const Qv2Palette pal = Qv2Palette::of(this);
    label_->setText(labelText_.toUpper());
    applyTextStyle(label_, qv2Text(this, {.size = look_.labelSize, .weight = weight::bold, .color = &Qv2Palette::muted,
                                          .letterSpacing = look_.labelLetterSpacing}));
    const QColor red = look_.dangerRed ? pal.danger() : pal.pillRed().fg;
    const QColor mint = QColor::fromRgba(brand::primary);
    input_->setFont(qv2Text(this, {.size = look_.inputSize, .weight = weight::medium}).font(font()));
    // The first rule is left without its closing brace so that the selection colour can still join
    // it; the focus part below closes it.
    QString sheet = QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:%4;")
                        .arg(referralFieldCss(pal.mainBg()), referralFieldCss(pal.text()),
                             referralFieldCss(error_ ? red : pal.border()), look_.padding);
    if (look_.tintSelection)
        sheet += QStringLiteral("selection-background-color:%1;").arg(referralFieldCss(withOpacity(mint, 0.35)));
    // The focus rule overrides the plain border, so it has to repeat the red, or focusing a field
    // with an error would turn it mint.
    sheet += QStringLiteral("}QLineEdit:focus{border:1px solid %1;}").arg(referralFieldCss(error_ ? red : mint));
    // Placed last so that it wins over the rules before it: a disabled input loses the red border
    // even while its message stays visible.
    if (look_.plainDisabledBorder)
        sheet += QStringLiteral("QLineEdit:disabled{border:1px solid %1;}").arg(referralFieldCss(pal.border()));
    input_->setStyleSheet(sheet);
    errorLabel_->setText(error_.value_or(QString()));
    applyTextStyle(errorLabel_, qv2Text(this, {.size = look_.errorSize, .weight = weight::semibold, .color = red}));
    errorLabel_->setVisible(error_.has_value());
}

void ReferralFormField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        restyle();
}

// ---- ReferralDialogSurface

ReferralDialogSurface::ReferralDialogSurface(int maxWidth, QWidget* parent) : QWidget(parent)
{
    markModalCard(this);
    setMaximumWidth(maxWidth);
}

void ReferralDialogSurface::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The constructor cannot reach the derived refresh(), so a derived card has to fill in its
    // texts once itself; this covers later changes.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ReferralDialogSurface::closeWith(std::any result)
{
    // Without a modal around the card nothing happens and the result is dropped.
    if (ResponsiveModal* modal = ResponsiveModal::of(this))
        modal->finish(std::move(result));
}

} // namespace orv
