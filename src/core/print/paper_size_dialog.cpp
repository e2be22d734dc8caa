/*
 * Settles which paper a print uses, asking the user only when no size is remembered.
 * resolvePaperSize reads the service first and otherwise awaits the dialog, then saves the tapped
 * size and returns it. Inside the dialog, both option cards and the cancel box end in choose(),
 * which finishes or dismisses the modal around it, and that result resumes the waiting coroutine.
 * Texts, styles and the cancel width are set in refresh(), which runs once at the end of
 * construction and again when locale, palette or font change.
 */
#include "core/print/paper_size_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/logger.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace orv {

namespace {

const Logger& log()
{
    static const Logger l(QStringLiteral("Print"));
    return l;
}

constexpr int kThumbnailBox = 92;

// Both keep the sheets' proportion of about 1 to 1.41, and the A5 height equals the A4 width, as
// on real paper, so the two thumbnails also compare in scale.
QSize thumbnailSize(PaperSize size) { return size == PaperSize::a4 ? QSize(62, 88) : QSize(44, 62); }

void mouseTransparent(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

} // namespace

// ---- PaperOption

PaperOption::PaperOption(PaperSize size, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), size_(size), onTap_(std::move(onTap))
{
    setObjectName(size == PaperSize::a4 ? QStringLiteral("paperOptionA4") : QStringLiteral("paperOptionA5"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 16, 14, 16);
    column->setSpacing(6);
    thumbnail_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        const QSize s = thumbnailSize(size_);
        // QRect::center() is a whole pixel, and the added half moves to its middle. In a box 92
        // high starting at 0 the centre is 45, so the A4 page, 88 high, starts at 45.5 - 44 = 1.5.
        const QRectF page(r.center().x() + 0.5 - s.width() / 2.0, r.center().y() + 0.5 - s.height() / 2.0, s.width(),
                          s.height());
        paintBox(p, page, 4, pal.pillNeutral().bg, pal.btnGhostBorder());
    }, this);
    thumbnail_->setFixedHeight(kThumbnailBox);
    column->addWidget(thumbnail_);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    column->addWidget(label_);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    column->addWidget(caption_);
    column->addStretch(1);
    // Mouse events pass through the children to the card, so a click on the thumbnail or a text
    // reaches mouseReleaseEvent like one on the bare background.
    for (QWidget* w : {thumbnail_, static_cast<QWidget*>(label_), static_cast<QWidget*>(caption_)})
        mouseTransparent(w);
    refresh();
}

bool PaperOption::hovered() const { return hovered_; }

// Called by the owning dialog as well as the constructor, since this class does not watch for
// locale or palette changes itself. The styles carry colours resolved at the time of the call, so
// they have to be applied again after a palette change; update() repaints the border and
// background, which paintEvent looks up afresh.
void PaperOption::refresh()
{
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    label_->setTextFormat(Qt::PlainText);
    caption_->setTextFormat(Qt::PlainText);
    label_->setText(size_ == PaperSize::a4 ? l10n.paperSizeA4() : l10n.paperSizeA5());
    caption_->setText(size_ == PaperSize::a4 ? l10n.paperSizeA4Caption() : l10n.paperSizeA5Caption());
    applyTextStyle(label_, qv2Text(this, {.size = 15, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    applyTextStyle(caption_, qv2Text(this, {.size = 11.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    update();
}

void PaperOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    if (hovered_)
        paintBox(p, QRectF(rect()), 12, pal.hover(), QColor::fromRgba(brand::primary));
    else
        paintBox(p, QRectF(rect()), 12, pal.card(), pal.border());
}

void PaperOption::enterEvent(QEnterEvent* e)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(e);
}

void PaperOption::leaveEvent(QEvent* e)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(e);
}

void PaperOption::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The rect test therefore lets the user call off a tap by dragging away before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
        onTap_();
}

// ---- PaperSizeDialog

PaperSizeDialog::PaperSizeDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this, {.radius = 14});
    setObjectName(QStringLiteral("PaperSizeDialog"));
    setMaximumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    title_ = new QLabel(this);
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(6);
    subtitle_ = new QLabel(this);
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
    column->addSpacing(18);

    auto* options = new QHBoxLayout;
    options->setSpacing(12);
    // The callbacks capture the dialog, which is also the parent of both cards, so they do not
    // outlive it. Equal stretch below keeps the cards the same width.
    a5_ = new PaperOption(PaperSize::a5, [this] { choose(PaperSize::a5); }, this);
    a4_ = new PaperOption(PaperSize::a4, [this] { choose(PaperSize::a4); }, this);
    options->addWidget(a5_, 1);
    options->addWidget(a4_, 1);
    column->addLayout(options);
    column->addSpacing(16);

    auto* actions = new QHBoxLayout;
    cancel_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        if (hovered)
            paintBox(p, r, 8, pal.subtleHoverBg());
        // Text, style and colour are looked up at each paint, so a repaint is enough to update
        // them; only the width is fixed beforehand, in refresh().
        paintRow(p, cancel_, r, {RowPiece::text(AppLocalizations::of(locale()).paperSizeCancel(),
                                                qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                               .color = &Qv2Palette::muted}))});
    }, this);
    cancel_->setObjectName(QStringLiteral("paperSizeCancel"));
    cancel_->setOnTap([this] { choose(std::nullopt); });
    cancel_->setFixedHeight(36);
    actions->addWidget(cancel_);
    actions->addStretch(1);
    column->addLayout(actions);
    refresh();
}

void PaperSizeDialog::refresh()
{
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    title_->setTextFormat(Qt::PlainText);
    subtitle_->setTextFormat(Qt::PlainText);
    title_->setText(l10n.paperSizeTitle());
    subtitle_->setText(l10n.paperSizeSubtitle());
    applyTextStyle(title_, qv2Text(this, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::heading}));
    applyTextStyle(subtitle_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    const TextStyle cancelStyle = qv2Text(this, {.size = 13.5, .weight = weight::semibold});
    // Size and weight must match those the box paints with, or the text no longer fits its width;
    // colour is left out because it does not affect measuring. A text 50.2 wide gives 51 + 24 =
    // 75.
    cancel_->setFixedWidth(int(std::ceil(measureRow(cancel_, {RowPiece::text(l10n.paperSizeCancel(), cancelStyle)})
                                             .width())) + 24);
    a5_->refresh();
    a4_->refresh();
    update();
}

void PaperSizeDialog::changeEvent(QEvent* e)
{
    // Each of these changes something refresh() computes: the texts, the resolved colours, or the
    // measured width.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        refresh();
    QWidget::changeEvent(e);
}

void PaperSizeDialog::choose(std::optional<PaperSize> size)
{
    // Outside a modal there is nothing to close, so the tap has no effect. A size becomes the
    // modal's result, while none goes through dismiss().
    ResponsiveModal* modal = ResponsiveModal::of(this);
    if (!modal)
        return;
    if (size)
        modal->finish(*size);
    else
        modal->dismiss();
}

QCoro::Task<std::optional<PaperSize>> showPaperSizeDialog(QWidget* context)
{
    return showResponsiveModal<PaperSize>(context, [](QWidget* host) -> QWidget* {
        auto* dialog = new PaperSizeDialog(host);
        // Together with the maximum of 400 set in the constructor this fixes the card at 400 in
        // windows at least 448 wide. Narrower ones leave 48 in all at the sides: a window of 360
        // gives a minimum of 312.
        dialog->setMinimumWidth(qMin(400, host->window()->width() - 48));
        return dialog;
    });
}

QCoro::Task<std::optional<PaperSize>> resolvePaperSize(QWidget* view, PaperSizeService& service)
{
    // The view can be destroyed while the coroutine is suspended, so after the first await it is
    // reached only through this guard. The service is held by reference and must outlive the whole
    // call.
    QPointer<QWidget> guard(view);
    const std::optional<PaperSize> remembered = co_await service.read();
    if (remembered)
        co_return remembered;
    if (!guard || !guard->isVisible())
        co_return std::nullopt;
    QWidget* context = guard.data();
    const std::optional<PaperSize> chosen = co_await showPaperSizeDialog(context);
    if (!chosen)
        co_return std::nullopt;
    const Result<void> saved = co_await service.save(*chosen);
    // A failed save is only logged: the chosen size is still returned, so the current print goes
    // ahead.
    if (!saved)
        log().warning(QStringLiteral("paper size not saved: ") + saved.error().code);
    co_return chosen;
}

} // namespace orv
