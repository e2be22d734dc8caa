/*
 * Builds the card for a yes-or-no question and opens such cards in a modal. A tap on either button
 * finishes the surrounding ResponsiveModal with its bool; askCardQuestion() awaits that result and
 * returns it, and askDestructiveConfirm() is the same call with a DestructiveConfirm as the card.
 * The wording stays in texts_, which applyTexts() fills again when the language changes.
 */
#include "core/widgets/destructive_confirm.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include <any>

namespace orv {

DestructiveConfirm::DestructiveConfirm(TextsOf texts, QWidget* parent) : QWidget(parent), textsOf_(std::move(texts))
{
    markModalCard(this);
    texts_ = textsOf_(AppLocalizations::of(parent ? parent->locale() : locale()));
    const QWidget* ctx = parent ? parent : this;
    const Qv2Palette pal = Qv2Palette::of(ctx);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const Qv2Pill red = pal.pillRed();
    auto* mark = new Qv2HoverBox([red](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(r), 11, red.bg);
        // 9.5 off each side of 38 leaves the icon a 19 square.
        paintIcon(p, icons::warning(), QRectF(r).adjusted(9.5, 9.5, -9.5, -9.5), red.fg);
    }, this);
    mark->setFixedSize(38, 38);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(mark);
    title_ = styledLabel(texts_.title, qv2Text(ctx, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::heading}), this, {.wrap = true, .startEdge = true});
    top->addWidget(title_, 1);
    column->addLayout(top);
    column->addSpacing(14);
    // A longer text wraps instead of running out of the card.
    body_ = styledLabel(texts_.body, qv2Text(ctx, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.5}), this, {.wrap = true, .startEdge = true});
    column->addWidget(body_);
    column->addSpacing(22);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto answer = [this](bool value) {
        // Outside a modal there is nothing to finish, and a tap has no effect.
        if (ResponsiveModal* modal = ResponsiveModal::of(this))
            modal->finish(value);
    };
    // Takes the address of a string in texts_, not a copy: the painter reads it at each paint, so
    // a new language shows without new buttons. value is the answer its tap gives.
    auto button = [&](const QString* label, QColor fill, QColor border, QColor fg, int weightValue, bool value) {
        auto* b = new Qv2HoverBox([label, fill, border, fg, weightValue, this](QPainter& p, const QRect& r, bool hovered, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintBox(p, QRectF(r), 10, hovered ? blendColors(fill, fg, 0.08) : fill, border);
            p.setFont(qv2Text(this, {.size = 13.5, .weight = weightValue}).font(font()));
            p.setPen(fg);
            p.drawText(r, Qt::AlignCenter, *label);
        }, this);
        b->setOnTap([answer, value] { answer(value); });
        b->setAccessibleName(*label);
        b->setFixedHeight(44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
        return b;
    };
    keep_ = button(&texts_.keep, pal.btnGhostBg(), pal.btnGhostBorder(), pal.btnText(), weight::bold, false);
    // White on the solid danger red in dark: the pill's salmon is too light for it.
    confirm_ = button(&texts_.confirm, pal.isDark() ? pal.danger() : red.fg, QColor(), QColor(Qt::white),
                      weight::extraBold, true);
    column->addLayout(row);
    reapplyOnLanguageChange(this, [this] { applyTexts(); });
}

void DestructiveConfirm::applyTexts()
{
    texts_ = textsOf_(AppLocalizations::of(locale()));
    title_->setText(texts_.title);
    body_->setText(texts_.body);
    // The button captions are painted, not set as widget text, so the accessible names are set
    // apart and a repaint brings the new words.
    keep_->setAccessibleName(texts_.keep);
    confirm_->setAccessibleName(texts_.confirm);
    keep_->update();
    confirm_->update();
}

QCoro::Task<bool> askDestructiveConfirm(QWidget* context, DestructiveConfirm::TextsOf texts)
{
    return askCardQuestion(context, [texts = std::move(texts)](QWidget* host) -> QWidget* {
        return new DestructiveConfirm(texts, host);
    });
}

// make runs inside the modal's builder and gets its host as the argument; it must return a card,
// which is used without a null test.
QCoro::Task<bool> askCardQuestion(QWidget* context, std::function<QWidget*(QWidget* host)> make, int maxWidth)
{
    ResponsiveModal::Builder builder = [make = std::move(make), maxWidth](QWidget* host) -> QWidget* {
        QWidget* card = make(host);
        card->setMaximumWidth(maxWidth);
        // In a window 1000 wide both limits are 400 and the width is fixed; in one 360 wide the
        // minimum drops to 312, leaving room at the sides.
        card->setMinimumWidth(qMin(maxWidth, host->window()->width() - 48));
        return card;
    };
    ResponsiveModal* modal = ResponsiveModal::open(context, builder);
    if (!modal)
        co_return false;
    QFuture<std::any> future = modal->result();
    const std::any value = co_await future;
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, so such a result counts as no.
    const bool* yes = std::any_cast<bool>(&value);
    co_return yes && *yes;
}

} // namespace orv
