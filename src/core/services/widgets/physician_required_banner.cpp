/*
 * Shows a red notice made of a rounded box with an icon and a wrapping label. The box and the icon
 * take their colours from the palette at each paint, while the label has its text and style set by
 * refresh(). That runs at the end of construction and again when palette, locale or font changes.
 */
#include "core/services/widgets/physician_required_banner.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

constexpr double kRadius = 10;
constexpr int kIconSide = 16;

// Border, icon and text share this colour, so they change together with the theme.
QColor bannerRed(const QWidget* w) { return Qv2Palette::of(w).danger(); }

class BannerBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette palette = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()), kRadius, palette.dangerBg(), withOpacity(bannerRed(this), 0.3));
    }
};

class BannerIcon : public QWidget {
public:
    explicit BannerIcon(QWidget* parent) : QWidget(parent) { setFixedSize(kIconSide, kIconSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icons::info(), QRectF(rect()), bannerRed(this));
    }
};

} // namespace

PhysicianRequiredBanner::PhysicianRequiredBanner(QWidget* parent) : QWidget(parent)
{
    // Maximum caps the height at the size hint, so a layout with room to spare does not stretch
    // the notice.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    outer->setSpacing(0);

    box_ = new BannerBox(this);
    outer->addWidget(box_);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);

    icon_ = new BannerIcon(box_);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new QLabel(box_);
    // Plain text stops the label from reading markup characters in a translation as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    // Has to come after the children are made, since refresh() uses all three pointers.
    refresh();
}

void PhysicianRequiredBanner::refresh()
{
    text_->setText(AppLocalizations::of(locale()).failurePhysicianRequired());
    applyTextStyle(text_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = bannerRed(this)}));
    // A repaint is enough for these two, as they store no colours.
    box_->update();
    icon_->update();
}

void PhysicianRequiredBanner::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange || e->type() == QEvent::FontChange)
        refresh();
}

} // namespace orv
