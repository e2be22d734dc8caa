/*
 * Runs the shared life of a referral card: it opens and closes on a tap, builds its contents,
 * paints the frame and asks before a revoke. A change of state, language or palette leads to
 * rebuild, which drops the old body widget and has the subclass fill a new one through its virtual
 * builders. Those builders call back into the helpers here for the header, divider and actions
 * row. The helpers parent their widgets to the current body, so they work only while a build has
 * set it.
 */
#include "features/referral_kit/presentation/entry/referral_kit_card.h"

#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace orv {

ReferralCardFrame::ReferralCardFrame(std::function<void()> onRefresh, std::function<void()> onRevoke, QWidget* parent)
    : Qv2Hover(parent), onRefresh_(std::move(onRefresh)), onRevoke_(std::move(onRevoke))
{
    // This outer layout stays for the card's life while bodies come and go in it. No body is built
    // here, because a base constructor cannot reach the subclass's builders; the first rebuild has
    // to come once the subclass is ready.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    setOnTap([this] { setExpanded(!expanded_); });
}

void ReferralCardFrame::setExpanded(bool expanded)
{
    // Asking for the state the card already has starts no motion and builds nothing.
    if (expanded == expanded_)
        return;
    // Set before the motion starts, because rebuild reads it to choose between the collapsed and
    // expanded part.
    expanded_ = expanded;
    expand_.toggle(expanded, [this] { rebuild(); });
}

void ReferralCardFrame::restyleEffects()
{
    if (isHighlighted()) {
        // A widget holds one graphics effect at a time, so highlight wins over fading. The cast
        // gives null when there is no effect or one of the other kind; a new one is then
        // installed, and Qt deletes the one it replaces.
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
        // Neither highlighted nor faded: setting null removes and deletes an effect left from an
        // earlier state.
        setGraphicsEffect(nullptr);
    }
}

void ReferralCardFrame::rebuild()
{
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Must come before the old body is dropped: widgets still parented to that body are deleted
    // with it, so the subclass has to take out here what it wants to keep.
    releaseKept();
    if (body_) {
        // Later: the tap being handled may be on one of its controls.
        layout()->removeWidget(body_);
        // Deletion waits for the event loop, so without hiding, the old body could still show
        // beside the new one.
        body_->hide();
        body_->deleteLater();
    }
    // These point into the old body. Clearing them now keeps the getters from handing out widgets
    // about to be deleted, and those that this build does not create stay null.
    meta_.clear();
    hint_ = nullptr;
    refresh_ = cancel_ = busyRing_ = actionsRow_ = nullptr;
    clearParts();
    // Set before the builders run, since addHeader, addRule, sectionLabel and addActions use it as
    // the parent of what they make.
    body_ = new QWidget(this);
    auto* inner = new QVBoxLayout(body_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    buildHeader(inner);
    if (expanded_)
        buildExpanded(inner);
    else
        buildCollapsed(inner);
    // Runs when the contents are complete but the body is not yet in the card's layout.
    afterRebuild();
    column->addWidget(body_);
    // Highlight and opacity come from the subclass and may have changed with the contents, so the
    // effect and the painted border are brought up to date too.
    restyleEffects();
    update();
}

void ReferralCardFrame::addHeader(QVBoxLayout* column, const Header& h)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    const Qv2Pill tone = h.tone;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Qv2Figure({38, 38}, [tone, icon = h.icon](QPainter& p, const QRect& r) {
        paintBox(p, QRectF(r), 11, tone.bg);
        // An inset of 9.5 on each side leaves 38 - 19 = 19 pixels for the icon in its tile.
        paintIcon(p, icon, QRectF(r).adjusted(9.5, 9.5, -9.5, -9.5), tone.fg);
    }, body_), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = styledLabel(h.name, qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = &Qv2Palette::heading, .height = 1.2}), body_, {.startEdge = true});
    name->setObjectName(h.nameObject);
    // Shrinks below its text in a narrow column rather than pushing the badge out.
    name->setMinimumWidth(40);
    name->setToolTip(h.name);
    nameRow->addWidget(name);
    // The badge, like the urgency below, must not be null. The new parent makes it part of this
    // body, so it is deleted with the body and the subclass has to supply a new one for each
    // build.
    h.badge->setParent(body_);
    nameRow->addWidget(h.badge);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addSpacing(7);
    // The meta row: urgency, then the dates behind dots.
    auto* metaBox = new QWidget(body_);
    auto* meta = new WrapLayout(8, metaBox);
    meta->setContentsMargins(0, 0, 0, 0);
    h.urgency->setParent(metaBox);
    meta->addWidget(h.urgency);
    const TextStyle metaStyle = qv2Text(this, {.size = 11.5, .weight = weight::semibold, .color = &Qv2Palette::muted});
    const QColor dot = pal.mutedLight();
    for (const QString& text : h.meta) {
        meta->addWidget(new Qv2Figure({3, 16}, [dot](QPainter& p, const QRect& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            // Centres the dot in its figure: at a height of 16 it starts at 16 / 2 - 1.5 = 6.5 and
            // ends at 9.5.
            p.drawEllipse(QRectF(0, r.height() / 2.0 - 1.5, 3, 3));
        }, metaBox));
        QLabel* label = styledLabel(text, metaStyle, metaBox, {.startEdge = true});
        meta->addWidget(label);
        meta_.append(label);
    }
    texts->addWidget(metaBox);
    texts->addSpacing(5);
    hint_ = styledLabel(h.hint, qv2Text(this, {.size = 12.5, .weight = h.hintBold ? weight::bold : weight::semibold,
                                             .color = h.hintToned ? tone.fg : pal.muted(), .height = 1.3}), body_, {.wrap = true, .startEdge = true});
    texts->addWidget(hint_);
    row->addLayout(texts, 1);
    // The negative space brings the chevron closer to the texts than the row's spacing of 12
    // would.
    row->addSpacing(-6);
    const QColor muted = pal.muted();
    row->addWidget(new Qv2Figure({18, 18}, [this, muted](QPainter& p, const QRect& r) {
        // Reads the motion's turn at paint time, so the angle follows it without a rebuild. Moving
        // the origin to the centre and back makes the icon turn in place: a turn of 0.5 gives 90
        // degrees, and 1 points it up.
        const QPointF c = QRectF(r).center();
        p.translate(c);
        p.rotate(180 * expand_.turn());
        p.translate(-c);
        paintIcon(p, icons::chevronDown(), QRectF(r), muted);
    }, body_), 0, Qt::AlignTop);
    column->addLayout(row);
}

void ReferralCardFrame::addRule(QVBoxLayout* column)
{
    column->addSpacing(14);
    const QColor divider = Qv2Palette::of(this).divider();
    auto* rule = new Qv2Figure({1, 1}, [divider](QPainter& p, const QRect& r) { p.fillRect(r, divider); }, body_);
    // With its width limits lifted and an expanding policy, the line fills the column while its
    // height stays fixed.
    rule->setMinimumWidth(0);
    rule->setMaximumWidth(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(rule);
    column->addSpacing(14);
}

// The label belongs to the body but is in no layout yet; the caller has to add it.
QLabel* ReferralCardFrame::sectionLabel(const QString& text)
{
    return styledLabel(text.toUpper(), qv2Text(this, {.size = 10.5, .weight = weight::bold,
                                                            .color = Qv2Palette::of(this).navText(), .letterSpacing = 0.6}), body_, {.startEdge = true});
}

void ReferralCardFrame::addActions(QVBoxLayout* column, const ActionRow& spec)
{
    column->addSpacing(12);
    actionsRow_ = new QWidget(body_);
    auto* actions = new QHBoxLayout(actionsRow_);
    actions->setContentsMargins(0, 0, 0, 0);
    // Left unset, the layout keeps its own default, which an explicit 0 would not.
    if (spec.spacing)
        actions->setSpacing(*spec.spacing);
    // While busy, the ring takes the place of Refresh and Cancel is left out as well, so neither
    // can be pressed again during the work.
    if (spec.busy) {
        auto* ring = new Qv2Spinner(16, 2, actionsRow_);
        ring->setColor(QColor::fromRgba(brand::primary));
        busyRing_ = ring;
        actions->addWidget(ring);
    } else {
        refresh_ = new Qv2GhostAction(icons::refresh(), spec.refresh, [this] { return Qv2Palette::of(this).muted(); },
                                      [this] {
                                          // Checked because an empty std::function throws when
                                          // called; the card may be made without a refresh action.
                                          if (onRefresh_)
                                              onRefresh_();
                                      },
                                      actionsRow_);
        actions->addWidget(refresh_);
    }
    // Called between the two ends so that the feature's widgets land after Refresh and before the
    // stretch that pushes Cancel to the far side.
    if (spec.middle)
        spec.middle(actions, actionsRow_);
    actions->addStretch(1);
    if (spec.canRevoke && !spec.busy) {
        cancel_ = new Qv2GhostAction(icons::close(), spec.cancel, [this] { return Qv2Palette::of(this).pillRed().fg; },
                                     [this] { confirmCancel(); }, actionsRow_);
        actions->addWidget(cancel_);
    }
    column->addWidget(actionsRow_);
}

// Empty until a header has been built.
QString ReferralCardFrame::hintText() const { return hint_ ? hint_->text() : QString(); }

QStringList ReferralCardFrame::metaTexts() const { return labelTexts(meta_); }

QStringList ReferralCardFrame::labelTexts(const QList<QLabel*>& labels)
{
    QStringList out;
    for (QLabel* l : labels)
        out << l->text();
    return out;
}

// A QCoro task starts at once and carries on after its handle is dropped, so this returns without
// waiting for the answer.
void ReferralCardFrame::confirmCancel() { askCancel(); }

QCoro::Task<> ReferralCardFrame::askCancel()
{
    // The card may be deleted while the question is open. The QPointer then turns null, and it has
    // to be tested after the wait before any member is touched.
    QPointer<ReferralCardFrame> self(this);
    auto asking = askCancelQuestion();
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    if (onRevoke_)
        onRevoke_();
}

void ReferralCardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const QColor border = isHighlighted() ? pal.pillRed().fg : pal.cardBorder();
    // The inset of 0.75 is half the border's 1.5, so a stroke centred on the box's edge stays
    // inside the widget.
    paintBox(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, pal.card(), border, 1.5);
}

void ReferralCardFrame::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // Texts and many colours are copied into the child widgets when they are built, so a repaint
    // alone would keep the old language and palette.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
