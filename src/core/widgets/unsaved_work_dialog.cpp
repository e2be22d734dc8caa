/*
 * Asks before unsaved drafts are thrown away. confirmDiscardDrafts() turns the registry's dirty
 * slots into labels, joins them into a summary, and finishes at once when there is none. Otherwise
 * it puts an UnsavedWorkDialog into a modal and waits; both buttons go through answer(), which
 * finishes that modal with the choice. The dialog only reports the choice: no draft is cleared
 * here.
 */
#include "core/widgets/unsaved_work_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// Set by confirmDiscardDrafts() alone, so current() does not find a dialog built directly. The
// QPointer turns null once the dialog is deleted.
QPointer<UnsavedWorkDialog>& currentDialog()
{
    static QPointer<UnsavedWorkDialog> d;
    return d;
}

QString slotLabel(VisitDraftSlot slot, const AppLocalizations& l)
{
    switch (slot) {
    case VisitDraftSlot::clinical: return l.visitDraftClinical();
    case VisitDraftSlot::note: return l.visitDraftNote();
    case VisitDraftSlot::prescription: return l.visitDraftPrescription();
    case VisitDraftSlot::lab: return l.visitDraftLab();
    case VisitDraftSlot::referral: return l.visitDraftReferral();
    case VisitDraftSlot::attachments: return l.visitDraftAttachments();
    }
    return {};
}

// The painter lambda keeps the raw parent pointer, which holds because the button is a child of
// that parent and goes with it. Label and dark mode are fixed at creation; the font is worked out
// at each paint.
Qv2Hover* dialogButton(const QString& label, bool primary, bool dark, QWidget* parent)
{
    auto* b = new Qv2HoverBox(
        [label, primary, dark, parent](QPainter& p, const QRect& r, bool hovered, bool) {
            const Qv2Palette pal(dark);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor amber = QColor::fromRgba(brand::amber);
            const QColor fill = primary ? (hovered ? amber.darker(110) : amber) : (hovered ? pal.btnHover() : pal.btnGhostBg());
            paintBox(p, r, 10, fill, primary ? QColor() : pal.btnGhostBorder());
            p.setFont(qv2Text(parent, {.size = 13.5, .weight = weight::semibold}).font(parent->font()));
            p.setPen(primary ? QColor(Qt::white) : pal.btnText());
            p.drawText(r, Qt::AlignCenter, label);
        },
        parent);
    b->setAccessibleName(label);
    b->setFixedHeight(42);
    return b;
}

} // namespace

QStringList unsavedDraftTabLabels(const QWidget* context, const VisitDraftRegistry* registry)
{
    // A given registry wins over the scope's; with neither, the list is empty and
    // confirmDiscardDrafts() answers true without asking.
    if (!registry)
        registry = VisitDraftScope::read(context);
    if (!registry)
        return {};
    const auto& l = AppLocalizations::of(context->locale());
    QStringList out;
    for (const VisitDraftSlot slot : registry->dirtySlots())
        out << slotLabel(slot, l);
    return out;
}

std::optional<QString> unsavedDraftSummary(const QWidget* context, const VisitDraftRegistry* registry)
{
    const QStringList labels = unsavedDraftTabLabels(context, registry);
    if (labels.isEmpty())
        return std::nullopt;
    return labels.join(isArabicContext(context) ? QStringLiteral("، ") : QStringLiteral(", "));
}

UnsavedWorkDialog::UnsavedWorkDialog(bool dark, const QString& summary, QWidget* parent) : QWidget(parent), dark_(dark)
{
    markModalCard(this, {.border = true});
    setObjectName(QStringLiteral("unsavedWorkDialog"));
    const Qv2Palette pal(dark);
    const auto& l = AppLocalizations::of(locale());
    // Nothing is put between the opening phrase and the summary, so any space there has to come
    // from the translated text.
    message_ = l.visitUnsavedIn() + summary + u'.' + u' ' + l.visitUnsavedLost();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* badge = new Qv2HoverBox(
        [dark](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Pill amber = Qv2Palette(dark).pillAmber();
            p.setRenderHint(QPainter::Antialiasing);
            // Half the height as radius makes the 48 px badge a circle, and the 12 px inset leaves
            // a 24 px icon.
            paintBox(p, r, r.height() / 2.0, amber.bg);
            paintIcon(p, icons::warning(), QRectF(r).adjusted(12, 12, -12, -12), amber.fg);
        },
        this);
    badge->setFixedSize(48, 48);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* title = styledLabel(l.visitUnsavedTitle(), qv2Text(this, {.size = 17, .weight = weight::bold, .color = &Qv2Palette::heading}), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = styledLabel(message_, qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted}), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    keep_ = dialogButton(l.visitKeepEditing(), false, dark, this);
    keep_->setObjectName(QStringLiteral("unsavedKeepEditing"));
    keep_->setOnTap([this] { reject(); });
    leave_ = dialogButton(l.visitLeaveAnyway(), true, dark, this);
    leave_->setObjectName(QStringLiteral("unsavedLeaveAnyway"));
    leave_->setOnTap([this] { answer(true); });
    buttons->addWidget(keep_, 1);
    buttons->addWidget(leave_, 1);
    column->addLayout(buttons);
}

QWidget* UnsavedWorkDialog::barrier() const { return ResponsiveModal::of(this); }

// The modal is looked up at each call, since the card does not store it; without one around the
// card the answer is dropped.
void UnsavedWorkDialog::answer(bool leave)
{
    if (auto* modal = ResponsiveModal::of(this))
        modal->finish(leave);
}

UnsavedWorkDialog* UnsavedWorkDialog::current() { return currentDialog(); }

QCoro::Task<bool> confirmDiscardDrafts(QWidget* context, const VisitDraftRegistry* registry)
{
    // This function uses context and registry only before the co_await, not after the wait. The
    // summary is also fixed at this point: a draft saved while the card is open does not change
    // its text.
    const auto summary = unsavedDraftSummary(context, registry);
    if (!summary)
        co_return true;
    const bool dark = Qv2Palette::of(context).isDark();
    const QString text = *summary;
    auto asking = askCardQuestion(context, [dark, text](QWidget* host) -> QWidget* {
        auto* dialog = new UnsavedWorkDialog(dark, text, host);
        currentDialog() = dialog;
        return dialog;
    });
    const bool leave = co_await std::move(asking);
    co_return leave;
}

} // namespace orv
