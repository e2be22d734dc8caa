/*
 * Lets the user rename a visit and tells them when a title was not changed or not updated. The
 * rename dialog sends the trimmed title to the bloc as an event and learns the outcome only by
 * watching the state's title status. A separate listener watches the same state for notices, shows
 * a small card for one, reports its dismissal to the bloc and, if the user asks, opens the rename
 * dialog. Both remember what they last saw, because a state change says that something moved, not
 * what. The bloc is held by plain pointer and must outlive the dialog and the listener.
 */
#include "features/active_visit/presentation/widgets/visit_title_dialogs.h"

#include "features/active_visit/presentation/state/active_visit_bloc.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace orv {

namespace {
const AppLocalizations& visitTitleDialogsTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
} // namespace

VisitTitleDialog::VisitTitleDialog(ActiveVisitBloc& bloc, qint64 visitId, const QString& initialTitle, QWidget* parent)
    : VisitDialogCard(parent), bloc_(&bloc), visitId_(visitId)
{
    setObjectName(QStringLiteral("VisitTitleDialog"));
    const auto& l = visitTitleDialogsTexts(parent ? parent : this);
    addHeading(l.visitTitleHeading());
    addMessage(l.visitTitleExplanation());
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("visitTitleField"));
    field_->setMaxLength(kMaxLength);
    field_->setPlaceholderText(l.visitTitleHint());
    // Set before textChanged is connected below: that handler calls refresh(), which uses the
    // buttons and the error box, and they do not exist yet.
    field_->setText(initialTitle);
    field_->setMinimumHeight(40);
    LeaveGuard::forTextFields(this, {field_}, [this] { return isSaving(); });
    addRow(field_, 16);
    error_ = addErrorBox(12, 9, {12, 9, 12, 9});
    auto* buttons = addButtonRow(20);
    cancel_ = new Qv2RowButton(l.visitCancel(), std::nullopt, Qv2SecondaryKind::ghost, [this] { close(); }, this);
    save_ = new Qv2RowButton(l.visitSave(), Qv2PrimaryKind::green, std::nullopt, [this] { submit(); }, this);
    addButton(buttons, cancel_);
    addButton(buttons, save_);
    // Typing takes away the failure message and checks again whether the text can be saved.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        showError_ = false;
        refresh();
    });
    // Enter follows the Save button's state, so a blank title or a running save blocks both ways
    // of submitting alike.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (save_->isEnabled())
            submit();
    });
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onState(); });
    // Takes the current status as the starting point, so that onState() compares the first change
    // with what the page really held when the dialog opened.
    if (const auto* page = bloc_->state().get<ActiveVisitLoaded>()) {
        lastLoaded_ = true;
        lastStatus_ = page->visitTitleStatus;
    }
    refresh();
    field_->setFocus();
}

// True only for a save this dialog asked for: the page's status alone could also be saving because
// of another request.
bool VisitTitleDialog::isSaving() const
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    return submitting_ && page && page->visitTitleStatus == VisitTitleStatus::saving;
}

// Sends the trimmed title. submitting_ is set before the event goes out, so a state change that
// arrives during add() is already taken as this dialog's own. The refresh() at the end hides an
// old error even if no state change has come yet.
void VisitTitleDialog::submit()
{
    const QString title = field_->text().trimmed();
    if (title.isEmpty())
        return;
    submitting_ = true;
    showError_ = false;
    bloc_->add(ActiveVisitVisitTitleEdited{visitId_, title});
    refresh();
}

// Finds the end of a save from the step between two states. With submitting_ set, saving then idle
// closes the dialog with true; saving then any other status keeps it open with the error. Idle
// alone proves nothing, since the status is also idle before the save has begun.
void VisitTitleDialog::onState()
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    const bool wasSaving = lastLoaded_ && lastStatus_ == VisitTitleStatus::saving;
    // Recorded before the outcome is handled, so each state is compared with the one just before
    // it. Without a loaded page lastStatus_ keeps its old value, and lastLoaded_ keeps wasSaving
    // from relying on it.
    lastLoaded_ = page != nullptr;
    if (page)
        lastStatus_ = page->visitTitleStatus;
    if (submitting_ && page && wasSaving && page->visitTitleStatus != VisitTitleStatus::saving) {
        if (page->visitTitleStatus == VisitTitleStatus::idle) {
            close(true);
            return;
        }
        submitting_ = false;
        showError_ = true;
    }
    refresh();
}

// Derives every control from the bloc's state, the two flags and the text, so it can be called
// after any change. A title of three spaces trims to nothing and leaves Save disabled.
void VisitTitleDialog::refresh()
{
    const bool saving = isSaving();
    setLocked(saving);
    field_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    save_->setBusy(saving);
    save_->setEnabled(!saving && !field_->text().trimmed().isEmpty());
    setError(error_, showError_ ? std::optional<QString>(visitTitleDialogsTexts(this).visitTitleFailed()) : std::nullopt);
}

// The title is taken by value because the coroutine goes on after the caller's statement has
// ended. The result of the modal is dropped: callers learn that the dialog closed, not whether the
// title was saved.
QCoro::Task<> showVisitTitleDialog(QWidget* context, ActiveVisitBloc& bloc, QString title, qint64 visitId)
{
    ActiveVisitBloc* holder = &bloc;
    QPointer<VisitTitleDialog> made;
    // made is captured by reference; it lives in the coroutine's frame, which lasts until the
    // modal has closed.
    const ResponsiveModal::Builder builder = [holder, title, visitId, &made](QWidget* host) -> QWidget* {
        made = new VisitTitleDialog(*holder, visitId, title, host);
        return made;
    };
    // Awaited only after the focus is set: awaiting here would hold back the focus call until the
    // dialog was gone.
    auto shown = showResponsiveModal<bool>(context, builder);
    // The modal takes the focus as it opens; the field must have it.
    if (made)
        made->field()->setFocus();
    (void)co_await shown;
}

namespace {

// "Visit title not changed" with OK, or "Visit title not updated" with
// Later and Rename now; answers true for Rename now.
QWidget* noticeCard(QWidget* host, bool restoreFailed)
{
    auto* card = new VisitDialogCard(host);
    card->setObjectName(restoreFailed ? QStringLiteral("TitleRestoreFailedDialog")
                                      : QStringLiteral("TitleLockedDialog"));
    const auto& l = visitTitleDialogsTexts(host);
    const Qv2Palette pal = Qv2Palette::of(host);
    card->addBadge(restoreFailed ? icons::warning() : icons::info(), restoreFailed ? pal.pillAmber() : pal.neutralChip());
    card->addHeading(restoreFailed ? l.visitTitleRestoreHeading() : l.visitTitleLockedHeading());
    card->addMessage(restoreFailed ? l.visitTitleRestoreMessage() : l.visitTitleLockedMessage());
    auto* row = card->addButtonRow(22);
    if (restoreFailed) {
        // Later and OK close without an answer, which the listener reads as no.
        auto* later = new Qv2RowButton(l.visitLater(), std::nullopt, Qv2SecondaryKind::ghost,
                                       [card] { card->close(); }, card);
        later->setObjectName(QStringLiteral("noticeLater"));
        VisitDialogCard::addButton(row, later);
        auto* rename = new Qv2RowButton(l.visitRenameNow(), Qv2PrimaryKind::green, std::nullopt,
                                        [card] { card->close(true); }, card);
        rename->setObjectName(QStringLiteral("noticeRenameNow"));
        VisitDialogCard::addButton(row, rename);
    } else {
        auto* ok = new Qv2RowButton(l.visitOk(), Qv2PrimaryKind::green, std::nullopt, [card] { card->close(); }, card);
        ok->setObjectName(QStringLiteral("noticeOk"));
        VisitDialogCard::addButton(row, ok);
    }
    return card;
}

} // namespace

// Runs onState() once by hand, as a notice already in the state would otherwise wait for the next
// change.
VisitTitleNoticeListener::VisitTitleNoticeListener(ActiveVisitBloc& bloc, QWidget* context)
    : QObject(context), bloc_(&bloc), context_(context)
{
    connect(bloc_, &StateHolderBase::stateChanged, this, [this] { onState(); });
    onState();
}

// Acts when the page becomes loaded or one of the two notice ids differs from the last seen. Going
// from no id to 7 shows a notice, further states with 7 do nothing, and going back to no id counts
// as a change but finds nothing to show.
void VisitTitleNoticeListener::onState()
{
    const auto* page = bloc_->state().get<ActiveVisitLoaded>();
    const bool becameLoaded = page && !lastLoaded_;
    const bool changed = page && lastLoaded_
        && (page->titleLockedNoticeVisitId != lastLocked_ || page->titleRestoreFailedVisitId != lastRestoreFailed_);
    lastLoaded_ = page != nullptr;
    lastLocked_ = page ? page->titleLockedNoticeVisitId : std::nullopt;
    lastRestoreFailed_ = page ? page->titleRestoreFailedVisitId : std::nullopt;
    if (!becameLoaded && !changed)
        return;
    if (page->titleLockedNoticeVisitId) {
        show(std::nullopt, QString());
    } else if (const auto visitId = page->titleRestoreFailedVisitId) {
        // Stays empty when the visit is not in the list or has no title; the rename field then
        // starts blank.
        QString title;
        for (const Visit& v : page->patient.visits)
            if (v.id == *visitId)
                title = v.title.value_or(QString());
        show(visitId, title);
    }
}

// Started without being awaited by onState(). A call made while a card is up returns at once and
// is not queued.
QCoro::Task<> VisitTitleNoticeListener::show(std::optional<qint64> restoreFailedVisit, QString title)
{
    if (showing_ || !context_)
        co_return;
    showing_ = true;
    // The listener can be destroyed while the modal is open, so self is checked before any member
    // is touched after the wait.
    QPointer<VisitTitleNoticeListener> self(this);
    const bool restoreFailed = restoreFailedVisit.has_value();
    const ResponsiveModal::Builder builder = [restoreFailed](QWidget* host) { return noticeCard(host, restoreFailed); };
    QWidget* context = context_;
    auto shown = showResponsiveModal<bool>(context, builder);
    const std::optional<bool> answer = co_await shown;
    if (!self)
        co_return;
    showing_ = false;
    bloc_->add(ActiveVisitVisitTitleNoticeDismissed{});
    // context_ is checked again because the page may have gone during the wait. No member is used
    // after the rename dialog, so self needs no second check.
    if (answer.value_or(false) && restoreFailedVisit && context_) {
        auto rename = showVisitTitleDialog(context_, *bloc_, title, *restoreFailedVisit);
        co_await rename;
    }
}

} // namespace orv
