/*
 * Shows a patient's referrals as a tab: a composer for a new one, the list of cards, or a loading,
 * error or empty view. The referral bloc holds the data; each state change runs onState, which
 * rebuilds the view from a snapshot and then reports a finished action once. User actions go back
 * to the bloc as events, and their effect returns as a new state. Cards and the composer are kept
 * across rebuilds so that what the user has opened or typed is not lost, which is why they are
 * detached before their container is cleared or replaced.
 */
#include "features/referrals/presentation/shared/referral_tab.h"

#include "features/referrals/presentation/bloc/referral_bloc.h"
#include "features/referrals/presentation/shared/referral_print.h"
#include "features/referrals/presentation/shared/widgets/referral_composer.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/visit_draft_registry.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace orv {

namespace {

// Texts follow the widget's own locale, so a LocaleChange is enough to make the next lookup return
// the new language.
const AppLocalizations& referralTabTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor green() { return QColor::fromRgba(brand::primary); }

// "New referral": filled green, a plus and the text, centred.
class NewReferralButton final : public Qv2Hover {
public:
    NewReferralButton(std::function<void()> onTap, QWidget* parent) : Qv2Hover(parent)
    {
        setOnTap(std::move(onTap));
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        paintBox(p, r, 12, hovered() ? QColor::fromRgba(brand::primaryDark) : green());
        paintRow(p, this, r,
                 {RowPiece::icon(icons::plus(), 17, Qt::white), RowPiece::gap(8),
                  RowPiece::text(referralTabTexts(this).referralTabNew(),
                                 qv2Text(this, {.size = 14, .weight = weight::extraBold, .color = QColor(Qt::white)}))});
    }
};

// Asks the bloc for a referral's link. The arguments are copies held by the coroutine, and the
// bloc is not touched after the wait. No link is the answer when the bloc is already gone.
QCoro::Task<std::optional<QString>> shareLink(QPointer<ReferralBloc> bloc, qint64 referralId)
{
    if (!bloc)
        co_return std::nullopt;
    auto asking = bloc->resolveShareUrl(referralId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

// The same for one attachment of a referral, which needs both ids.
QCoro::Task<std::optional<QString>> replyLink(QPointer<ReferralBloc> bloc, qint64 referralId, qint64 attachmentId)
{
    if (!bloc)
        co_return std::nullopt;
    auto asking = bloc->resolveAttachmentUrl(referralId, attachmentId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

} // namespace

// shownStatus_ starts from the status the bloc has now, so an outcome that was there before the
// tab opened is not announced again.
ReferralTab::ReferralTab(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                         std::optional<qint64> viewedVisitId, bool readOnly, std::optional<int> age,
                         std::optional<QString> gender, ReferralCardServices services, QWidget* parent)
    : ReferralTabFrame(parent), bloc_(&bloc), patientId_(patientId), currentVisitId_(currentVisitId),
      visits_(std::move(visits)), viewedVisitId_(viewedVisitId), readOnly_(readOnly), age_(age),
      gender_(std::move(gender)), services_(std::move(services)), shownStatus_(bloc.state().actionStatus)
{
    setObjectName(QStringLiteral("ReferralTab"));
    // Drafts are tracked only where a referral can be written and no single visit is being viewed;
    // elsewhere kept_ is left unset and rebuild() tests for it.
    if (!readOnly_ && !viewedVisitId_)
        kept_ = new VisitDraftReporter(this, VisitDraftSlot::referral);
    connect(bloc_, &StateHolderBase::stateChanged, this, &ReferralTab::onState);
    rebuild();
}

ReferralTab::~ReferralTab() = default;

// Without a viewed visit this is the whole list; with one, only the referrals shared with that
// visit, in the same order.
QList<Referral> ReferralTab::shownReferrals(const ReferralTabState& s) const
{
    if (!viewedVisitId_)
        return s.referrals;
    QList<Referral> out;
    for (const Referral& r : s.referrals)
        if (r.sharedVisits.contains(*viewedVisitId_))
            out.append(r);
    return out;
}

void ReferralTab::openComposer()
{
    composing_ = true;
    rebuild();
}

void ReferralTab::setVisits(QList<Visit> visits)
{
    // Kept even with no composer open, because the next one is created from visits_.
    visits_ = std::move(visits);
    if (composer_)
        composer_->setVisits(visits_);
}

void ReferralTab::closeComposer()
{
    // Called from inside the composer, which the rebuild may remove, so the rebuild is put off
    // until that call has returned.
    composing_ = false;
    rebuildLater();
}

void ReferralTab::onState()
{
    if (!bloc_)
        return;
    // A copy, so the view and the report below work from the same state even if the bloc moves on
    // meanwhile.
    const ReferralTabState s = bloc_->state();
    // Compared before shownStatus_ is overwritten. Two states in a row with status success, say
    // when the list reloads in between, give one message. The outcome of generating a letter is
    // not reported here.
    const bool changed = s.actionStatus != shownStatus_;
    shownStatus_ = s.actionStatus;
    rebuild();
    if (changed && (s.actionStatus == ReferralActionStatus::success || s.actionStatus == ReferralActionStatus::error) &&
        s.lastOp != ReferralOp::generateLetter)
        report(s);
}

// Tells the user how an action ended, then clears the status in the bloc. Without that reset a
// second success would look unchanged to onState and go unreported.
void ReferralTab::report(const ReferralTabState& s)
{
    // A read-only tab starts no action; the writable one speaks for the
    // state holder, so a second view does not say it twice.
    if (readOnly_)
        return;
    const AppLocalizations& l10n = referralTabTexts(this);
    if (s.actionStatus == ReferralActionStatus::error) {
        // An error without details shows no message, but the status is still reset below.
        if (s.actionError)
            AppSnackbar::error(this, FailureResolver::toMessage(*s.actionError, l10n));
    } else if (s.lastOp) {
        switch (*s.lastOp) {
        case ReferralOp::create:
            AppSnackbar::success(this, l10n.referralTabSentTo() + (s.lastCreated ? s.lastCreated->contactName : QString()));
            printSent(s);
            break;
        case ReferralOp::revoke: AppSnackbar::success(this, l10n.referralTabCancelled()); break;
        case ReferralOp::refresh: AppSnackbar::info(this, l10n.referralTabUpdated()); break;
        case ReferralOp::createContact: AppSnackbar::success(this, l10n.referralTabDoctorAdded()); break;
        // onState filters this one out before calling; it is listed to complete the switch.
        case ReferralOp::generateLetter: break;
        }
    }
    // After every listener has seen the outcome (the composer closes on it).
    QMetaObject::invokeMethod(this, [bloc = bloc_] {
        // Runs from the event loop. The tab is the context object, so Qt drops the call if the tab
        // is destroyed first.
        if (bloc)
            bloc->add(ReferralActionStatusReset{});
    }, Qt::QueuedConnection);
}

void ReferralTab::printSent(const ReferralTabState& s)
{
    // The tab prints, not the composer: the composer closes on this very
    // state, and a print whose view is gone stops before the paper question.
    if (!s.lastCreated || s.delivery != ReferralDelivery::printedQr || printed_.contains(s.lastCreated->id))
        return;
    // Noted before the print starts, so another state about the same referral cannot start a
    // second one.
    printed_.insert(s.lastCreated->id);
    QPointer<ReferralBloc> bloc = bloc_;
    const qint64 id = s.lastCreated->id;
    // Holds the bloc pointer and the id, not the tab, and asks for the link only when the print
    // calls it.
    ReferralUrlResolver resolve = [bloc, id] { return shareLink(bloc, id); };
    printReferral(this, age_, gender_, *s.lastCreated, std::move(resolve), services_.printing);
}

// Brings the page in line with the current state. It may be called at any time and repeatedly:
// widgets are created on the first run, later runs change visibility and content. The steps depend
// on each other, as buildList reads composer_ to decide on the "new" button and so has to follow
// placeComposer.
void ReferralTab::rebuild()
{
    if (!bloc_)
        return;
    const ReferralTabState s = bloc_->state();
    const Section section = sectionOf(s.listStatus == ReferralLoadStatus::loading,
                                      s.listStatus == ReferralLoadStatus::failure, s.referrals.isEmpty());
    section_ = section;
    if (!page_)
        buildPage();
    loadingBox_->setVisible(section == Section::loading);
    errorBox_->setVisible(section == Section::error);
    const QList<Referral> shown = shownReferrals(s);
    const bool content = section == Section::content;
    // A writable tab with nothing to show opens the composer unasked; with referrals listed it
    // takes a tap on the "new" button.
    const bool wantComposer = content && !readOnly_ && (composing_ || shown.isEmpty());
    // Given as a factory, so the composer can be created when it is wanted. Its last callback but
    // one leads back to closeComposer.
    placeComposer(composer_, wantComposer, [this] {
        return new ReferralComposer(*bloc_, patientId_, currentVisitId_, visits_, [this] { closeComposer(); }, page_);
    });
    // The gap separates the composer from the list, so it needs both.
    composerGap_->setVisible(wantComposer && !shown.isEmpty());
    listBox_->setVisible(content && !shown.isEmpty());
    newReferral_->setVisible(content && !readOnly_ && !wantComposer && !shown.isEmpty());
    // With nothing to show, a writable tab has the composer, so in effect this is the read-only
    // case.
    const bool empty = content && shown.isEmpty() && !wantComposer;
    empty_->setVisible(empty);
    if (empty) {
        const AppLocalizations& l10n = referralTabTexts(this);
        emptyTitle_->setText(viewedVisitId_ ? l10n.referralTabEmptyHistory() : l10n.referralTabEmpty());
        emptyLine_->setVisible(!viewedVisitId_);
    }
    // With nothing to list, the old cards stay in a hidden box; cards() checks for that.
    if (content && !shown.isEmpty())
        buildList(s, shown);
    // A chosen doctor outlives the composer in the holder and comes back
    // with it: unsent work until sent or changed.
    if (kept_ && !composer_)
        kept_->reportDraft(s.selectedContact.has_value());
}

// Creates the fixed parts of the page, top to bottom in the order they are added. Texts and
// colours are read once here, which is why changeEvent builds the page again.
void ReferralTab::buildPage()
{
    const AppLocalizations& l10n = referralTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    startPage(QStringLiteral("referralTabPage"));

    errorBox_ = new QWidget(page_);
    auto* error = new QVBoxLayout(errorBox_);
    error->setContentsMargins(32, 40, 32, 40);
    error->setSpacing(12);
    const QColor red = pal.pillRed().fg;
    auto* warn = new Qv2HoverBox([red](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icons::warning(), QRectF(r), red);
    }, errorBox_);
    warn->setFixedSize(30, 30);
    // The box is used just to paint the icon; the mouse passes through it.
    warn->setAttribute(Qt::WA_TransparentForMouseEvents);
    error->addWidget(warn, 0, Qt::AlignHCenter);
    QLabel* message = styledLabel(l10n.referralTabFailed(), qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = pal.text()}), errorBox_);
    message->setAlignment(Qt::AlignCenter);
    error->addWidget(message, 0, Qt::AlignHCenter);
    retry_ = new Qv2RowButton(l10n.referralTabRetry(), std::nullopt, Qv2SecondaryKind::ghost, [this] {
        if (bloc_)
            bloc_->add(ReferralListRefreshed{patientId_});
    }, errorBox_);
    error->addWidget(retry_, 0, Qt::AlignHCenter);
    pageColumn_->addWidget(errorBox_);

    // Also the marker for the composer's place: changeEvent inserts it right before this widget.
    composerGap_ = new QWidget(page_);
    composerGap_->setFixedHeight(20);
    pageColumn_->addWidget(composerGap_);

    addListBox();
    // Not in any layout yet; buildList puts it into the list when it is offered.
    newReferral_ = new NewReferralButton([this] { openComposer(); }, page_);

    empty_ = new QWidget(page_);
    auto* box = new QVBoxLayout(empty_);
    box->setContentsMargins(24, 48, 24, 48);
    box->setSpacing(10);
    const QColor muted = pal.mutedLight();
    auto* icon = new Qv2HoverBox([muted](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, QStringLiteral("user-round"), QRectF(r), muted);
    }, empty_);
    icon->setFixedSize(34, 34);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(icon, 0, Qt::AlignHCenter);
    emptyTitle_ = styledLabel(l10n.referralTabEmpty(), qv2Text(this, {.size = 14, .weight = weight::bold, .color = pal.heading()}), empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    box->addWidget(emptyTitle_);
    emptyLine_ = styledLabel(l10n.referralTabEmptyLine(), qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.muted(), .height = 1.5}), empty_);
    emptyLine_->setWordWrap(true);
    emptyLine_->setAlignment(Qt::AlignCenter);
    box->addWidget(emptyLine_);
    pageColumn_->addWidget(empty_);
    finishPage();
}

// Fills the list box in one of two ways: updates the cards in place when the same referrals stand
// in the same order, or lays the list out again while reusing the existing cards.
void ReferralTab::buildList(const ReferralTabState& s, const QList<Referral>& shown)
{
    const AppLocalizations& l10n = referralTabTexts(this);
    const bool offerNew = !readOnly_ && !composer_;
    // The same referrals in the same places: the cards follow in place.
    QStringList shape{offerNew ? QStringLiteral("new") : QStringLiteral("-")};
    for (const Referral& r : shown)
        shape << QString::number(r.id);
    // The shape is the button flag followed by the ids: "new", "7", "4" for two referrals under
    // the button. A new referral, another order or the button going away changes it and leads to a
    // full layout.
    if (keepListShape(shape, s.listStatus == ReferralLoadStatus::loading)) {
        for (const Referral& r : shown)
            if (ReferralCard* card = cards_.value(r.id))
                card->setReferral(r, s.busyReferralId == r.id, readOnly_);
        return;
    }
    // Cards are keyed by the referral: one sent above keeps the others'
    // expansion and links where they belong.
    QHash<qint64, ReferralCard*> keep = cards_;
    // Detached first, so that clearing the list does not take the cards with it. The loop runs
    // over a copy, which is also compared with the new list at the end.
    for (ReferralCard* c : std::as_const(keep))
        c->setParent(nullptr);
    newReferral_->setParent(nullptr);
    clearList();
    addListHeading(viewedVisitId_ ? l10n.referralTabTitleHistory() : l10n.referralTabTitle(), shown.size(), [this] {
        // Asked at the moment of the tap, so a tap during a running load adds no second one.
        if (bloc_ && bloc_->state().listStatus != ReferralLoadStatus::loading)
            bloc_->add(ReferralListRefreshed{patientId_});
    });
    if (offerNew) {
        newReferral_->setParent(listBox_);
        // Qt hides a widget when its parent changes, so it has to be shown again; the same goes
        // for the cards below.
        newReferral_->show();
        listColumn_->addWidget(newReferral_);
        listColumn_->addSpacing(14);
    }
    for (const Referral& r : shown) {
        const bool busy = s.busyReferralId == r.id;
        ReferralCard* card = cards_.value(r.id);
        if (!card) {
            // Copied out because the callbacks outlive this call and with it the list that r
            // refers to.
            const qint64 id = r.id;
            QPointer<ReferralBloc> bloc = bloc_;
            ReferralCard::Actions actions{
                [bloc, id] {
                    if (bloc)
                        bloc->add(ReferralRefreshed{id});
                },
                [bloc, id] {
                    if (bloc)
                        bloc->add(ReferralRevokeRequested{id});
                },
                [bloc, id] { return shareLink(bloc, id); },
                [bloc, id](qint64 attachmentId) { return replyLink(bloc, id, attachmentId); }};
            card = new ReferralCard(r, busy, readOnly_, age_, gender_, std::move(actions), services_, listBox_);
            cards_.insert(r.id, card);
        } else {
            // A known referral gets its old card back with fresh data; its callbacks stay valid,
            // as they depend on the id alone.
            card->setParent(listBox_);
            card->setReferral(r, busy, readOnly_);
        }
        card->show();
        // Records the order on the page, which the hash does not keep; cards() reads it.
        placed_.append(r.id);
        listColumn_->addWidget(card);
        listColumn_->addSpacing(10);
    }
    for (ReferralCard* c : std::as_const(keep))
        if (!placed_.contains(c->referral().id)) {
            // A card whose referral is no longer listed has no parent since the detaching above,
            // so it must be deleted here. The loop is over the copy, so removing from cards_ is
            // harmless.
            cards_.remove(c->referral().id);
            c->deleteLater();
        }
}

QString ReferralTab::emptyTitle() const { return emptyTitle_ ? emptyTitle_->text() : QString(); }

std::optional<QString> ReferralTab::emptyLine() const
{
    // isHidden() tells whether the line itself was hidden, so the answer is the same while the tab
    // is not on screen.
    return emptyLine_ && !emptyLine_->isHidden() ? std::optional(emptyLine_->text()) : std::nullopt;
}

QString ReferralTab::listHeading() const { return heading_ && !listBox_->isHidden() ? heading_->text() : QString(); }

// The cards in page order, or none while the list box is hidden, even if older cards are still
// held.
QList<ReferralCard*> ReferralTab::cards() const
{
    QList<ReferralCard*> out;
    if (listBox_->isHidden())
        return out;
    for (qint64 id : placed_)
        if (ReferralCard* c = cards_.value(id))
            out << c;
    return out;
}

void ReferralTab::changeEvent(QEvent* e)
{
    ReferralTabFrame::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        if (page_) {
            // The page's texts and colours are set once: build it again.
            QHash<qint64, ReferralCard*> keep = cards_;
            // The cards must leave the old page before it is deleted, or they would go with it and
            // lose their state.
            for (ReferralCard* c : std::as_const(keep))
                c->setParent(nullptr);
            if (composer_) {
                composer_->setParent(nullptr);
            }
            ReferralComposer* composer = composer_;
            // Set aside so that it is neither deleted with the old page nor taken for part of the
            // new one; what was typed stays.
            composer_ = nullptr;
            newReferral_->setParent(nullptr);
            newReferral_->deleteLater();
            // takeWidget() hands the page over to the caller, so it has to be deleted here.
            scroll_->takeWidget()->deleteLater();
            page_ = nullptr;
            // The new list box is empty; with the old shape kept, buildList would update the cards
            // in place and not lay them out.
            listShape_.clear();
            buildPage();
            if (composer) {
                composer_ = composer;
                composer_->setParent(page_);
                pageColumn_->insertWidget(pageColumn_->indexOf(composerGap_), composer_);
                composer_->show();
            }
            // Given a parent again so they are owned until rebuild() below puts them into the
            // layout.
            for (ReferralCard* c : std::as_const(keep))
                c->setParent(listBox_);
        }
        rebuild();
    }
}

} // namespace orv
