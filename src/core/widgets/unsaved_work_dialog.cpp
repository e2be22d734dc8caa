#include "core/widgets/unsaved_work_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/dialog_answer.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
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

// Dims the window under the dialog, keeps it centred, and rejects it on a
// tap outside it.
class DialogBarrier final : public QWidget {
public:
    DialogBarrier(bool dark, QWidget* window) : QWidget(window), dark_(dark)
    {
        setObjectName(QStringLiteral("unsavedWorkBarrier"));
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
    void setDialog(QDialog* dialog) { dialog_ = dialog; place(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qv2Palette(dark_).modalBarrier());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (dialog_)
            dialog_->reject();
    }
    void resizeEvent(QResizeEvent*) override { place(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        if (!dialog_)
            return;
        const int w = std::min(dialog_->width(), width());
        const int h = dialog_->hasHeightForWidth() ? dialog_->heightForWidth(w) : dialog_->sizeHint().height();
        dialog_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

    bool dark_;
    QPointer<QDialog> dialog_;
};

} // namespace

QStringList unsavedDraftTabLabels(const QWidget* context, const VisitDraftRegistry* registry)
{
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

UnsavedWorkDialog::UnsavedWorkDialog(bool dark, const QString& summary, QWidget* window) : QDialog(nullptr), dark_(dark)
{
    setObjectName(QStringLiteral("unsavedWorkDialog"));
    // A part of the window on its barrier, not a window of its own, so a tap beside it reaches the barrier.
    auto* barrier = new DialogBarrier(dark, window);
    barrier_ = barrier;
    setParent(barrier, Qt::Widget);
    setAttribute(Qt::WA_TranslucentBackground);
    const Qv2Palette pal(dark);
    const auto& l = AppLocalizations::of(locale());
    message_ = l.visitUnsavedIn() + summary + u'.' + u' ' + l.visitUnsavedLost();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* badge = new Qv2HoverBox(
        [dark](QPainter& p, const QRect& r, bool, bool) {
            const Qv2Pill amber = Qv2Palette(dark).pillAmber();
            p.setRenderHint(QPainter::Antialiasing);
            paintBox(p, r, r.height() / 2.0, amber.bg);
            paintIcon(p, icons::warning(), QRectF(r).adjusted(12, 12, -12, -12), amber.fg);
        },
        this);
    badge->setFixedSize(48, 48);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* title = styledLabel(l.visitUnsavedTitle(), qv2Text(this, {.size = 17, .weight = weight::bold, .color = pal.heading()}), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = styledLabel(message_, qv2Text(this, {.size = 13.5, .color = pal.muted()}), this);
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
    leave_->setOnTap([this] { accept(); });
    buttons->addWidget(keep_, 1);
    buttons->addWidget(leave_, 1);
    column->addLayout(buttons);
    setFixedWidth(std::min(400, window->width()));
    resize(width(), sizeHint().height());
    barrier->setDialog(this);
    connect(this, &QDialog::finished, barrier, &QWidget::hide);
    barrier->show();
    barrier->raise();
}

UnsavedWorkDialog::~UnsavedWorkDialog()
{
    // The barrier holds the dialog: it goes once the dialog is gone.
    if (barrier_)
        barrier_->deleteLater();
}

void UnsavedWorkDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    setFocus(Qt::PopupFocusReason);
}

UnsavedWorkDialog* UnsavedWorkDialog::current() { return currentDialog(); }

void UnsavedWorkDialog::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), 16, pal.card(), pal.cardBorder());
}

QCoro::Task<bool> confirmDiscardDrafts(QWidget* context, const VisitDraftRegistry* registry)
{
    const auto summary = unsavedDraftSummary(context, registry);
    if (!summary)
        co_return true;
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        window = context->window();
    const bool dark = Qv2Palette::of(context).isDark();
    auto* dialog = new UnsavedWorkDialog(dark, *summary, window);
    currentDialog() = dialog;
    const bool leave = co_await openForAnswer(dialog);
    co_return leave;
}

} // namespace orv
