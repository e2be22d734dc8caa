/*
 * Draws the building blocks of the diagnostics page: cards, label and value rows, a switch and
 * buttons. Texts come in through setters or, for a card, from a function that refresh calls. Taps
 * arrive through the Qv2Hover base: the switch flips itself and then reports, while a button runs
 * the action it was last given. Colours of the painted shapes are read from the palette at paint
 * time, so update() is enough to redraw them.
 */
#include "features/diagnostics/presentation/pages/section_widgets.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace orv::diagnostics {

// ---- Section

Section::Section(std::function<QString()> title, QWidget* parent) : QWidget(parent), titleText_(std::move(title))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 16, 20, 18);
    col->setSpacing(12);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    col->addWidget(title_);
    // Created without a parent; addLayout below hands it to col. Children added through body() sit
    // 10 apart, and the first one 12 below the title.
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    col->addLayout(body_);
    refresh();
}

QString Section::title() const { return title_->text(); }

// Calls the title function again, so a new language shows only after this has run. The constructor
// calls it too, so the function must be callable from the start: an empty std::function would
// throw here.
void Section::refresh()
{
    title_->setText(locale().toUpper(titleText_()));
    applyTextStyle(title_, qv2Text(this, {.size = 12, .weight = weight::extraBold, .color = &Qv2Palette::muted,
                                          .letterSpacing = 0.8}));
    update();
}

void Section::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    // The half-pixel inset puts the outline on pixel centres and inside the widget: a 300 wide
    // card gets a box from 0.5 to 299.5.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, pal.card(), pal.cardBorder());
}

// ---- InfoRow

InfoRow::InfoRow(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    label_ = styledLabel(QString(), {}, this);
    label_->setFixedWidth(kLabelWidth);
    // A Latin value keeps to the start edge in Arabic too.
    value_ = styledLabel(QString(), {}, this, {.wrap = true, .startEdge = true, .selectable = true});
    value_->setCursor(Qt::IBeamCursor);
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1);
}

void InfoRow::setTexts(const QString& label, const QString& value)
{
    label_->setText(label);
    value_->setText(value);
    applyTextStyle(label_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    applyTextStyle(value_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::heading}));
}

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(std::function<void(bool)> onChanged, QWidget* parent)
    : Qv2Hover(parent), onChanged_(std::move(onChanged))
{
    setFixedSize(sizeHint());
    setOnTap([this] {
        // The state, its accessible value and the repaint request come before the callback, so
        // code run by onChanged_ already sees the new position in isOn() and may call setOn to put
        // it back.
        on_ = !on_;
        setAccessibleChecked(this, on_);
        update();
        if (onChanged_)
            onChanged_(on_);
    });
    setAccessibleRole(QAccessible::CheckBox);
    setAccessibleChecked(this, on_);
}

// Does not call onChanged_, so an owner can show a stored value or undo a tap without setting off
// another report.
void ToggleSwitch::setOn(bool on)
{
    on_ = on;
    setAccessibleChecked(this, on_);
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (on_)
        paintBox(p, track, track.height() / 2, QColor::fromRgba(brand::primary));
    else
        paintBox(p, track, track.height() / 2, pal.segTrack(), pal.btnGhostBorder());
    // The margin is 3 on each side: at a height of 22 the knob is 16 across, at x = 3 on the left
    // or 40 - 3 - 16 = 21 on the right.
    const double d = height() - 6;
    // The knob sits at the end of the line when on.
    const bool atRight = on_ != rtl::isRtl(this);
    const QRectF knob(atRight ? width() - 3 - d : 3, 3, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? QColor(Qt::white) : pal.segThumb());
    p.drawEllipse(knob);
}

// ---- VerboseToggleRow

VerboseToggleRow::VerboseToggleRow(std::function<void(bool)> onChanged, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_, 1);
    // The callback is moved on to the switch and the row keeps no copy, so taps go straight to the
    // caller.
    switch_ = new ToggleSwitch(std::move(onChanged), this);
    switch_->setObjectName(QStringLiteral("diagnosticsVerboseSwitch"));
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void VerboseToggleRow::setTitle(const QString& title)
{
    title_->setText(title);
    applyTextStyle(title_, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = Qv2Palette::of(this).heading()}));
    // The switch draws no text of its own, so it is named from the label, once the label's text is
    // set.
    nameByLabel(title_, switch_);
}

// ---- ActionButton

ActionButton::ActionButton(QString icon, bool primary, QWidget* parent)
    : Qv2Hover(parent), icon_(std::move(icon)), primary_(primary)
{
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyShadow();
}

// The size hint depends on the text, so the layout has to be told through updateGeometry(); a
// repaint alone would keep the old width.
void ActionButton::setLabel(const QString& label)
{
    label_ = label;
    updateGeometry();
    update();
}

void ActionButton::setAction(std::function<void()> action)
{
    // Goes first, because the cursor, the shadow and the next paint all ask hasTap().
    setOnTap(std::move(action));
    setCursor(hasTap() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    applyShadow();
    update();
}

// Runs again whenever the action changes. setGraphicsEffect deletes the effect installed before,
// so repeated calls do not pile up shadows, and no pointer to an old one may be kept.
void ActionButton::applyShadow()
{
    if (!primary_ || !hasTap()) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor c = QColor::fromRgba(brand::primary);
    c.setAlphaF(0.35);
    shadow->setColor(c);
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(14);
    setGraphicsEffect(shadow);
}

QSize ActionButton::sizeHint() const
{
    const double text = measureRow(this, {RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold}))})
                            .width();
    // The text rounded up, plus 16 for the icon, 8 for the gap and 36 for both sides together: a
    // text measuring 70.2 gives 71 + 60 = 131. The icon and gap must match the pieces drawn in
    // paintEvent.
    return {int(std::ceil(text)) + 16 + 8 + 36, 46};
}

void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool live = hasTap();
    // Set before anything is drawn, so the fill, icon and label fade alike.
    if (!live)
        p.setOpacity(0.55);
    const bool hover = live && hovered();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor iconColor, textColor;
    if (primary_) {
        paintBox(p, box, 12, QColor::fromRgba(hover ? brand::primaryDark : brand::primary));
        iconColor = textColor = Qt::white;
    } else {
        paintBox(p, box, 12, hover ? pal.hover() : pal.btnGhostBg(), pal.btnGhostBorder());
        iconColor = QColor::fromRgba(brand::primaryDark);
        textColor = pal.btnText();
    }
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(icon_, 16, iconColor), RowPiece::gap(8),
              RowPiece::text(label_, qv2Text(this, {.size = 14, .weight = weight::bold, .color = textColor}))});
}

void ActionButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // No colour is stored except in the shadow, which does not follow the palette, so a repaint is
    // enough. The label text itself changes only through setLabel.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        update();
}

} // namespace orv::diagnostics
