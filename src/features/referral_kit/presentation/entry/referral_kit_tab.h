#pragma once
#include "features/referral_kit/presentation/entry/referral_kit_state.h"

#include "core/bloc/state_holder.h"
#include "core/widgets/visit_draft_registry.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace orv {


// A card action that asks the state holder for `event`, while it lives.
template <typename Holder, typename Event>
std::function<void()> askHolder(QPointer<Holder> holder, Event event)
{
    return [holder, event] {
        if (holder)
            holder->add(event);
    };
}

// The download link of a referral's answer file, or none once the holder is gone.
template <typename Holder>
QCoro::Task<std::optional<QString>> referralFileLink(QPointer<Holder> holder, qint64 referralId, qint64 fileId)
{
    if (!holder)
        co_return std::nullopt;
    auto asking = holder->resolveAttachmentUrl(referralId, fileId);
    const std::optional<QString> link = co_await std::move(asking);
    co_return link;
}

// A list's cards keyed by their referral: one sent above keeps the others'
// expansion and links where they belong.
template <typename Card>
class ReferralCardShelf {
public:
    Card* value(qint64 referralId) const { return cards_.value(referralId); }
    // The referrals' cards follow them in place.
    template <typename Referral>
    void update(const QList<Referral>& shown, std::optional<qint64> busyReferralId, bool readOnly) const
    {
        for (const Referral& r : shown)
            if (Card* card = cards_.value(r.id))
                card->setReferral(r, busyReferralId == r.id, readOnly);
    }
    // Takes every card out of the list before it is filled again.
    void lift() const
    {
        for (Card* c : cards_)
            c->setParent(nullptr);
    }
    // The referral's card, kept and following it, or made by `make`, under `parent`.
    template <typename Referral, typename Make>
    Card* place(const Referral& r, bool busy, bool readOnly, QWidget* parent, Make make)
    {
        Card* card = cards_.value(r.id);
        if (!card) {
            card = make();
            cards_.insert(r.id, card);
        } else {
            card->setParent(parent);
            card->setReferral(r, busy, readOnly);
        }
        card->show();
        return card;
    }
    // Deletes the cards of referrals no longer placed.
    void dropUnplaced(const QList<qint64>& placed)
    {
        for (auto it = cards_.begin(); it != cards_.end();) {
            if (placed.contains(it.key())) {
                ++it;
            } else {
                it.value()->deleteLater();
                it = cards_.erase(it);
            }
        }
    }
    const QHash<qint64, Card*>& all() const { return cards_; }
    // The cards of `ids`, in that order.
    QList<Card*> inOrder(const QList<qint64>& ids) const
    {
        QList<Card*> out;
        for (qint64 id : ids)
            if (Card* c = cards_.value(id))
                out << c;
        return out;
    }

private:
    QHash<qint64, Card*> cards_;
};

// The frame of a referral tab, lab or doctor: a scrolled page with the
// loading ring, the error box, the composer's place, the list with its
// heading and refresh control, and the empty state. The feature fills the
// boxes and keeps its own composer and cards.
class ReferralTabFrame : public QWidget {
    Q_OBJECT
public:
    enum class Section { loading, error, content };

    // Where a tab stands: its patient, the visit a send belongs to, the past
    // visit it shows (history mode, read only) and whether it may write.
    struct Place {
        qint64 patientId = 0;
        std::optional<qint64> currentVisitId;
        std::optional<qint64> viewedVisitId;
        bool readOnly = false;
    };

    Section section() const { return section_; }
    QWidget* newReferralButton() const { return newReferral_; }
    QWidget* retryButton() const { return retry_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* refreshControl() const { return refreshControl_; }
    bool refreshSpinning() const { return refreshSpinning_; }

    void openComposer();

protected:
    ReferralTabFrame(Place place, QWidget* parent);

    virtual void rebuild() = 0;
    virtual void buildPage() = 0;
    virtual void onState() = 0;
    // Every change of the holder's state reaches onState(); a live tab keeps
    // its part of the visit's draft slot while no composer shows it.
    template <typename Holder>
    void follow(Holder* holder, VisitDraftSlot slot)
    {
        shownStatus_ = ReferralOutcomeWatch(holder->state().actionStatus);
        if (!place_.readOnly && !place_.viewedVisitId)
            kept_ = new VisitDraftReporter(this, slot);
        const QPointer<Holder> held(holder);
        askList_ = askHolder(held, ReferralListRefreshed{place_.patientId});
        refreshList_ = [held, ask = askList_] {
            if (held && held->state().listStatus != ReferralLoadStatus::loading)
                ask();
        };
        connect(holder, &StateHolderBase::stateChanged, this, [this] { onState(); });
        rebuild();
    }
    // Whether this state brings an action's outcome: the status turned to
    // success or error since the last one seen.
    bool outcomeArrived(ReferralActionStatus status) { return shownStatus_.outcome(status); }
    // The outcome reset after every listener has seen it (the composer closes on it).
    template <typename Holder>
    void resetOutcomeLater(QPointer<Holder> holder)
    {
        QMetaObject::invokeMethod(this, askHolder(holder, ReferralActionStatusReset{}), Qt::QueuedConnection);
    }
    // Rebuilds later: the composer asking to close is still on the stack.
    void closeComposer();
    void rebuildLater();
    static Section sectionOf(bool loading, bool failed, bool empty);
    // Shows the section of the list's load, building the page first; answers
    // whether the content shows.
    bool showSection(ReferralLoadStatus list, bool noneListed);
    bool wantsComposer(bool content, bool noneShown) const
    {
        return content && !place_.readOnly && (composing_ || noneShown);
    }

    // A new page with its background and margins, then the loading ring.
    void startPage(const QString& objectName);
    // The gap under the composer's place.
    void addComposerGap();
    // The list's box, after the feature's own boxes.
    void addListBox();
    // The empty state, centred: the icon in the muted tone, the title and
    // the wrapped line under it. Answers the icon.
    struct EmptyLook {
        QMargins margins;
        int iconSize = 32;
        double lineSize = 12;
    };
    QWidget* addEmptyState(const QString& icon, const EmptyLook& look, const QString& title, const QString& line);
    void finishPage();
    // The composer shown or not, at its place above the gap.
    template <typename Composer, typename Make>
    void placeComposer(Composer*& composer, bool wanted, Make make)
    {
        if (!wanted && composer) {
            composer->releaseDraftSlot();
            composer->hide();
            composer->deleteLater();
            composer = nullptr;
        }
        if (wanted && !composer) {
            composer = make();
            pageColumn_->insertWidget(pageColumn_->indexOf(composerGap_), composer);
        }
    }
    // Whether the list keeps its shape (the same referrals in the same
    // places): then only the refresh control follows the spinning flag.
    bool keepListShape(const QStringList& shape, bool spinning);
    // Empties the list for the feature to fill again.
    void clearList();
    // The heading in spaced capitals with the count, and the refresh control
    // (which asks again unless the list is loading).
    void addListHeading(const QString& title, qsizetype count);

    Place place_;
    // Asks the holder for the list again (the error's retry).
    std::function<void()> askList_;
    std::function<void()> refreshList_;
    bool composing_ = false;
    ReferralOutcomeWatch shownStatus_{ReferralActionStatus::idle};
    Section section_ = Section::loading;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    QWidget* loadingBox_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QWidget* composerGap_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QStringList listShape_;
    // The live tab's part of its draft slot while no composer shows it.
    VisitDraftReporter* kept_ = nullptr;
    QWidget* newReferral_ = nullptr;
    QWidget* retry_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    QWidget* refreshControl_ = nullptr;
    bool refreshSpinning_ = false;
    QLabel* heading_ = nullptr;
    QList<qint64> placed_;
};

} // namespace orv
