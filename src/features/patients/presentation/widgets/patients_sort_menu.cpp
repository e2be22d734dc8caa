/*
 * Paints a button showing the current sort and opens a popup with one row for each choice.
 * Choosing a row closes the popup and calls onChoose_ but leaves current_ alone: the owner answers
 * with setCurrent(), which changes the face. The label decides the width, so whatever alters it
 * also calls updateGeometry(). Hover and active looks are two animated values that paintEvent()
 * blends together.
 */
#include "features/patients/presentation/widgets/patients_sort_menu.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace orv {

namespace {

// The order of the rows in the popup. A new sort needs an entry here and a label in
// patientsSortLabel().
constexpr PatientsSort kSorts[] = {PatientsSort::defaultOrder, PatientsSort::nameAsc,        PatientsSort::nameDesc,
                                   PatientsSort::ageAsc,       PatientsSort::ageDesc,        PatientsSort::lastVisitNewest,
                                   PatientsSort::lastVisitOldest};

const AppLocalizations& patientsSortMenuTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

QColor accent() { return QColor::fromRgba(brand::primary); }

} // namespace

QString patientsSortLabel(const AppLocalizations& l10n, PatientsSort sort)
{
    // There is no default case, so a compiler can warn about a sort without a label; the return
    // after the switch covers values outside the enum.
    switch (sort) {
    case PatientsSort::defaultOrder:
        return l10n.patientsSortDefault();
    case PatientsSort::nameAsc:
        return l10n.patientsSortNameAsc();
    case PatientsSort::nameDesc:
        return l10n.patientsSortNameDesc();
    case PatientsSort::ageAsc:
        return l10n.patientsSortAgeAsc();
    case PatientsSort::ageDesc:
        return l10n.patientsSortAgeDesc();
    case PatientsSort::lastVisitNewest:
        return l10n.patientsSortLastVisitNewest();
    case PatientsSort::lastVisitOldest:
        return l10n.patientsSortLastVisitOldest();
    }
    return l10n.patientsSortDefault();
}

PatientsSortMenu::PatientsSortMenu(bool dark, int height, PatientsSort current,
                                   std::function<void(PatientsSort)> onChoose, QWidget* parent)
    : QWidget(parent), dark_(dark), height_(height), current_(current), onChoose_(std::move(onChoose))
{
    setObjectName(QStringLiteral("PatientsSortMenu"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hover_ = new AnimatedValue(this, 0, kFadeMs, QEasingCurve::OutCubic, [this](double) { update(); });
    // Starts at its end value, so a menu created with a sort already active does not fade in.
    activeness_ = new AnimatedValue(this, active() ? 1 : 0, kFadeMs, QEasingCurve::OutCubic, [this](double) { update(); });
    setToolTip(patientsSortMenuTexts(this).patientsSort());
}

void PatientsSortMenu::setCurrent(PatientsSort sort)
{
    // onChoose_ is not called from here, so an owner can pass in the sort on each state change
    // without starting a loop.
    if (sort == current_)
        return;
    current_ = sort;
    activeness_->animateTo(active() ? 1 : 0);
    // The label is part of sizeHint(), so the layout has to ask for it again.
    updateGeometry();
    update();
}

void PatientsSortMenu::setDark(bool dark)
{
    dark_ = dark;
    update();
}

QString PatientsSortMenu::faceText() const
{
    return active() ? patientsSortLabel(patientsSortMenuTexts(this), current_) : patientsSortMenuTexts(this).patientsSort();
}

// Asks for room for the full label, up to kMaxWidth. The width is rounded up, as rounding down
// could cost the label its last letters; the extra 32 is the side padding that paintEvent()
// subtracts again.
QSize PatientsSortMenu::sizeHint() const
{
    const TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::bold});
    const QSizeF row = measureRow(this, {RowPiece::icon(QStringLiteral("arrow-up-down"), 16, Qt::black), RowPiece::gap(8),
                                         RowPiece::text(faceText(), style), RowPiece::gap(6),
                                         RowPiece::icon(icons::chevronDown(), 15, Qt::black)});
    return {std::min(kMaxWidth, int(std::ceil(row.width())) + 32), height_};
}

void PatientsSortMenu::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = activeness_->value();
    // The hover tone is mixed first and the active fill over it, so at a = 1 the hover no longer
    // shows.
    const QColor idle = blendColors(pal.card(), pal.hover(), hover_->value());
    const QColor fill = blendColors(idle, withOpacity(accent(), 0.12), a);
    const QColor border = blendColors(pal.searchBorder(), accent(), a);
    const double borderWidth = 1.0 + 0.5 * a;
    const double inset = borderWidth / 2;
    paintBox(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), 14, fill, border, borderWidth);
    const QColor fg = blendColors(pal.text(), accent(), a);
    const TextStyle style = qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = fg});
    // The label is cut so the icons keep their place.
    const double room = width() - 32 - 16 - 8 - 6 - 15;
    // room is the width less the padding, icons and gaps, 77 in all: a button 138 wide leaves 61
    // for the text. A narrower button gives 0 at worst, never a negative width.
    const QString label =
        QFontMetricsF(style.font(font())).elidedText(faceText(), Qt::ElideRight, std::max(0.0, room));
    paintRow(p, this, QRectF(rect()),
             {RowPiece::icon(QStringLiteral("arrow-up-down"), 16, fg), RowPiece::gap(8), RowPiece::text(label, style),
              RowPiece::gap(6), RowPiece::icon(icons::chevronDown(), 15, fg)});
}

void PatientsSortMenu::enterEvent(QEnterEvent*) { hover_->animateTo(1); }
void PatientsSortMenu::leaveEvent(QEvent*) { hover_->animateTo(0); }

void PatientsSortMenu::mouseReleaseEvent(QMouseEvent* e)
{
    // Opens on release, so dragging off the button before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        openPopup();
}

void PatientsSortMenu::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange) {
        // The tooltip is stored text and does not follow the language by itself.
        setToolTip(patientsSortMenuTexts(this).patientsSort());
        updateGeometry();
        update();
    }
}

QWidget* PatientsSortMenu::openPopup()
{
    if (popup_)
        popup_->close();
    const Qv2Palette pal(dark_);
    auto* popup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setObjectName(QStringLiteral("PatientsSortMenuPopup"));
    // Each opening builds a new popup, which deletes itself on closing.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The popup is a window of its own, so it is given the direction and locale of the button. The
    // row painters read the direction back from the frame inside it.
    popup->setLayoutDirection(layoutDirection());
    popup->setLocale(locale());
    auto* frame = new Qv2HoverBox([pal](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, pal.pickerBg(), pal.border());
    }, popup);
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    const AppLocalizations& l10n = patientsSortMenuTexts(this);
    // Starts at the button's width, so the popup is never narrower than the button.
    int widest = width();
    for (const PatientsSort sort : kSorts) {
        const bool chosen = sort == current_;
        const QString label = patientsSortLabel(l10n, sort);
        const TextStyle style = qv2Text(this, {.size = 13.5, .weight = chosen ? weight::bold : weight::semibold,
                                               .color = chosen ? accent() : pal.text()});
        // The colours and label are copied in, so an open popup keeps the look it was opened with.
        auto* row = new Qv2HoverBox([frame, label, style, chosen, pal](QPainter& p, const QRect& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            // The chosen row keeps its tint under the pointer and shows no hover tone.
            if (chosen)
                paintBox(p, QRectF(r), 9, withOpacity(accent(), 0.12));
            else if (hovered)
                paintBox(p, QRectF(r), 9, pal.btnHover());
            const bool rtl = frame->layoutDirection() == Qt::RightToLeft;
            const QRectF box = QRectF(r).adjusted(14, 0, -14, 0);
            QRectF text = box;
            if (chosen) {
                // The check mark sits at the end of the line. In a left-to-right row 200 wide it
                // spans 170 to 186, and the text stops at 162, which leaves a gap of 8.
                const QRectF check(rtl ? box.left() : box.right() - 16, box.center().y() - 8, 16, 16);
                paintIcon(p, icons::check(), check, accent());
                text = rtl ? box.adjusted(24, 0, 0, 0) : box.adjusted(0, 0, -24, 0);
            }
            paintRow(p, frame, text, {RowPiece::text(label, style)}, false);
        }, frame);
        row->setObjectName(QStringLiteral("sort-%1").arg(int(sort)));
        row->setFixedHeight(height_);
        row->setOnTap([this, sort] { choose(sort); });
        column->addWidget(row);
        // Room for the text plus 28 for the row's side padding, 24 for the check mark and its gap,
        // and 8 for the column margins. A label measuring 100.2 needs 101 + 60 = 161.
        widest = std::max(widest, int(std::ceil(measureRow(this, {RowPiece::text(label, style)}).width())) + 28 + 24 + 8);
    }
    popup->setFixedWidth(widest);
    // Settles the height from the rows. It has to come before the mask, which is cut from the
    // final rectangle.
    popup->adjustSize();
    // Rounded without a compositor: the corners are cut, not see-through.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(popup->rect()), 12, 12);
    popup->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    // Lines the popup up with the end edge of the button: 200 wide under a button of 120, it
    // starts at x = -80. In right-to-left layouts the left edges meet instead.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - widest;
    popup->move(mapToGlobal(QPoint(x, height() + 4)));
    popup_ = popup;
    popup->show();
    return popup;
}

void PatientsSortMenu::choose(PatientsSort sort)
{
    // Closed before the callback, which may lead the owner to replace this menu. Nothing of the
    // object is used after onChoose_ returns.
    if (popup_)
        popup_->close();
    if (onChoose_)
        onChoose_(sort);
}

} // namespace orv
