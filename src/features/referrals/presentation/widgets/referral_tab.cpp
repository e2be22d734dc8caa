/*
 * Shows a patient's referrals as cards, with a composer for a new one, an empty state and an error
 * box with a retry button. State from the bloc comes in through onState(), which has rebuild()
 * settle what is visible and then reports the outcome of a finished action. buildList() updates
 * the cards in place while the list keeps its shape and lays them out again otherwise. A change of
 * language or palette replaces the whole page, but the composer and the cards are carried over to
 * the new one.
 */
#include "features/referrals/presentation/widgets/referral_tab.h"

#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referrals/presentation/print/referral_print.h"
#include "features/referrals/presentation/widgets/referral_composer.h"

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

// The pointer is taken by value, so the coroutine keeps its own copy while it waits. A bloc
// already gone gives no link, and the bloc is not touched again after the wait.
QCoro::Task<std::optional<QString>> shareLink(QPointer<ReferralBloc> bloc, qint64 referralId)
{
    if (!bloc)
        co_return std::nullopt;
    auto asking = bloc->resolveShareUrl(referralId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

} // namespace

// The two visit ids play different parts: currentVisitId is handed to the composer, while
// viewedVisitId narrows the list to referrals that share that visit.
ReferralTab::ReferralTab(ReferralBloc& bloc, qint64 patientId, std::optional<qint64> currentVisitId, QList<Visit> visits,
                         std::optional<qint64> viewedVisitId, bool readOnly, std::optional<int> age,
                         std::optional<QString> gender, ReferralCardServices services, QWidget* parent)
    : ReferralTabFrame({patientId, currentVisitId, viewedVisitId, readOnly}, parent), bloc_(&bloc),
      visits_(std::move(visits)), age_(age), gender_(std::move(gender)), services_(std::move(services))
{
    setObjectName(QStringLiteral("ReferralTab"));
    follow(&bloc, VisitDraftSlot::referral);
}

ReferralTab::~ReferralTab() = default;

QList<Referral> ReferralTab::shownReferrals(const ReferralTabState& s) const
{
    if (!place_.viewedVisitId)
        return s.referrals;
    QList<Referral> out;
    for (const Referral& r : s.referrals)
        if (r.sharedVisits.contains(*place_.viewedVisitId))
            out.append(r);
    return out;
}

// Kept for a composer opened later as well; one already open is told at once.
void ReferralTab::setVisits(QList<Visit> visits)
{
    visits_ = std::move(visits);
    if (composer_)
        composer_->setVisits(visits_);
}

void ReferralTab::onState()
{
    if (!bloc_)
        return;
    // A copy, so the rebuild and the report below work from the same state even if the bloc moves
    // on meanwhile.
    const ReferralTabState s = bloc_->state();
    const bool outcome = outcomeArrived(s.actionStatus);
    rebuild();
    // A generated letter gets no message here, and by skipping report() its outcome is not reset
    // from here either.
    if (outcome && s.lastOp != ReferralOp::generateLetter)
        report(s);
}

void ReferralTab::report(const ReferralTabState& s)
{
    // A read-only tab starts no action; the writable one speaks for the
    // state holder, so a second view does not say it twice.
    if (place_.readOnly)
        return;
    const AppLocalizations& l10n = referralTabTexts(this);
    if (s.actionStatus == ReferralActionStatus::error) {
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
        case ReferralOp::generateLetter: break;
        }
    }
    // Reached after errors and successes alike, also when there was no message to show.
    resetOutcomeLater(bloc_);
}

void ReferralTab::printSent(const ReferralTabState& s)
{
    // The tab prints, not the composer: the composer closes on this very
    // state, and a print whose view is gone stops before the paper question.
    if (!s.lastCreated || s.delivery != ReferralDelivery::printedQr || printed_.contains(s.lastCreated->id))
        return;
    // Entered before printing starts, so another state that carries the same created referral
    // finds the id and does not print it twice.
    printed_.insert(s.lastCreated->id);
    QPointer<ReferralBloc> bloc = bloc_;
    const qint64 id = s.lastCreated->id;
    // The resolver may be called long after this method returns, so it holds the id and a guarded
    // pointer rather than the tab or the state.
    ReferralUrlResolver resolve = [bloc, id] { return shareLink(bloc, id); };
    printReferral(this, age_, gender_, *s.lastCreated, std::move(resolve), services_.printing);
}

void ReferralTab::rebuild()
{
    if (!bloc_)
        return;
    const ReferralTabState s = bloc_->state();
    // This looks at all referrals, the lines below at the shown ones. With 4 referrals and none
    // sharing the viewed visit, the section is not empty, yet shown is, and the empty state
    // appears.
    const bool content = showSection(s.listStatus, s.referrals.isEmpty());
    const QList<Referral> shown = shownReferrals(s);
    const bool wantComposer = wantsComposer(content, shown.isEmpty());
    // Settled before buildList(), which reads composer_ to decide whether the list offers the "New
    // referral" button.
    placeComposer(composer_, wantComposer, [this] {
        return new ReferralComposer(*bloc_, place_.patientId, place_.currentVisitId, visits_,
                                    [this] { closeComposer(); }, page_);
    });
    composerGap_->setVisible(wantComposer && !shown.isEmpty());
    listBox_->setVisible(content && !shown.isEmpty());
    newReferral_->setVisible(content && !place_.readOnly && !wantComposer && !shown.isEmpty());
    const bool empty = content && shown.isEmpty() && !wantComposer;
    empty_->setVisible(empty);
    if (empty) {
        const AppLocalizations& l10n = referralTabTexts(this);
        emptyTitle_->setText(place_.viewedVisitId ? l10n.referralTabEmptyHistory() : l10n.referralTabEmpty());
        // The second line is left out when looking at one visit's history.
        emptyLine_->setVisible(!place_.viewedVisitId);
    }
    if (content && !shown.isEmpty())
        buildList(s, shown);
    // A chosen doctor outlives the composer in the holder and comes back
    // with it: unsent work until sent or changed.
    if (kept_ && !composer_)
        kept_->reportDraft(s.selectedContact.has_value());
}

// Creates the widgets without deciding what is seen; rebuild() does that. The place of
// composerGap_ in the column matters, because changeEvent() puts a carried-over composer right
// above it.
void ReferralTab::buildPage()
{
    const AppLocalizations& l10n = referralTabTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    startPage(QStringLiteral("referralTabPage"));

    errorBox_ = new QWidget(page_);
    auto* error = new QVBoxLayout(errorBox_);
    error->setContentsMargins(32, 40, 32, 40);
    error->setSpacing(12);
    // Copied into the painter below, so the icon keeps this colour until the page is built again.
    const QColor red = pal.pillRed().fg;
    auto* warn = new Qv2HoverBox([red](QPainter& p, const QRect& r, bool, bool) {
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icons::warning(), QRectF(r), red);
    }, errorBox_);
    warn->setFixedSize(30, 30);
    // A hover box used as a plain picture: mouse events pass through it.
    warn->setAttribute(Qt::WA_TransparentForMouseEvents);
    error->addWidget(warn, 0, Qt::AlignHCenter);
    QLabel* message = styledLabel(l10n.referralTabFailed(), qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = &Qv2Palette::text}), errorBox_);
    message->setAlignment(Qt::AlignCenter);
    error->addWidget(message, 0, Qt::AlignHCenter);
    retry_ = new Qv2RowButton(l10n.referralTabRetry(), std::nullopt, Qv2SecondaryKind::ghost, askList_, errorBox_);
    error->addWidget(retry_, 0, Qt::AlignHCenter);
    pageColumn_->addWidget(errorBox_);

    addComposerGap();

    addListBox();
    // Starts as a child of the page outside any layout; buildList() moves it into the list column.
    newReferral_ = new NewReferralButton([this] { openComposer(); }, page_);

    QWidget* icon = addEmptyState(QStringLiteral("user-round"), {QMargins(24, 48, 24, 48), 34, 12.5},
                                  l10n.referralTabEmpty(), l10n.referralTabEmptyLine());
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    finishPage();
}

void ReferralTab::buildList(const ReferralTabState& s, const QList<Referral>& shown)
{
    const AppLocalizations& l10n = referralTabTexts(this);
    const bool readOnly = place_.readOnly;
    const bool offerNew = !readOnly && !composer_;
    // The same referrals in the same places: the cards follow in place.
    QStringList shape{offerNew ? QStringLiteral("new") : QStringLiteral("-")};
    // Referrals 12 and 9 with the button give "new", "12", "9". Opening the composer turns the
    // first entry into "-", so the list is laid out again although its referrals are the same.
    for (const Referral& r : shown)
        shape << QString::number(r.id);
    if (keepListShape(shape, s.listStatus == ReferralLoadStatus::loading)) {
        cards_.update(shown, s.busyReferralId, readOnly);
        return;
    }
    // The cards and the button are taken out of the list box before it is cleared, so they can be
    // used again below.
    cards_.lift();
    newReferral_->setParent(nullptr);
    clearList();
    addListHeading(place_.viewedVisitId ? l10n.referralTabTitleHistory() : l10n.referralTabTitle(), shown.size());
    if (offerNew) {
        newReferral_->setParent(listBox_);
        // Changing a widget's parent hides it, so it has to be shown again.
        newReferral_->show();
        listColumn_->addWidget(newReferral_);
        listColumn_->addSpacing(14);
    }
    for (const Referral& r : shown) {
        const bool busy = s.busyReferralId == r.id;
        // The factory captures by reference and so may run only during this call. The actions it
        // makes live on with the card, which is why they copy the id and a guarded pointer.
        ReferralCard* card = cards_.place(r, busy, readOnly, listBox_, [&] {
            const qint64 id = r.id;
            QPointer<ReferralBloc> bloc = bloc_;
            ReferralCard::Actions actions{askHolder(bloc, ReferralRefreshed{id}),
                                          askHolder(bloc, ReferralRevokeRequested{id}),
                                          [bloc, id] { return shareLink(bloc, id); },
                                          [bloc, id](qint64 fileId) { return referralFileLink(bloc, id, fileId); }};
            return new ReferralCard(r, busy, readOnly, age_, gender_, std::move(actions), services_, listBox_);
        });
        // Collects the ids in display order; cards() reads its order from here.
        placed_.append(r.id);
        listColumn_->addWidget(card);
        listColumn_->addSpacing(10);
    }
    // Has to wait for the end of the loop: before that, placed_ lacks the cards still to come and
    // they would be dropped too.
    cards_.dropUnplaced(placed_);
}

QString ReferralTab::emptyTitle() const { return emptyTitle_ ? emptyTitle_->text() : QString(); }

std::optional<QString> ReferralTab::emptyLine() const
{
    // isHidden() tells whether the line itself was hidden, so the answer also holds while the tab
    // is not on screen; isVisible() would depend on the parents.
    return emptyLine_ && !emptyLine_->isHidden() ? std::optional(emptyLine_->text()) : std::nullopt;
}

QString ReferralTab::listHeading() const { return heading_ && !listBox_->isHidden() ? heading_->text() : QString(); }

QList<ReferralCard*> ReferralTab::cards() const
{
    return listBox_->isHidden() ? QList<ReferralCard*>() : cards_.inOrder(placed_);
}

void ReferralTab::changeEvent(QEvent* e)
{
    ReferralTabFrame::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange) {
        if (page_) {
            // The page's texts and colours are set once: build it again.
            cards_.lift();
            if (composer_) {
                // Taken off the old page so that it is not deleted with it and unsent input stays.
                composer_->setParent(nullptr);
            }
            ReferralComposer* composer = composer_;
            composer_ = nullptr;
            newReferral_->setParent(nullptr);
            // Deleted on its own, since without a parent it no longer goes with the old page.
            // buildPage() makes a new one.
            newReferral_->deleteLater();
            // takeWidget() hands the page over to the caller, so it must be deleted here;
            // deleteLater() puts that off until control is back in the event loop.
            scroll_->takeWidget()->deleteLater();
            page_ = nullptr;
            // A shape has at least its first entry, so it cannot equal a cleared one. With the old
            // shape kept, buildList() would take the in-place path and leave the new list box
            // empty.
            listShape_.clear();
            buildPage();
            if (composer) {
                composer_ = composer;
                composer_->setParent(page_);
                pageColumn_->insertWidget(pageColumn_->indexOf(composerGap_), composer_);
                composer_->show();
            }
            // Gives the lifted cards an owner again, also when rebuild() has no list to place them
            // in.
            for (ReferralCard* c : cards_.all())
                c->setParent(listBox_);
        }
        rebuild();
    }
}

} // namespace orv
