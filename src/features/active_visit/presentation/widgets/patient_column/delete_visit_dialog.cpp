/*
 * Asks for confirmation before a visit is deleted and follows the deletion to its end. confirm()
 * sends the event to the bloc, onState() watches the status come back, and refresh() brings
 * buttons, lock and error box in line with it. Success closes the dialog with true; failure keeps
 * it open with a message so the user can try again. showDeleteVisitDialog() opens it, waits for
 * the result and reports success in a snackbar.
 */
#include "features/active_visit/presentation/widgets/patient_column/delete_visit_dialog.h"

#include "features/active_visit/presentation/state/active_visit_bloc.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace orv {

namespace {

// The inner scope in paintEvent() ends the painter before QLabel starts its own on the same
// widget.
class NameBox final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        {
            const Qv2Palette pal = Qv2Palette::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            paintBox(p, QRectF(rect()), 10, pal.neutralChip().bg, pal.searchBorder());
        }
        QLabel::paintEvent(e);
    }
};

} // namespace

// A title made only of blanks counts as missing, and the creation date stands in for it.
QString visitDisplayName(const Visit& visit, const QLocale& locale)
{
    const QString title = visit.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        return title;
    return DateTimeLocalization::toLocalized(visit.createdAt, locale, u"yMMMd");
}

QString DeleteVisitDialog::failureText(const std::optional<Failure>& failure, const QLocale& locale)
{
    const auto& l = AppLocalizations::of(locale);
    // Only this code has a message of its own; other failures, and a missing one, get the general
    // text.
    if (failure && failure->code == QLatin1String("VISIT_HAS_RESOURCES"))
        return l.visitDeleteHasResources();
    return l.visitDeleteFailed();
}

DeleteVisitDialog::DeleteVisitDialog(ActiveVisitBloc& bloc, Visit visit, QWidget* parent)
    : VisitDialogCard(parent), bloc_(&bloc), visit_(std::move(visit))
{
    setObjectName(QStringLiteral("DeleteVisitDialog"));
    const auto& l = AppLocalizations::of((parent ? parent : this)->locale());
    const Qv2Palette pal = Qv2Palette::of(parent);
    addBadge(QStringLiteral("trash-2"), pal.pillRed());
    addHeading(l.visitDelete());
    addMessage(l.visitDeleteQuestion());
    name_ = new NameBox(this);
    name_->setObjectName(QStringLiteral("deleteVisitName"));
    name_->setTextFormat(Qt::PlainText);
    applyTextStyle(name_, qv2Text(this, {.size = 13, .weight = weight::semibold, .color = pal.neutralChip().fg}));
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    name_->setContentsMargins(12, 12, 12, 12);
    const QString shown = visitDisplayName(visit_, locale());
    // Wrapped here to limit the name to two lines. The 24 taken off are the label's 12-pixel
    // margins on both sides.
    const QStringList lines = wrapTextLines(shown, name_->font(), 352 - 24, 2);
    name_->setText(lines.join(QLatin1Char('\n')));
    addRow(name_, 16);
    error_ = addErrorBox(14, 9, {12, 9, 12, 9});
    auto* buttons = addButtonRow(22);
    cancel_ = new Qv2RowButton(l.visitCancel(), std::nullopt, Qv2SecondaryKind::ghost, [this] { close(); }, this);
    confirm_ = new VisitDangerButton(l.visitConfirm(), [this] { confirm(); }, this);
    confirm_->setObjectName(QStringLiteral("deleteVisitConfirm"));
    addButton(buttons, cancel_);
    addButton(buttons, confirm_);
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onState(); });
    lastDeleting_ = isDeleting();
    refresh();
}

// submitting_ is part of the test so that a deletion not started from this dialog does not lock
// it.
bool DeleteVisitDialog::isDeleting() const
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    return submitting_ && page && page->visitDeleteStatus == VisitDeleteStatus::deleting;
}

void DeleteVisitDialog::confirm()
{
    // The flags are set before the event is sent, so a state change it causes already finds them
    // in place.
    submitting_ = true;
    showError_ = false;
    bloc_->add(ActiveVisitVisitDeleted{visit_.id});
    refresh();
}

void DeleteVisitDialog::onState()
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    const bool wasDeleting = lastDeleting_;
    // Records the bloc's status alone, without submitting_, so the next call can tell that a
    // deletion has just ended.
    lastDeleting_ = page && page->visitDeleteStatus == VisitDeleteStatus::deleting;
    // Only the step from deleting to another status counts as a result. An idle status before the
    // deletion starts is therefore not mistaken for success.
    if (submitting_ && page && wasDeleting && page->visitDeleteStatus != VisitDeleteStatus::deleting) {
        if (page->visitDeleteStatus == VisitDeleteStatus::idle) {
            close(true);
            return;
        }
        // Ends this attempt, so refresh() unlocks the dialog and confirm() can be used again.
        submitting_ = false;
        showError_ = true;
        setError(error_, failureText(page->visitDeleteFailure, locale()));
    }
    refresh();
}

void DeleteVisitDialog::refresh()
{
    const bool deleting = isDeleting();
    setLocked(deleting);
    cancel_->setEnabled(!deleting);
    confirm_->setEnabled(!deleting);
    confirm_->setBusy(deleting);
    if (!showError_)
        setError(error_, std::nullopt);
}

QCoro::Task<> showDeleteVisitDialog(QWidget* context, ActiveVisitBloc& bloc, Visit visit)
{
    // The calling widget may be destroyed while the dialog is open, so it is checked again after
    // the wait. The bloc is held by plain pointer and must outlive the dialog.
    QPointer<QWidget> guard(context);
    ActiveVisitBloc* holder = &bloc;
    const ResponsiveModal::Builder builder = [holder, visit](QWidget* host) -> QWidget* {
        return new DeleteVisitDialog(*holder, visit, host);
    };
    auto shown = showResponsiveModal<bool>(context, builder);
    const std::optional<bool> deleted = co_await shown;
    // A dialog closed without a result counts as not deleted.
    if (guard && deleted.value_or(false))
        AppSnackbar::success(guard, AppLocalizations::of(guard->locale()).visitDeleted());
}

} // namespace orv
