/*
 * Draws the bar at the top of the visit page and the parts it is built from. The bar lays out a
 * back button, a pill with the waiting count and an end space for help, and hands the back
 * callback on to the button. Colours come from a dark flag fixed at construction, and most shapes
 * and texts are painted by hand, so the sizes set in the constructors must agree with what the
 * paint code draws. A pill without a count holds a pulsing block, whose animation repaints it for
 * as long as it lives.
 */
#include "features/active_visit/presentation/widgets/visit_top_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/widgets/app_snackbar.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {
constexpr int kPulseMs = 1200;

// Runs a pulse back and forth for as long as its owner lives (at rest when motion is off).
AnimatedValue* pulse(QWidget* owner)
{
    // A child of the owner, so it goes when the owner goes, and its callback never outlives the
    // widget it repaints.
    auto* value = new AnimatedValue(owner, 0, kPulseMs, QEasingCurve::InOutQuad, [owner](double) { owner->update(); });
    // The function hands itself to animateTo() as the follow-up, so it must sit at a lasting
    // address. The target starts at 0, so the first run goes to 1, the next back to 0, and so on.
    auto* again = new std::function<void()>;
    *again = [value, again] { value->animateTo(value->target() > 0.5 ? 0 : 1, *again); };
    // Nothing else owns the function on the heap; it is freed together with the value that calls
    // it.
    QObject::connect(value, &QObject::destroyed, [again] { delete again; });
    // Looked at once, when the pulse is made. With motion off the value stays at 0 and the block
    // keeps its first colour.
    if (Motion::enabled())
        (*again)();
    return value;
}

// Blends each channel in a straight line: t = 0 gives the first colour, 0.5 the midpoint, 1 the
// second. Alpha is not blended, so the result is opaque.
QColor pulseColor(bool dark, double t)
{
    const Qv2Palette pal(dark);
    const QColor a = pal.compNumBg();
    const QColor b = pal.divider();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}
} // namespace

VisitBackButton::VisitBackButton(bool dark, std::function<void()> onBack, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("visitBackButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& l = AppLocalizations::of(locale());
    const QString label = l.visitBackToQueue();
    // Paints the square and the label as one surface, which makes the whole row one tap target.
    // The label begins 46 px in: the 36 px square and a gap of 10. In a right-to-left layout the
    // square, the chevron and the text rectangle change sides by hand.
    row_ = new Qv2HoverBox(
        [this, dark, label](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal(dark);
            p.setRenderHint(QPainter::Antialiasing);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF square(rtl ? r.right() - 36 : r.left(), r.center().y() - 18, 36, 36);
            paintBox(p, square, 9, hovered ? pal.hover() : pal.card(), pal.border());
            // 9 px off each side of the 36 px square leaves an 18 px icon.
            paintIcon(p, rtl ? icons::chevronRight() : icons::chevronLeft(), square.adjusted(9, 9, -9, -9),
                      hovered ? pal.text() : pal.muted());
            const QFont f = qv2Text(this, {.size = 13, .weight = weight::medium}).font(font());
            p.setFont(f);
            p.setPen(pal.muted());
            const QRectF text = rtl ? QRectF(r.left(), r.top(), r.width() - 46, r.height())
                                    : QRectF(r.left() + 46, r.top(), r.width() - 46, r.height());
            // AlignAbsolute stops Qt from mirroring left and right itself, which would undo the
            // side already chosen here.
            p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, label);
        },
        this);
    row_->setAccessibleName(label);
    row_->setOnTap(std::move(onBack));
    // Measured in the same font the painter uses, or the label would not fit. A label 90 px wide
    // gives 46 + 90 + 4 = 140.
    const QFontMetrics fm(qv2Text(this, {.size = 13, .weight = weight::medium}).font(font()));
    row_->setFixedSize(46 + fm.horizontalAdvance(label) + 4, 40);
    layout->addWidget(row_);
}

// A width or height of zero or less is left unfixed, so the parent's layout decides that side.
PulsingBlock::PulsingBlock(bool dark, QSize size, double radius, QWidget* parent)
    : QWidget(parent), dark_(dark), radius_(radius), pulse_(pulse(this))
{
    setObjectName(QStringLiteral("pulsingBlock"));
    if (size.width() > 0)
        setFixedWidth(size.width());
    if (size.height() > 0)
        setFixedHeight(size.height());
}

void PulsingBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), radius_, pulseColor(dark_, pulse_->value()));
}

WaitingCountPill::WaitingCountPill(bool dark, std::optional<int> count, QWidget* parent)
    : QWidget(parent), dark_(dark), count_(count)
{
    setObjectName(QStringLiteral("waitingCountPill"));
    // Without a count the pill is only a holder for the pulsing block, and paintEvent() draws
    // nothing. The count is never changed after construction, so a new count takes a new pill.
    if (!count_) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PulsingBlock(dark, {124, 34}, 17, this));
        setFixedSize(124, 34);
        return;
    }
    const QFontMetrics bold(qv2Text(this, {.size = 13, .weight = weight::bold}).font(font()));
    const QFontMetrics plain(qv2Text(this, {.size = 13}).font(font()));
    const auto& l = AppLocalizations::of(locale());
    // Start space, icon, gap, both texts and end space, in the order paintEvent() lays out the
    // pieces. A number 20 wide and a text 100 wide give 16 + 18 + 8 + 20 + 100 + 18 = 180. The
    // number is bold and the text is not, so each is measured in its own font.
    setFixedSize(16 + 18 + 8 + bold.horizontalAdvance(NumLocalization::toLocalized(*count_, locale()))
                     + plain.horizontalAdvance(l.visitPatientsWaiting()) + 18,
                 34);
    setAccessibleName(text());
}

// Joins the number and the text with nothing between them, so any space must be part of the
// localized text.
QString WaitingCountPill::text() const
{
    if (!count_)
        return {};
    return NumLocalization::toLocalized(*count_, locale()) + AppLocalizations::of(locale()).visitPatientsWaiting();
}

void WaitingCountPill::paintEvent(QPaintEvent*)
{
    if (!count_)
        return;
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in by 0.75, half the 1.5 border, so that the outline is not cut at the widget's edge.
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), height() / 2.0, pal.card(), pal.border(), 1.5);
    const auto& l = AppLocalizations::of(locale());
    const RowPieces pieces{
        RowPiece::icon(QStringLiteral("users"), 18, QColor::fromRgba(brand::primary)), RowPiece::gap(8),
        RowPiece::text(NumLocalization::toLocalized(*count_, locale()),
                       qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text})),
        RowPiece::text(l.visitPatientsWaiting(), qv2Text(this, {.size = 13, .color = &Qv2Palette::muted}))};
    paintRow(p, this, rect(), pieces);
}

// waiting has three cases: an empty outer value leaves out the pill and the end space, an outer
// value holding an empty one shows the placeholder, and a number shows the count. Passing
// std::nullopt means the first case. help is used only when there is a count slot.
VisitTopBar::VisitTopBar(bool dark, std::optional<std::optional<int>> waiting, std::function<void()> onBack,
                         QWidget* parent, std::optional<HelpSupportDeps> help)
    : QWidget(parent), dark_(dark)
{
    setObjectName(QStringLiteral("visitTopBar"));
    keepSnackbarsBelow(this);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    // The 1 px at the bottom keeps the content off the divider that paintEvent() draws there.
    row->setContentsMargins(16, 0, 16, 1);
    back_ = new VisitBackButton(dark, std::move(onBack), this);
    row->addWidget(back_);
    row->addStretch(1);
    if (waiting) {
        pill_ = new WaitingCountPill(dark, *waiting, this);
        row->addWidget(pill_);
        row->addStretch(1);
        // Added with or without help, so the pill keeps its place in both cases. The equal
        // stretches centre the pill between the back button and this space.
        auto* end = new QWidget(this);
        end->setFixedWidth(120);
        auto* endRow = new QHBoxLayout(end);
        endRow->setContentsMargins(0, 0, 0, 0);
        endRow->addStretch(1);
        if (help) {
            help_ = new HelpSupportIconButton(40, *help, end);
            help_->setObjectName(QStringLiteral("visitHelpButton"));
            endRow->addWidget(help_);
        }
        row->addWidget(end);
    }
}

void VisitTopBar::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.fillRect(rect(), pal.card());
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.divider());
}

} // namespace orv
