/*
 * Shows one referral as a card that is either collapsed, with a letter preview and a count of
 * replies, or expanded, with the whole letter, what was shared, the replies and the actions. Each
 * change of data or print progress updates the fields and calls rebuild(), and the build methods
 * create the parts anew from them. The replies widget is the exception: releaseKept() and
 * clearParts() carry it across a rebuild of an expanded card. The part pointers are null for
 * whatever the present layout lacks, and the accessors at the end turn that into none.
 */
#include "features/referrals/presentation/widgets/referral_card.h"

#include "features/referrals/presentation/print/referral_print.h"
#include "features/referrals/presentation/widgets/referral_badges.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

QString referralCardCss(const QColor& c) { return c.name(QColor::HexArgb); }
const AppLocalizations& referralCardTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor referralCardGreen() { return QColor::fromRgba(brand::primary); }

// A state with a reply, inProgress, does not count as closed, so such a referral can still be
// printed and highlighted.
bool isClosed(ReferralState s)
{
    return s == ReferralState::revoked || s == ReferralState::declined || s == ReferralState::expired;
}

// A rounded box with a fill and a border behind its layout.
class Boxed final : public QWidget {
public:
    Boxed(double radius, QColor fill, QColor border, QWidget* parent)
        : QWidget(parent), radius_(radius), fill_(fill), border_(border)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts a one-pixel border on whole pixels inside the widget; on the
        // bare rectangle half of it would be clipped.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, fill_, border_);
    }

private:
    double radius_;
    QColor fill_;
    QColor border_;
};

// Stands in for a missing resolver, so the link cache has a function to call in either case.
QCoro::Task<std::optional<QString>> noLink() { co_return std::nullopt; }

} // namespace

// The base class is initialised first and copies its two callbacks while actions is still whole;
// only afterwards is actions moved into actions_.
ReferralCard::ReferralCard(Referral referral, bool busy, bool readOnly, std::optional<int> age,
                           std::optional<QString> gender, Actions actions, ReferralCardServices services,
                           QWidget* parent)
    : ReferralCardFrame(actions.onRefresh, actions.onRevoke, parent), referral_(std::move(referral)), busy_(busy),
      readOnly_(readOnly), age_(age), gender_(std::move(gender)), actions_(std::move(actions)),
      services_(std::move(services))
{
    setObjectName(QStringLiteral("ReferralCard"));
    setCursor(Qt::PointingHandCursor);
    AttachmentLinkCache::Fetch fetch = actions_.resolveAttachmentUrl;
    if (!fetch)
        fetch = [](qint64) { return noLink(); };
    // Created once here and not in rebuild(), so links already fetched outlast a collapse or a new
    // referral. services_.clock must be set, as it is dereferenced.
    links_ = std::make_shared<AttachmentLinkCache>(*services_.clock, std::move(fetch));
    rebuild();
}

// Leaves printing_ alone, so an update that arrives during a print keeps the spinner.
void ReferralCard::setReferral(Referral referral, bool busy, bool readOnly)
{
    referral_ = std::move(referral);
    busy_ = busy;
    readOnly_ = readOnly;
    rebuild();
}

// Urgency stops counting once the referral is closed: urgent and opened is highlighted, urgent and
// expired is not.
bool ReferralCard::isHighlighted() const
{
    return referral_.urgency == ReferralUrgency::urgent && !isClosed(referral_.state);
}

double ReferralCard::cardOpacity() const { return referral_.state == ReferralState::revoked ? 0.72 : 1.0; }

void ReferralCard::releaseKept()
{
    // The replies shown stay with their rows' links and states; collapsing
    // drops them.
    keptReplies_ = isExpanded() ? replies_ : nullptr;
    // Without a parent the widget is no longer destroyed along with the old body. Until
    // buildExpanded() gives it a new parent, only keptReplies_ and then replies_ hold it.
    if (keptReplies_)
        keptReplies_->setParent(nullptr);
}

// Must run after releaseKept(), since it replaces replies_ with whatever that kept. Nulling the
// rest keeps the accessors from reading labels of the previous layout.
void ReferralCard::clearParts()
{
    chips_.clear();
    preview_ = pill_ = letter_ = erased_ = nullptr;
    replies_ = keptReplies_;
    keptReplies_ = nullptr;
    print_ = printRing_ = nullptr;
}

void ReferralCard::buildHeader(QVBoxLayout* column)
{
    const AppLocalizations& l10n = referralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    QStringList meta{l10n.referralCardSent() +
                     DateTimeLocalization::toLocalized(referral_.createdAt, locale(), u"MMMd")};
    // The expiry is left out when the referral has none; an expired one words the same date as
    // past.
    if (referral_.expiresAt)
        meta << (referral_.state == ReferralState::expired ? l10n.referralCardExpiredOn() : l10n.referralCardExpires()) +
                    DateTimeLocalization::toLocalized(*referral_.expiresAt, locale(), u"MMMd");
    const ReferralState st = referral_.state;
    const bool replied = st == ReferralState::inProgress;
    // A reply makes the hint both bold and coloured, a declined or expired state only coloured. A
    // revoked one keeps the plain hint.
    addHeader(column, {.icon = QStringLiteral("user-round"),
                       .name = referral_.contactName,
                       .nameObject = QStringLiteral("contactName"),
                       .badge = new ReferralStatusBadge(st, referral_.stateAsSent),
                       .urgency = new ReferralUrgencyTag(referral_.urgency, referral_.urgencyAsSent),
                       .meta = meta,
                       .hint = referralStatusHint(l10n, st),
                       .tone = referralStatusToneColors(st, pal.isDark()),
                       .hintBold = replied,
                       .hintToned = replied || st == ReferralState::declined || st == ReferralState::expired});
}

void ReferralCard::buildCollapsed(QVBoxLayout* column)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const QString letter = referral_.letter.trimmed();
    // A letter of nothing but whitespace leaves preview_ and pill_ null, so this layout is only a
    // small gap.
    if (letter.isEmpty()) {
        column->addSpacing(2);
        return;
    }
    column->addSpacing(11);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const QColor muted = pal.muted();
    row->addWidget(new Qv2Figure({13, 13}, [muted](QPainter& p, const QRect& r) {
        paintIcon(p, QStringLiteral("mail"), QRectF(r), muted);
    }, body()), 0, Qt::AlignTop);
    preview_ = styledLabel(QString(), qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::muted, .height = 1.4}), body(), {.wrap = true, .startEdge = true});
    // Two lines at most, the second cut with an ellipsis.
    const QFontMetricsF fm(preview_->font());
    // The first line stays whole and the others are joined into one: "Dear", "A", "B" on three
    // lines show as "Dear" over "A B", cut at 360 pixels. A letter without line breaks goes in
    // whole and wraps, held by the maximum height below.
    const QStringList lines = letter.split(u'\n');
    QString shown = lines.first();
    if (lines.size() > 1)
        shown += u'\n' + fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, 360);
    preview_->setText(shown);
    // The 1.4 matches the line height of the label's style. With a line spacing of 16 this is
    // 44.8, rounded up to 45, plus 2, so 47 pixels.
    preview_->setMaximumHeight(int(std::ceil(fm.lineSpacing() * 1.4 * 2)) + 2);
    // Ignored keeps a long line's size hint from widening the card; the label takes the width the
    // row has left.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    preview_->setAlignment((preview_->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignTop);
    preview_->setToolTip(letter);
    row->addWidget(preview_, 1);
    if (referral_.hasResults()) {
        const Qv2Pill chip = pal.greenChip();
        // Notes and files count alike: two notes and one file give 3.
        const int count = int(referral_.notes.size() + referral_.attachments.size());
        pill_ = styledLabel(StringLocalization::toLocalized(referralCardTexts(this).referralCardReplies(count), locale()), qv2Text(this, {.size = 10.5, .weight = weight::extraBold, .color = chip.fg}), body(), {.startEdge = true});
        pill_->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:7px;padding:3px 8px;}").arg(referralCardCss(chip.bg)));
        row->addWidget(pill_, 0, Qt::AlignTop);
    }
    column->addLayout(row);
}

void ReferralCard::buildExpanded(QVBoxLayout* column)
{
    const AppLocalizations& l10n = referralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    column->addSpacing(13);
    column->addWidget(sectionLabel(l10n.referralComposerLetter()));
    column->addSpacing(8);
    const QString letter = referral_.letter.trimmed();
    // The placeholder also lands in letter_, so letterText() returns that phrase, not none, for an
    // empty letter.
    if (letter.isEmpty()) {
        letter_ = styledLabel(l10n.referralCardNoLetter(), qv2Text(this, {.size = 12.5, .color = &Qv2Palette::mutedLight}), body(), {.wrap = true, .startEdge = true});
        column->addWidget(letter_);
    } else {
        auto* box = new Boxed(10, pal.card(), pal.cardBorder(), body());
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 10);
        letter_ = styledLabel(letter, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = &Qv2Palette::text, .height = 1.5}), box, {.wrap = true, .startEdge = true});
        letter_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(letter_);
        column->addWidget(box);
    }
    QStringList summary;
    if (!referral_.sharedVisits.isEmpty())
        summary << StringLocalization::toLocalized(l10n.referralCardVisits(int(referral_.sharedVisits.size())), locale());
    if (!referral_.sharedAttachments.isEmpty())
        summary << StringLocalization::toLocalized(l10n.referralCardFiles(int(referral_.sharedAttachments.size())), locale());
    // With no shared visits or files the whole section goes, heading included.
    if (!summary.isEmpty()) {
        column->addSpacing(14);
        column->addWidget(sectionLabel(l10n.referralCardShared()));
        column->addSpacing(8);
        auto* box = new QWidget(body());
        auto* wrap = new WrapLayout(6, box);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& phrase : std::as_const(summary)) {
            auto* chip = new Boxed(7, pal.card(), pal.cardBorder(), box);
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(9, 5, 10, 5);
            chipRow->setSpacing(6);
            const QColor muted = pal.muted();
            chipRow->addWidget(new Qv2Figure({12, 12}, [muted](QPainter& p, const QRect& r) {
                paintIcon(p, QStringLiteral("share-2"), QRectF(r), muted);
            }, chip));
            QLabel* text = styledLabel(phrase, qv2Text(this, {.size = 12, .weight = weight::bold, .color = &Qv2Palette::text}), chip, {.startEdge = true});
            chipRow->addWidget(text);
            chips_.append(text);
            wrap->addWidget(chip);
        }
        column->addWidget(box);
    }
    if (referral_.snapshotErasedAt) {
        // Sits closer, at 8, when it follows the shared chips, and at 14 when it starts its own
        // block.
        column->addSpacing(summary.isEmpty() ? 14 : 8);
        erased_ = styledLabel(l10n.referralCardErasedStart() +
                                DateTimeLocalization::toLocalized(*referral_.snapshotErasedAt, locale(), u"MMMd") +
                                l10n.referralCardErasedEnd(), qv2Text(this, {.size = 11.5, .color = &Qv2Palette::muted}), body(), {.wrap = true, .startEdge = true});
        column->addWidget(erased_);
    }
    addRule(column);
    column->addWidget(sectionLabel(l10n.referralCardReplyHeading()));
    column->addSpacing(10);
    // A kept widget is hidden by the change of parent, hence show(). After a collapse replies_ is
    // null and a new one is made.
    if (replies_) {
        replies_->setParent(body());
        replies_->show();
    } else {
        // The callbacks hold the cache itself and not the card, so a link still being resolved
        // does not depend on the card's lifetime.
        auto links = links_;
        replies_ = new ReferralReplies([links](qint64 id) { return links->cached(id); },
                                       [links](qint64 id, bool force) { return AttachmentLinkCache::resolve(links, id, force); },
                                       services_.images, body());
    }
    // Runs for a kept widget too, which would otherwise go on showing the previous referral's
    // replies.
    replies_->setReferral(referral_);
    column->addWidget(replies_);
    // A read-only card ends here, with neither refresh, cancel nor print.
    if (readOnly_)
        return;
    addActions(column, {.busy = busy_,
                        .canRevoke = referral_.canRevoke(),
                        .refresh = l10n.referralCardRefresh(),
                        .cancel = l10n.referralCardCancel(),
                        .spacing = 0,
                        .middle = [this, &l10n](QHBoxLayout* actions, QWidget* row) {
                            actions->addSpacing(4);
                            if (isClosed(referral_.state))
                                return;
                            // The spinner takes the place of the print action, so print_ stays
                            // null while a print runs.
                            if (printing_) {
                                auto* ring = new Qv2Spinner(15, 2, row);
                                ring->setColor(referralCardGreen());
                                printRing_ = ring;
                                actions->addSpacing(10);
                                actions->addWidget(ring);
                                actions->addSpacing(10);
                            } else {
                                print_ = new Qv2GhostAction(QStringLiteral("printer"), l10n.referralCardPrint(),
                                                            [] { return referralCardGreen(); }, [this] { print(); }, row);
                                actions->addWidget(print_);
                            }
                        }});
}

// The task is not awaited: the coroutine starts at the call and finishes on its own. The check on
// printing_ keeps a second print from starting meanwhile.
void ReferralCard::print()
{
    if (printing_)
        return;
    runPrint();
}

// The first rebuild shows the spinner, the second brings the print action back.
QCoro::Task<> ReferralCard::runPrint()
{
    printing_ = true;
    rebuild();
    QPointer<ReferralCard> self(this);
    ReferralUrlResolver resolve = actions_.resolveShareUrl;
    auto printing = printReferral(this, age_, gender_, referral_, std::move(resolve), services_.printing);
    co_await std::move(printing);
    // The card may be destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    printing_ = false;
    rebuild();
}

QCoro::Task<bool> ReferralCard::askCancelQuestion()
{
    return askDestructiveConfirm(this, [](const AppLocalizations& l10n) {
        return DestructiveConfirm::Texts{l10n.referralCancelTitle(), l10n.referralCancelBody(), l10n.referralCancelKeep(),
                                         l10n.referralCardCancel()};
    });
}

// These read the labels of the present layout: the preview and pill exist only when collapsed, the
// letter and erased note only when expanded.
std::optional<QString> ReferralCard::letterPreview() const { return preview_ ? std::optional(preview_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::repliesPill() const { return pill_ ? std::optional(pill_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::letterText() const { return letter_ ? std::optional(letter_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::erasedNote() const { return erased_ ? std::optional(erased_->text()) : std::nullopt; }

} // namespace orv
