/*
 * Builds the day's payment receipt, its loading placeholder and the day chip of the header. The
 * receipt lays out labels once in its constructor and paints just the card behind them, while the
 * placeholder and the chip paint all their content themselves. Receipt and chip take their day
 * text from one formatter, and the caller hands in the current time, so nothing here reads a
 * clock. The dashed divider and the dotted leader share one spacing function that places whole
 * items from edge to edge.
 */
#include "features/payments/presentation/widgets/payment_summary_receipt.h"

#include "core/booking/same_day.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace orv {

namespace {

constexpr double kDashWidth = 5;
constexpr double kDashPitch = 9;
constexpr double kDot = 1.5;
constexpr double kDotPitch = 6.5;
constexpr double kCardRadius = 16;
const QMargins kCardPadding(24, 22, 24, 22);

// Left edges of `count` items of `item` width spread evenly over `width`.
double spreadX(int index, int count, double item, double width)
{
    // A single item sits at the left edge; without this case the division below would be by zero.
    if (count <= 1)
        return 0;
    // The first item starts at 0 and the last one ends at the full width. For dashes of 5 over 100
    // px the count is 11, the step is 95 / 10 = 9.5, and the last dash covers 95 to 100.
    return index * (width - item) / (count - 1);
}

QString calendarIcon() { return QStringLiteral("calendar"); }

// A row of the receipt: label, dotted leader, value; the leader's dots sit
// on the texts' baseline.
QWidget* receiptLine(QWidget* parent, bool dark, QLabel*& label, QLabel*& value, const QString& labelText,
                     const QString& valueText, const QColor& valueColor)
{
    const Qv2Palette pal(dark);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    label = styledLabel(labelText, qv2Text(parent, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::text}), row);
    value = styledLabel(valueText,
                        qv2Tabular(qv2Text(parent, {.size = 14, .weight = weight::bold, .color = valueColor})), row);
    // The leader takes its height and baseline from the label's font. As all three widgets are
    // aligned to the bottom of the row, equal heights put the dots level with the label's
    // baseline.
    const QFontMetrics fm(label->font());
    auto* leader = new ReceiptDotLeader(dark, fm.ascent(), row);
    leader->setFixedHeight(fm.height());
    layout->addWidget(label, 0, Qt::AlignBottom);
    // The stretch of 1 gives the leader all the width the two texts leave over, which pushes the
    // value to the trailing edge.
    layout->addWidget(leader, 1, Qt::AlignBottom);
    layout->addWidget(value, 0, Qt::AlignBottom);
    return row;
}

} // namespace

QString formatPaymentDay(const QLocale& locale, const QDateTime& day, const QDateTime& now)
{
    if (reservationSameDay(day, now))
        return AppLocalizations::of(locale).paymentsToday();
    return DateTimeLocalization::toLocalized(day.date(), locale, u"yMMMd");
}

QString paymentMoney(qint64 amount, const QLocale& locale)
{
    return NumLocalization::toLocalized(amount, locale) + QLatin1Char(' ') +
           AppLocalizations::of(locale).paymentsCurrency();
}

ReceiptDashedDivider::ReceiptDashedDivider(bool isDark, QWidget* parent) : QWidget(parent), dark_(isDark)
{
    setFixedHeight(1);
}

// The pitch is a minimum, since rounding down leaves spare width that spreadX() shares out: 300 px
// give 33 dashes, 8 px give none.
int ReceiptDashedDivider::countFor(double width) { return width > 0 ? int(std::floor(width / kDashPitch)) : 0; }

void ReceiptDashedDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int n = count();
    const QColor color = Qv2Palette(dark_).divider();
    for (int i = 0; i < n; ++i)
        p.fillRect(QRectF(spreadX(i, n, kDashWidth, width()), 0, kDashWidth, 1), color);
}

ReceiptDotLeader::ReceiptDotLeader(bool isDark, int baseline, QWidget* parent)
    : QWidget(parent), dark_(isDark), baseline_(baseline)
{
    // With no minimum width the leader gives way first when the texts are long; under 6.5 px it
    // draws no dots.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int ReceiptDotLeader::countFor(double width) { return width > 0 ? int(std::floor(width / kDotPitch)) : 0; }

void ReceiptDotLeader::paintEvent(QPaintEvent*)
{
    const int n = count();
    if (n == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qv2Palette(dark_).mutedLight());
    // The dot's lower edge touches the baseline: with a baseline of 13 it spans 11.5 to 13.
    const double y = baseline_ - kDot;
    for (int i = 0; i < n; ++i)
        p.drawEllipse(QRectF(spreadX(i, n, kDot, width()), y, kDot, kDot));
}

// Texts and colours are fixed here and have no setters, so another summary, day, theme or language
// needs a new receipt. The language is the widget's own locale, taken over from the parent, which
// must therefore carry it before this runs.
PaymentSummaryReceipt::PaymentSummaryReceipt(const PaymentSummary& summary, bool isDark, const QDateTime& day,
                                             const QDateTime& now, QWidget* parent)
    : QWidget(parent), dark_(isDark)
{
    const QLocale loc = locale();
    const auto& l10n = AppLocalizations::of(loc);
    const Qv2Palette pal(isDark);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(kCardPadding);
    col->setSpacing(0);

    // Capitals are applied outside Arabic only, as Arabic script has no letter case.
    heading_ = styledLabel(isArabicLocale(loc) ? l10n.paymentsReceiptHeading() : l10n.paymentsReceiptHeading().toUpper(),
                           qv2Text(this, {.size = 11.5, .weight = weight::bold, .color = &Qv2Palette::heading,
                                          .letterSpacing = 1.6}),
                           this);
    day_ = styledLabel(formatPaymentDay(loc, day, now), qv2Text(this, {.size = 13, .color = &Qv2Palette::muted}), this);
    col->addWidget(heading_);
    col->addSpacing(4);
    col->addWidget(day_);
    col->addSpacing(18);
    col->addWidget(new ReceiptDashedDivider(isDark, this));
    col->addSpacing(16);

    const QColor plain = pal.heading();
    // Gives text and colour together. A refund of 250 reads as a minus sign before the amount, in
    // red; a refund of 0 has no sign and the plain colour, so a day without refunds shows no red.
    auto refund = [&](qint64 amount) {
        return amount > 0 ? std::pair(QStringLiteral("-") + paymentMoney(amount, loc), pal.pillRed().fg)
                          : std::pair(paymentMoney(amount, loc), plain);
    };
    const auto cashRefund = refund(summary.cashRefunded);
    const auto cardRefund = refund(summary.cardRefunded);
    // The order is the one lineLabel() and lineValue() are indexed by. A further row needs a
    // higher kLineCount, or the initializer no longer compiles; a row too few would leave an empty
    // line at the end.
    const struct {
        QString label;
        QString value;
        QColor color;
    } lines[kLineCount] = {
        {l10n.paymentsCashCollected(), paymentMoney(summary.cashCollected, loc), plain},
        {l10n.paymentsCardCollected(), paymentMoney(summary.cardCollected, loc), plain},
        {l10n.paymentsCashRefunded(), cashRefund.first, cashRefund.second},
        {l10n.paymentsCardRefunded(), cardRefund.first, cardRefund.second},
        {l10n.paymentsVisits(), NumLocalization::toLocalized(summary.entryCount, loc), plain},
        {l10n.paymentsFreeVisits(), NumLocalization::toLocalized(summary.freeVisits, loc), plain},
    };
    for (int i = 0; i < kLineCount; ++i) {
        // The gap goes before each row but the first, so the space to the dividers stays at the 16
        // px set around the loop.
        if (i > 0)
            col->addSpacing(12);
        col->addWidget(receiptLine(this, isDark, labels_[i], values_[i], lines[i].label, lines[i].value,
                                   lines[i].color));
    }

    col->addSpacing(16);
    col->addWidget(new ReceiptDashedDivider(isDark, this));
    col->addSpacing(16);

    auto* net = new QHBoxLayout;
    net->setContentsMargins(0, 0, 0, 0);
    netLabel_ = styledLabel(isArabicLocale(loc) ? l10n.paymentsNet() : l10n.paymentsNet().toUpper(),
                            qv2Text(this, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::heading,
                                           .letterSpacing = 1.6}),
                            this);
    netValue_ = styledLabel(paymentMoney(summary.net, loc),
                            qv2Tabular(qv2Text(this, {.size = 23, .weight = weight::extraBold,
                                                      .color = pal.greenChip().fg})),
                            this);
    // Both texts on one baseline: the smaller one is lifted by the
    // difference of their descents.
    const int lift = QFontMetrics(netValue_->font()).descent() - QFontMetrics(netLabel_->font()).descent();
    // With descents of 6 and 3 the label gets a bottom margin of 3. The lower bound of 0 avoids a
    // negative margin if the fonts' descents were ever the other way round.
    netLabel_->setContentsMargins(0, 0, 0, std::max(0, lift));
    net->addWidget(netLabel_, 0, Qt::AlignBottom);
    net->addStretch(1);
    net->addWidget(netValue_, 0, Qt::AlignBottom);
    col->addLayout(net);
}

void PaymentSummaryReceipt::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal(dark_);
    // Half a pixel inwards on each side, so that a 1 px outline centred on this rectangle covers
    // whole pixels and is not cut off at the widget's edge.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, pal.card(), pal.cardBorder());
}

// The animation runs phase_ from 0 to 1 every 1.4 seconds without end, and each step repaints. It
// is a child of the widget and goes with it. With motion switched off it never starts, phase_
// stays 0 and the bars are drawn with a still band.
PaymentSummaryReceiptSkeleton::PaymentSummaryReceiptSkeleton(bool isDark, QWidget* parent)
    : QWidget(parent), dark_(isDark), shimmer_(new QVariantAnimation(this))
{
    // The bars stand at fixed heights and do not shrink, so a layout must not squeeze the widget
    // below its hint.
    setMinimumHeight(sizeHint().height());
    shimmer_->setStartValue(0.0);
    shimmer_->setEndValue(1.0);
    shimmer_->setDuration(1400);
    shimmer_->setLoopCount(-1);
    connect(shimmer_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toDouble();
        update();
    });
    if (Motion::enabled())
        shimmer_->start();
}

void PaymentSummaryReceiptSkeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal(dark_);
    const QRectF all(rect());
    paintBox(p, all.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, pal.card(), pal.cardBorder());

    // A light band sweeps across the bars, from the leading edge.
    const double w = width();
    // The centre of the band as a share of the width, mirrored for right-to-left. At 420 px and
    // phase 0.5 the band runs from 84 to 336; beyond its ends the gradient keeps the resting
    // colour.
    const double mid = rtl::isRtl(this) ? 1 - phase_ : phase_;
    QLinearGradient band((mid - 0.3) * w, 0, (mid + 0.3) * w, 0);
    band.setColorAt(0, pal.hover());
    band.setColorAt(0.5, pal.btnHover());
    band.setColorAt(1, pal.hover());
    p.setPen(Qt::NoPen);
    // One brush in widget coordinates serves all bars, so the band crosses them as a single sweep
    // instead of starting anew in each.
    p.setBrush(band);

    const double left = kCardPadding.left();
    const double inner = w - kCardPadding.left() - kCardPadding.right();
    // Takes x as in a left-to-right layout; rtl::visual() mirrors the rectangle within the widget.
    // The radius of half the height makes the ends round.
    auto bar = [&](double x, double y, double barWidth, double height) {
        p.drawRoundedRect(rtl::visual(layoutDirection(), all, QRectF(x, y, barWidth, height)), height / 2,
                          height / 2);
    };
    // Places a bar by its far edge: at 420 px the inner width is 372, so a bar of 74 starts at 24
    // + 372 - 74 = 322 and ends at 396.
    auto trailing = [&](double y, double barWidth, double height) {
        bar(left + inner - barWidth, y, barWidth, height);
    };
    // y is the top of the next bar: 22 for the heading, 43 for the day, 83 for the first row, then
    // 34 per row, which leaves 237 for the net.
    double y = kCardPadding.top();
    bar(left, y, 128, 11);
    y += 21;
    bar(left, y, 84, 10);
    y += 40;
    for (int i = 0; i < 4; ++i) {
        bar(left, y, 132, 12);
        trailing(y, 74, 12);
        y += 34;
    }
    y += 18;
    // The offset of 6 centres the 12 px label bar on the 24 px value bar: both have their middle
    // 12 px below y.
    bar(left, y + 6, 46, 12);
    trailing(y, 138, 24);
}

PaymentDateChipV2::PaymentDateChipV2(const QDateTime& day, const QDateTime& now, bool isDark,
                                     std::function<void()> onTap, QWidget* parent)
    : Qv2Hover(parent), day_(day), now_(now), dark_(isDark)
{
    setOnTap(std::move(onTap));
    setTapCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
}

// The chip compares the day with the stored now, not with a clock. After midnight it goes on
// showing "today" until this is called with the new time. The new text may be wider or narrower,
// hence updateGeometry() besides the repaint.
void PaymentDateChipV2::setDay(const QDateTime& day, const QDateTime& now)
{
    day_ = day;
    now_ = now;
    updateGeometry();
    update();
}

// Colours do not affect the width, so a repaint is enough.
void PaymentDateChipV2::setDark(bool isDark)
{
    dark_ = isDark;
    update();
}

QString PaymentDateChipV2::text() const { return formatPaymentDay(locale(), day_, now_); }

namespace {
// Both sizeHint() and paintEvent() use these pieces, so the width asked for always fits what is
// drawn. A change to an icon, gap or font belongs here.
RowPieces chipPieces(const QWidget* chip, const QString& text, const Qv2Palette& pal)
{
    return {RowPiece::icon(calendarIcon(), 17, pal.greenChip().fg), RowPiece::gap(9),
            RowPiece::text(text, qv2Text(chip, {.size = 13.5, .weight = weight::bold, .color = &Qv2Palette::heading})),
            RowPiece::gap(8), RowPiece::icon(icons::chevronDown(), 14, pal.muted())};
}
} // namespace

QSize PaymentDateChipV2::sizeHint() const
{
    const QSizeF content = measureRow(this, chipPieces(this, text(), Qv2Palette(dark_)));
    // The 28 is the 14 px inset that paintEvent() leaves on each side and must change with it.
    // Rounding up keeps a fraction from cutting the text: a content of 100.2 gives 129.
    return {int(std::ceil(content.width())) + 28, 44};
}

void PaymentDateChipV2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal(dark_);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, hovered() ? pal.hover() : pal.card(),
             pal.cardBorder());
    paintRow(p, this, QRectF(rect()).adjusted(14, 0, -14, 0), chipPieces(this, text(), pal));
}

void PaymentDateChipV2::changeEvent(QEvent* e)
{
    // The day's wording follows the locale and its width also the font, so either change needs a
    // new size. The base class gets every event, these two included.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    Qv2Hover::changeEvent(e);
}

} // namespace orv
