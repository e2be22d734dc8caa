/*
 * Paints an amber band with a clock, the visit date and a read-only badge, and plays one entrance
 * when it is made. The outer widget has a fixed height while its content child slides and fades
 * inside it. A single linear value, entrance_, drives both effects through place(), which also
 * runs on each resize to keep the content at full width.
 */
#include "features/active_visit/presentation/widgets/history_banner.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

class BannerContent final : public QWidget {
public:
    BannerContent(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {}
    // An empty widget that only reserves the icon's place in the layout; paintEvent() draws the
    // clock at its geometry.
    QWidget* icon = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Qv2Pill amber = Qv2Palette(dark_).pillAmber();
        QPainter p(this);
        p.fillRect(rect(), amber.bg);
        p.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(amber.fg, 0.35));
        p.setRenderHint(QPainter::Antialiasing);
        if (icon)
            paintIcon(p, icons::clock(), QRectF(icon->geometry()), amber.fg);
    }

private:
    bool dark_;
};

class ReadOnlyBadge final : public QLabel {
public:
    ReadOnlyBadge(bool dark, QWidget* parent) : QLabel(parent), dark_(dark)
    {
        setObjectName(QStringLiteral("readOnlyBadge"));
        setText(AppLocalizations::of(parent->locale()).visitReadOnly());
        applyTextStyle(this, qv2Text(this, {.size = 11, .weight = weight::semibold, .color = Qv2Palette(dark).muted(),
                                            .letterSpacing = 0.01}));
        setContentsMargins(8, 2, 8, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const Qv2Palette pal(dark_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A radius of half the height gives fully round ends.
        paintBox(p, QRectF(rect()), height() / 2.0, pal.btnGhostBg(), pal.btnGhostBorder());
        // The painter must end before QLabel draws the text, since a widget takes one active
        // painter at a time.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    bool dark_;
};

} // namespace

HistoryBanner::HistoryBanner(const QString& date, bool dark, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HistoryBanner"));
    auto* content = new BannerContent(dark, this);
    content_ = content;
    auto* row = new QHBoxLayout(content);
    // The bottom margin has one pixel more than the top, matching the line painted along the lower
    // edge.
    row->setContentsMargins(20, 12, 20, 13);
    row->setSpacing(0);
    content->icon = new QWidget(content);
    content->icon->setFixedSize(14, 14);
    row->addWidget(content->icon);
    row->addSpacing(12);
    text_ = styledLabel(QString(), qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                  .color = Qv2Palette(dark).pillAmber().fg}),
                        content);
    text_->setObjectName(QStringLiteral("bannerText"));
    row->addWidget(text_, 1);
    row->addSpacing(12);
    row->addWidget(new ReadOnlyBadge(dark, content));
    setDate(date);
    // Fixed before the first place(), which measures the slide by height().
    setFixedHeight(content->sizeHint().height());
    fade_ = new QGraphicsOpacityEffect(content);
    content->setGraphicsEffect(fade_);
    // The value itself runs linearly because place() applies a different curve to each effect.
    entrance_ = new AnimatedValue(this, 0, 350, QEasingCurve::Linear, [this](double) { place(); });
    // The first call puts the content at its hidden start. It needs content_, fade_ and entrance_
    // to be set already.
    place();
    entrance_->animateTo(1);
}

void HistoryBanner::setDate(const QString& date)
{
    text_->setText(AppLocalizations::of(locale()).visitViewingFrom() + date);
}

QString HistoryBanner::text() const { return text_->text(); }

double HistoryBanner::entrance() const { return entrance_->value(); }

void HistoryBanner::resizeEvent(QResizeEvent*) { place(); }

void HistoryBanner::place()
{
    const double t = entrance_->value();
    // Slides down with an ease-out from one height above, fades in with an ease-in.
    const double slide = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    const double fade = QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
    // Halfway, at t = 0.5, slide is 0.875 and fade 0.125: a band 48 high sits at -6, almost in
    // place but still faint.
    content_->setGeometry(0, int(std::round(-(1 - slide) * height())), width(), height());
    fade_->setOpacity(fade);
}

} // namespace orv
