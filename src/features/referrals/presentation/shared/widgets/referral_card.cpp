/*
 * Shows one referral as a card that a tap opens and closes. The state lives in members, and
 * rebuild() discards the whole body and lays it out again from them: a header, then either a
 * letter preview or the full letter, shared items, replies and actions. New data, expansion,
 * printing and locale or palette changes all lead to rebuild(), so pointers to the body's labels
 * hold only until the next one. The link cache and, while expanded, the replies widget survive it.
 * Printing and cancelling are coroutines that check the card still exists when they resume.
 */
#include "features/referrals/presentation/shared/widgets/referral_card.h"

#include "features/referrals/presentation/shared/referral_print.h"
#include "features/referrals/presentation/shared/widgets/referral_badges.h"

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

// HexArgb keeps the alpha, which Qt style sheets understand: half-transparent red becomes
// #80ff0000.
QString referralCardCss(const QColor& c) { return c.name(QColor::HexArgb); }
const AppLocalizations& referralCardTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor referralCardGreen() { return QColor::fromRgba(brand::primary); }

// Closed referrals lose the urgent highlight and the print action. A replied one (inProgress)
// still counts as open.
bool isClosed(ReferralState s)
{
    return s == ReferralState::revoked || s == ReferralState::declined || s == ReferralState::expired;
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    return startAlignedLabel(text.toUpper(), qv2Text(parent, {.size = 10.5, .weight = weight::bold,
                                                      .color = Qv2Palette::of(parent).navText(), .letterSpacing = 0.6}),
                     parent);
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
        // The half-pixel inset leaves room for the outline inside the widget: a box 100 px wide is
        // drawn from 0.5 to 99.5.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, fill_, border_);
    }

private:
    double radius_;
    QColor fill_;
    QColor border_;
};

// Gives the link cache something to call when the card's owner supplied no resolveAttachmentUrl;
// the fetch then yields no link.
QCoro::Task<std::optional<QString>> noLink() { co_return std::nullopt; }

} // namespace

ReferralCard::ReferralCard(Referral referral, bool busy, bool readOnly, std::optional<int> age,
                           std::optional<QString> gender, Actions actions, ReferralCardServices services,
                           QWidget* parent)
    : Qv2Hover(parent), referral_(std::move(referral)), busy_(busy), readOnly_(readOnly), age_(age),
      gender_(std::move(gender)), actions_(std::move(actions)), services_(std::move(services))
{
    setObjectName(QStringLiteral("ReferralCard"));
    setCursor(Qt::PointingHandCursor);
    // The default clock must be in place before links_ is made, because the pointer is
    // dereferenced there.
    if (!services_.clock)
        services_.clock = &SystemClock::instance();
    AttachmentLinkCache::Fetch fetch = actions_.resolveAttachmentUrl;
    if (!fetch)
        fetch = [](qint64) { return noLink(); };
    // Made once per card so that a rebuild doesn't lose the cache, and shared because the
    // callbacks given to the replies widget hold it too.
    links_ = std::make_shared<AttachmentLinkCache>(*services_.clock, std::move(fetch));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    setOnTap([this] { setExpanded(!expanded_); });
    rebuild();
}

// Rebuilds even when nothing differs. expanded_ and printing_ are left alone, so an open card
// stays open and a print under way isn't forgotten.
void ReferralCard::setReferral(Referral referral, bool busy, bool readOnly)
{
    referral_ = std::move(referral);
    busy_ = busy;
    readOnly_ = readOnly;
    rebuild();
}

// expanded_ changes before the toggle starts, so the rebuild() passed as its callback reads the
// new value. Asking for the state the card already has does nothing.
void ReferralCard::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    expand_.toggle(expanded, [this] { rebuild(); });
}

// An urgent referral that is sent or replied is highlighted; the same one expired, declined or
// revoked is not.
bool ReferralCard::isHighlighted() const
{
    return referral_.urgency == ReferralUrgency::urgent && !isClosed(referral_.state);
}

double ReferralCard::cardOpacity() const { return referral_.state == ReferralState::revoked ? 0.72 : 1.0; }

// A QWidget has one graphics effect, and setting another deletes the first, so a card can have the
// shadow or the fade but not both. They don't compete: only revoked cards fade, and those are
// closed and so not highlighted. The cast gives null when the effect is missing or of the other
// kind; otherwise the existing effect is adjusted in place.
void ReferralCard::restyleEffects()
{
    if (isHighlighted()) {
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(shadow);
        }
        QColor c = Qv2Palette::of(this).pillRed().fg;
        c.setAlphaF(Qv2Palette::of(this).isDark() ? 0.22f : 0.14f);
        shadow->setColor(c);
        shadow->setOffset(0, 4);
        shadow->setBlurRadius(12);
    } else if (cardOpacity() < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade);
        }
        fade->setOpacity(cardOpacity());
    } else {
        setGraphicsEffect(nullptr);
    }
}

void ReferralCard::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The replies shown stay with their rows' links and states; collapsing
    // drops them.
    QPointer<ReferralReplies> kept = expanded_ ? replies_ : nullptr;
    // Taken out of the old body first, since deleting a widget deletes its children. When the card
    // is collapsed kept is null, and the replies go with the old body.
    if (kept)
        kept->setParent(nullptr);
    if (body_) {
        // Later: the tap being handled may be on one of its controls.
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // These point into the old body, which is now only waiting for deletion. Clearing them keeps
    // the accessors off its labels, and each builder then sets just the parts it makes.
    meta_.clear();
    chips_.clear();
    hint_ = preview_ = pill_ = letter_ = erased_ = nullptr;
    replies_ = kept;
    refresh_ = print_ = cancel_ = busyRing_ = printRing_ = actionsRow_ = nullptr;
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    buildHeader(inner);
    if (expanded_)
        buildExpanded(inner);
    else
        buildCollapsed(inner);
    column->addWidget(body_);
    // Urgency, state or palette may have changed since the last build, so the effect and the
    // painted border are brought up to date along with the body.
    restyleEffects();
    update();
}

void ReferralCard::buildHeader(QVBoxLayout* column)
{
    const AppLocalizations& l10n = referralCardTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    const Qv2Pill tone = referralStatusToneColors(referral_.state, pal.isDark());
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Qv2Figure({38, 38}, [tone](QPainter& p, const QRect& r) {
        paintBox(p, QRectF(r), 11, tone.bg);
        // Taking 9.5 off each side of the 38 px square leaves a 19 px icon in its middle.
        paintIcon(p, QStringLiteral("user-round"), QRectF(r).adjusted(9.5, 9.5, -9.5, -9.5), tone.fg);
    }, body_), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = startAlignedLabel(referral_.contactName,
                           qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = pal.heading(), .height = 1.2}), body_);
    name->setObjectName(QStringLiteral("contactName"));
    // An explicit minimum replaces the label's own size hint, so a long name can be squeezed to 40
    // px beside the badge; the tooltip still gives it in full.
    name->setMinimumWidth(40);
    name->setToolTip(referral_.contactName);
    nameRow->addWidget(name);
    nameRow->addWidget(new ReferralStatusBadge(referral_.state, body_));
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addSpacing(7);
    auto* metaBox = new QWidget(body_);
    auto* meta = new WrapLayout(8, metaBox);
    meta->setContentsMargins(0, 0, 0, 0);
    meta->addWidget(new ReferralUrgencyTag(referral_.urgency, metaBox));
    const TextStyle metaStyle = qv2Text(this, {.size = 11.5, .weight = weight::semibold, .color = pal.muted()});
    const QColor dot = pal.mutedLight();
    // Adds a dot and a text to the wrapping row. Only the label is recorded, so metaTexts() has no
    // entries for dots. In the 16 px high figure the dot starts at 16 / 2 - 1.5 = 6.5 and ends at
    // 9.5, which centres it.
    auto addMeta = [&](const QString& text) {
        meta->addWidget(new Qv2Figure({3, 16}, [dot](QPainter& p, const QRect& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QRectF(0, r.height() / 2.0 - 1.5, 3, 3));
        }, metaBox));
        QLabel* label = startAlignedLabel(text, metaStyle, metaBox);
        meta->addWidget(label);
        meta_.append(label);
    };
    addMeta(l10n.referralCardSent() + DateTimeLocalization::toLocalized(referral_.createdAt.toLocalTime(), locale(), u"MMMd"));
    // A referral without an expiry date shows only the sent date. For an expired one the wording
    // turns to the past.
    if (referral_.expiresAt)
        addMeta((referral_.state == ReferralState::expired ? l10n.referralCardExpiredOn() : l10n.referralCardExpires()) +
                DateTimeLocalization::toLocalized(referral_.expiresAt->toLocalTime(), locale(), u"MMMd"));
    texts->addWidget(metaBox);
    texts->addSpacing(5);
    const ReferralState st = referral_.state;
    // A reply stands out by both bold weight and the status colour; declined and expired get the
    // colour alone, and the other states stay muted.
    const bool replied = st == ReferralState::inProgress;
    const bool toned = replied || st == ReferralState::declined || st == ReferralState::expired;
    hint_ = startAlignedLabel(referralStatusHint(l10n, st),
                      qv2Text(this, {.size = 12.5, .weight = replied ? weight::bold : weight::semibold,
                                     .color = toned ? tone.fg : pal.muted(), .height = 1.3}),
                      body_, true);
    texts->addWidget(hint_);
    row->addLayout(texts, 1);
    row->addSpacing(-6);
    const QColor muted = pal.muted();
    // The painter turns about the icon's centre, so it is moved there and back around the
    // rotation. A turn of 0.5 gives 90 degrees and a full turn of 1 points the chevron up.
    row->addWidget(new Qv2Figure({18, 18}, [this, muted](QPainter& p, const QRect& r) {
        const QPointF c = QRectF(r).center();
        p.translate(c);
        p.rotate(180 * expand_.turn());
        p.translate(-c);
        paintIcon(p, icons::chevronDown(), QRectF(r), muted);
    }, body_), 0, Qt::AlignTop);
    column->addLayout(row);
}

void ReferralCard::buildCollapsed(QVBoxLayout* column)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const QString letter = referral_.letter.trimmed();
    // A letter of blanks counts as empty. preview_ then stays null, and letterPreview() returns
    // nullopt.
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
    }, body_), 0, Qt::AlignTop);
    preview_ = startAlignedLabel(QString(), qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.muted(), .height = 1.4}),
                         body_, true);
    // Two lines at most, the second cut with an ellipsis.
    const QFontMetricsF fm(preview_->font());
    // The first line is kept as it is; the others are joined with spaces and elided to 360 px.
    // "Hello\nplease see\nthis patient" shows "Hello" above "please see this patient". If the
    // first line itself needs more room, the height cap below cuts off the excess.
    const QStringList lines = letter.split(u'\n');
    QString shown = lines.first();
    if (lines.size() > 1)
        shown += u'\n' + fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, 360);
    preview_->setText(shown);
    // 1.4 matches the line height of the text style above. With a line spacing of 16 this gives
    // ceil(44.8) + 2 = 47 px.
    preview_->setMaximumHeight(int(std::ceil(fm.lineSpacing() * 1.4 * 2)) + 2);
    // Ignoring the width hint keeps a long letter from widening the row beyond the card.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only the vertical bits are replaced; the horizontal alignment set by startAlignedLabel()
    // stays.
    preview_->setAlignment((preview_->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignTop);
    preview_->setToolTip(letter);
    row->addWidget(preview_, 1);
    if (referral_.hasResults()) {
        const Qv2Pill chip = pal.greenChip();
        // Notes and files are counted together: two notes and one file make 3.
        const int count = int(referral_.notes.size() + referral_.attachments.size());
        pill_ = startAlignedLabel(StringLocalization::toLocalized(referralCardTexts(this).referralCardReplies(count), locale()),
                          qv2Text(this, {.size = 10.5, .weight = weight::extraBold, .color = chip.fg}), body_);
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
    column->addWidget(sectionLabel(l10n.referralComposerLetter(), body_));
    column->addSpacing(8);
    const QString letter = referral_.letter.trimmed();
    // letter_ is set in both branches, so for a blank letter letterText() returns the "no letter"
    // wording and not nullopt.
    if (letter.isEmpty()) {
        letter_ = startAlignedLabel(l10n.referralCardNoLetter(), qv2Text(this, {.size = 12.5, .color = pal.mutedLight()}), body_, true);
        column->addWidget(letter_);
    } else {
        auto* box = new Boxed(10, pal.card(), pal.cardBorder(), body_);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 10);
        letter_ = startAlignedLabel(letter, qv2Text(this, {.size = 12.5, .weight = weight::medium, .color = pal.text(), .height = 1.5}),
                            box, true);
        letter_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(letter_);
        column->addWidget(box);
    }
    // Only a kind that has entries gives a chip: three visits and no files make one chip. With
    // neither, the heading is left out as well.
    QStringList summary;
    if (!referral_.sharedVisits.isEmpty())
        summary << StringLocalization::toLocalized(l10n.referralCardVisits(int(referral_.sharedVisits.size())), locale());
    if (!referral_.sharedAttachments.isEmpty())
        summary << StringLocalization::toLocalized(l10n.referralCardFiles(int(referral_.sharedAttachments.size())), locale());
    if (!summary.isEmpty()) {
        column->addSpacing(14);
        column->addWidget(sectionLabel(l10n.referralCardShared(), body_));
        column->addSpacing(8);
        auto* box = new QWidget(body_);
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
            QLabel* text = startAlignedLabel(phrase, qv2Text(this, {.size = 12, .weight = weight::bold, .color = pal.text()}), chip);
            chipRow->addWidget(text);
            chips_.append(text);
            wrap->addWidget(chip);
        }
        column->addWidget(box);
    }
    // Doesn't depend on the chips, so the note can also follow the letter directly; it then gets
    // the wider gap of 14 px, against 8 px below the chips.
    if (referral_.snapshotErasedAt) {
        column->addSpacing(summary.isEmpty() ? 14 : 8);
        erased_ = startAlignedLabel(l10n.referralCardErasedStart() +
                                DateTimeLocalization::toLocalized(referral_.snapshotErasedAt->toLocalTime(), locale(), u"MMMd") +
                                l10n.referralCardErasedEnd(),
                            qv2Text(this, {.size = 11.5, .color = pal.muted()}), body_, true);
        column->addWidget(erased_);
    }
    column->addSpacing(14);
    const QColor divider = pal.divider();
    // The figure is created 1 x 1. Lifting its width limits lets it stretch into a line across the
    // card, while the fixed vertical policy keeps the height.
    auto* rule = new Qv2Figure({1, 1}, [divider](QPainter& p, const QRect& r) { p.fillRect(r, divider); }, body_);
    rule->setMinimumWidth(0);
    rule->setMaximumWidth(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(rule);
    column->addSpacing(14);
    column->addWidget(sectionLabel(l10n.referralCardReplyHeading(), body_));
    column->addSpacing(10);
    // Kept from the previous body by rebuild(). setParent() hides a widget, so it needs show()
    // once it is in the new one.
    if (replies_) {
        replies_->setParent(body_);
        replies_->show();
    } else {
        // The callbacks capture the shared cache and not the card, so a lookup still running keeps
        // the cache alive even if the card is gone.
        auto links = links_;
        replies_ = new ReferralReplies([links](qint64 id) { return links->cached(id); },
                                       [links](qint64 id, bool force) { return AttachmentLinkCache::resolve(links, id, force); },
                                       services_.images, body_);
    }
    // Needed for a kept widget too, which would otherwise go on showing the referral as it was
    // before setReferral().
    replies_->setReferral(referral_);
    column->addWidget(replies_);
    if (!readOnly_)
        buildActions(column);
}

// Three conditions are checked separately: busy_ swaps refresh for a spinner and removes cancel, a
// closed referral has no print, and printing_ swaps print for a spinner of its own. So a busy
// referral that is still open can be printed but not cancelled.
void ReferralCard::buildActions(QVBoxLayout* column)
{
    const AppLocalizations& l10n = referralCardTexts(this);
    column->addSpacing(12);
    actionsRow_ = new QWidget(body_);
    auto* actions = new QHBoxLayout(actionsRow_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    if (busy_) {
        auto* ring = new Qv2Spinner(16, 2, actionsRow_);
        ring->setColor(referralCardGreen());
        busyRing_ = ring;
        actions->addWidget(ring);
    } else {
        refresh_ = new Qv2GhostAction(icons::refresh(), l10n.referralCardRefresh(),
                                   [this] { return Qv2Palette::of(this).muted(); },
                                   [this] {
                                       if (actions_.onRefresh)
                                           actions_.onRefresh();
                                   },
                                   actionsRow_);
        actions->addWidget(refresh_);
    }
    actions->addSpacing(4);
    if (!isClosed(referral_.state)) {
        if (printing_) {
            auto* ring = new Qv2Spinner(15, 2, actionsRow_);
            ring->setColor(referralCardGreen());
            printRing_ = ring;
            actions->addSpacing(10);
            actions->addWidget(ring);
            actions->addSpacing(10);
        } else {
            print_ = new Qv2GhostAction(QStringLiteral("printer"), l10n.referralCardPrint(), [] { return referralCardGreen(); },
                                     [this] { print(); }, actionsRow_);
            actions->addWidget(print_);
        }
    }
    actions->addStretch(1);
    if (referral_.canRevoke() && !busy_) {
        cancel_ = new Qv2GhostAction(icons::close(), l10n.referralCardCancel(),
                                  [this] { return Qv2Palette::of(this).pillRed().fg; }, [this] { confirmCancel(); },
                                  actionsRow_);
        actions->addWidget(cancel_);
    }
    column->addWidget(actionsRow_);
}

// runPrint() sets printing_ before it first suspends, so another request while the sheet is being
// printed ends here.
void ReferralCard::print()
{
    if (printing_)
        return;
    runPrint();
}

QCoro::Task<> ReferralCard::runPrint()
{
    // Set ahead of rebuild(), which reads it to put the ring in place of the print button before
    // the wait begins.
    printing_ = true;
    rebuild();
    QPointer<ReferralCard> self(this);
    ReferralUrlResolver resolve = actions_.resolveShareUrl;
    auto printing = printReferral(this, age_, gender_, referral_, std::move(resolve), services_.printing);
    co_await std::move(printing);
    // The card may have been deleted during printing, so no member is touched before this check.
    if (!self)
        co_return;
    printing_ = false;
    rebuild();
}

void ReferralCard::confirmCancel() { askCancel(); }

// Asks first and revokes only on a yes from a card that still exists. referral_ isn't changed
// here: the card only calls onRevoke, if there is one, and a new state has to arrive through
// setReferral().
QCoro::Task<> ReferralCard::askCancel()
{
    QPointer<ReferralCard> self(this);
    const AppLocalizations& l10n = referralCardTexts(this);
    auto asking = askDestructiveConfirm(this, {l10n.referralCancelTitle(), l10n.referralCancelBody(),
                                               l10n.referralCancelKeep(), l10n.referralCardCancel()});
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    if (actions_.onRevoke)
        actions_.onRevoke();
}

QString ReferralCard::hintText() const { return hint_ ? hint_->text() : QString(); }

QStringList ReferralCard::metaTexts() const
{
    QStringList out;
    for (QLabel* l : meta_)
        out << l->text();
    return out;
}

// These four read the labels of the present layout, so the answer depends on expansion:
// letterPreview() and repliesPill() are nullopt while the card is expanded, letterText() and
// erasedNote() while it is collapsed.
std::optional<QString> ReferralCard::letterPreview() const { return preview_ ? std::optional(preview_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::repliesPill() const { return pill_ ? std::optional(pill_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::letterText() const { return letter_ ? std::optional(letter_->text()) : std::nullopt; }
std::optional<QString> ReferralCard::erasedNote() const { return erased_ ? std::optional(erased_->text()) : std::nullopt; }

QStringList ReferralCard::sharedChips() const
{
    QStringList out;
    for (QLabel* l : chips_)
        out << l->text();
    return out;
}

void ReferralCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor border = isHighlighted() ? pal.pillRed().fg : pal.cardBorder();
    // 0.75 is half the 1.5 px outline, which keeps the whole stroke inside the widget.
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, pal.card(), border, 1.5);
}

void ReferralCard::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // Translated texts, formatted dates and colours are fixed when the labels are made, so a new
    // language or theme needs a rebuild. The card keeps its expansion through it.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
