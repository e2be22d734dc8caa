/*
 * Shows a patient's visits as a collapsible list of cards, with a loading placeholder, an empty
 * text and a retry row. Data enters through setInputs, which drops inputs that would look the same
 * and otherwise stores them and calls rebuild; rebuild reuses the cards that still fit and makes
 * the rest. Taps leave through the callbacks, so the section changes no visit itself. Collapsing
 * is separate from the data: toggle flips and saves the flag, and applyCollapse passes it to the
 * chevron, the tooltip and the Body, which animates its height. A language change discards the
 * cards and rebuilds from the stored inputs.
 */
#include "features/active_visit/presentation/widgets/patient_column/visit_history_section.h"
#include "core/widgets/qv2_widgets/elided_label.h"

#include "features/active_visit/presentation/widgets/visit_top_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/text_button.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

// Tells setInputs whether a rebuild would change anything. Of each visit only the id, title and
// creation time count, the fields a card shows or is named by; a change in another field compares
// as equal. The order of the visits matters, since they are compared position by position.
bool operator==(const VisitHistorySection::Inputs& a, const VisitHistorySection::Inputs& b)
{
    // The sizes are compared before the loop, so indexing b with a's positions stays in range.
    if (a.selectedId != b.selectedId || a.currentId != b.currentId || a.refresh != b.refresh
        || a.canRename != b.canRename || a.rx != b.rx || a.visits.size() != b.visits.size())
        return false;
    for (qsizetype i = 0; i < a.visits.size(); ++i) {
        const Visit& x = a.visits[i];
        const Visit& y = b.visits[i];
        if (x.id != y.id || x.title != y.title || x.createdAt != y.createdAt)
            return false;
    }
    return true;
}

namespace {

const AppLocalizations& texts(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A 14 px icon in a 6 px inset, rounded 6, filled when hovered.
class CardIconButton final : public Qv2Hover {
public:
    CardIconButton(QString icon, QString tooltip, QColor color, QColor hoverColor, QColor hoverFill,
                   std::function<void()> onTap, QWidget* parent)
        : Qv2Hover(parent), icon_(std::move(icon)), color_(color), hoverColor_(hoverColor), hoverFill_(hoverFill)
    {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setOnTap(std::move(onTap));
        setTapCursor(Qt::PointingHandCursor);
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill and the hover colour switch at once, without a fade. Qv2Hover supplies the
        // hovered state.
        if (hovered())
            paintBox(p, QRectF(rect()), 6, hoverFill_);
        paintIcon(p, icon_, QRectF(6, 6, 14, 14), hovered() ? hoverColor_ : color_);
    }

private:
    QString icon_;
    QColor color_, hoverColor_, hoverFill_;
};

Qv2Pill rxColors(PrescriptionStatus status, const Qv2Palette& pal)
{
    switch (status) {
    case PrescriptionStatus::Draft: return pal.pillAmber();
    case PrescriptionStatus::Signed: return pal.greenChip();
    case PrescriptionStatus::Revoked: return pal.pillRed();
    }
    // Reached only by a value outside the three named statuses; it gets neutral colours here and
    // an empty label from rxLabel.
    return pal.neutralChip();
}

QString rxLabel(PrescriptionStatus status, const AppLocalizations& l)
{
    switch (status) {
    case PrescriptionStatus::Draft: return l.visitRxDraft();
    case PrescriptionStatus::Signed: return l.visitRxSigned();
    case PrescriptionStatus::Revoked: return l.visitRxRevoked();
    }
    return {};
}

// The prescription's status as a rounded pill with a dot.
class RxChip final : public QWidget {
public:
    RxChip(QString label, Qv2Pill colors, QWidget* parent) : QWidget(parent), label_(std::move(label)), colors_(colors)
    {
        setObjectName(QStringLiteral("rxStatusChip"));
        // Fixed in both directions, so the row's layout neither stretches nor squeezes the pill;
        // its size comes from sizeHint alone.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSizeF row = measureRow(this, pieces());
        // Rounded up before the padding is added so the text is not cut by a fraction of a pixel.
        // A row measuring 40.2 by 12.5 gives 41 + 16 = 57 by 13 + 6 = 19.
        return {int(std::ceil(row.width())) + 16, int(std::ceil(row.height())) + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()), 6, colors_.bg);
        paintRow(p, this, QRectF(rect()), pieces());
    }

private:
    // Used for both measuring and painting, so the size asked for matches what is drawn. A change
    // to the dot, gap or font belongs here and reaches both.
    RowPieces pieces() const
    {
        return {RowPiece::dot(6, colors_.fg), RowPiece::gap(5),
                RowPiece::text(label_, qv2Text(this, {.size = 10, .weight = weight::bold, .color = colors_.fg,
                                                      .letterSpacing = 0.3}))};
    }
    QString label_;
    Qv2Pill colors_;
};

// The whole header toggles the list; it shows its hover in a rounded shape.
class HeaderButton final : public Qv2Hover {
public:
    HeaderButton(bool dark, QWidget* parent) : Qv2Hover(parent), dark_(dark) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hovered())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, QRectF(rect()), 8, Qv2Palette(dark_).hover());
    }

private:
    bool dark_;
};

// Holds only the angle. The section's chevron_ animation writes turn and calls update(), so this
// widget has no timing of its own.
class Chevron final : public QWidget {
public:
    Chevron(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) { setFixedSize(16, 16); }
    double turn = 0; // 0: collapsed, 1: expanded (half a turn)

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre of the 16 px square and back, so the icon turns in place
        // instead of swinging around its corner. A turn of 0.5 draws it at 90 degrees, a turn of 1
        // at 180, pointing up.
        p.translate(8, 8);
        p.rotate(turn * 180);
        p.translate(-8, -8);
        paintIcon(p, icons::chevronDown(), QRectF(0, 0, 16, 16), Qv2Palette(dark_).mutedLight());
    }

private:
    bool dark_;
};

// Stands in for a card while visits are loading: two pulsing bars inside a frame with a card's
// colours and corner radius.
QWidget* skeletonCard(bool dark, QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("visitCardSkeleton"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new PulsingBlock(dark, {132, 12}, 4, card));
    column->addWidget(new PulsingBlock(dark, {78, 10}, 4, card));
    // The card's frame, drawn under the bars.
    class Frame final : public QObject {
    public:
        // The filter is a child of the card it watches, so it needs no owner and goes away with
        // the card.
        Frame(QWidget* w, bool dark) : QObject(w), dark_(dark) { w->installEventFilter(this); }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // An event filter runs before the widget handles the event, and child widgets paint
            // after their parent, so the frame ends up beneath the bars.
            if (e->type() == QEvent::Paint) {
                auto* w = static_cast<QWidget*>(o);
                const Qv2Palette pal(dark_);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                paintBox(p, QRectF(w->rect()), 12, pal.card(), pal.cardBorder());
            }
            // Returning false lets the paint event carry on to the card; the frame is an addition,
            // not a replacement.
            return false;
        }

    private:
        bool dark_;
    };
    new Frame(card, dark);
    return card;
}

} // namespace

// Builds the card for one visit. Apart from the selection, what it shows is fixed here: a changed
// title, date, status or renaming right is met by a new card, which rebuild decides by asking
// shows().
VisitHistoryCard::VisitHistoryCard(const Visit& visit, bool selected, bool current,
                                   std::optional<PrescriptionStatus> rx, Actions actions, bool dark, QWidget* parent)
    : Qv2Hover(parent), dark_(dark), selected_(selected), current_(current), visit_(visit), rx_(rx)
{
    // Both ends of the fade start equal and the fade starts at 1, so a new card appears in its
    // final look without animating. lookOf reads dark_ and current_, which the initialiser list
    // has already set.
    from_ = to_ = lookOf(selected);
    fade_ = new AnimatedValue(this, 1, 150, QEasingCurve::OutQuart, [this](double) { update(); });
    setObjectName(QStringLiteral("visit-card-") + QString::number(visit.id));
    setOnTap(actions.select);
    setTapCursor(Qt::PointingHandCursor);
    const Qv2Palette pal(dark);
    const auto& l = texts(parent ? parent : this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 6, 10);
    column->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    // A title made only of spaces is trimmed to nothing and gets the placeholder, in a lighter
    // colour and italics.
    const QString title = visit.title.value_or(QString()).trimmed();
    placeholder_ = title.isEmpty();
    title_ = new ElidedLabel(placeholder_ ? l.visitNoTitle() : title, this);
    title_->setObjectName(QStringLiteral("visitCardTitle"));
    TextStyle titleStyle =
        qv2Text(this, {.size = 13, .weight = weight::bold, .color = placeholder_ ? pal.mutedLight() : pal.heading(),
                       .height = 1.2});
    applyTextStyle(title_, titleStyle);
    // Read back after the style is applied, so that only the slant is changed and the size and
    // weight just set are kept.
    QFont f = title_->font();
    f.setItalic(placeholder_);
    title_->setFont(f);
    title_->setContentsMargins(0, 3, 0, 0);
    first->addWidget(title_, 1, Qt::AlignTop);
    first->addSpacing(6);
    // The button exists only when a rename action was given. shows() later reads its presence as
    // the renaming right the card was built with.
    if (actions.rename) {
        rename_ = new CardIconButton(QStringLiteral("pencil"), l.visitRename(), QColor::fromRgba(brand::primary),
                                     QColor::fromRgba(brand::primaryDark), pal.btnHover(), actions.rename, this);
        rename_->setObjectName(QStringLiteral("renameVisit"));
        first->addWidget(rename_, 0, Qt::AlignTop);
    }
    delete_ = new CardIconButton(QStringLiteral("trash-2"), l.visitDelete(), pal.pillRed().fg, pal.pillRed().fg,
                                 pal.pillRed().bg, actions.remove, this);
    delete_->setObjectName(QStringLiteral("deleteVisit"));
    first->addWidget(delete_, 0, Qt::AlignTop);
    column->addLayout(first);
    column->addSpacing(8);
    auto* second = new QHBoxLayout;
    second->setSpacing(0);
    date_ = styledLabel(DateTimeLocalization::toLocalized(visit.createdAt, locale(), u"yMMMd"),
                        qv2Text(this, {.size = 12, .weight = weight::semibold, .color = &Qv2Palette::muted}), this);
    date_->setObjectName(QStringLiteral("visitCardDate"));
    second->addWidget(date_);
    if (rx) {
        rxText_ = rxLabel(*rx, l);
        second->addSpacing(6);
        second->addWidget(new RxChip(rxText_, rxColors(*rx, pal), this));
    }
    second->addStretch(1);
    column->addLayout(second);

    // Only the current visit's card gets the animation, and only while motion is enabled;
    // otherwise beam_ stays null and paintEvent draws a still outline.
    if (current_ && Motion::enabled()) {
        beam_ = new QVariantAnimation(this);
        beam_->setStartValue(0.0);
        beam_->setEndValue(1.0);
        beam_->setDuration(2800);
        // A count of -1 loops until the animation is stopped; as a child of the card it ends with
        // the card. Each round takes 2.8 seconds, and every step repaints.
        beam_->setLoopCount(-1);
        connect(beam_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        beam_->start();
    }
}

// Gives the resting look for a selection state; the fade blends between two of these.
VisitHistoryCard::Look VisitHistoryCard::lookOf(bool selected) const
{
    const Qv2Palette pal(dark_);
    Look look;
    look.fill = selected ? pal.docCardBg() : pal.card();
    // The current card's border is the beam, drawn over the frame.
    if (current_) {
        // With no border in either state, the selection of a current card shows only in its fill.
        look.border = QColor(Qt::transparent);
        look.borderWidth = 0;
    } else if (selected) {
        look.border = QColor::fromRgba(brand::primary);
        look.borderWidth = 1.5;
    } else {
        look.border = pal.cardBorder();
        look.borderWidth = 1;
    }
    return look;
}

void VisitHistoryCard::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    // From what is drawn now, so a change during a change does not jump.
    const double t = fade_->value();
    // from_ is worked out while to_ still holds the old goal, so this must come before to_ is
    // replaced. A border going from 1 to 1.5 and stopped at t = 0.4 is 1.2 wide, and the way back
    // starts from 1.2.
    from_ = Look{blendColors(from_.fill, to_.fill, t), blendColors(from_.border, to_.border, t),
                 from_.borderWidth + (to_.borderWidth - from_.borderWidth) * t};
    selected_ = selected;
    to_ = lookOf(selected);
    // The fade restarts at 0, where the blend equals the from_ just taken, so the first frame
    // matches the last one drawn.
    fade_->jumpTo(0);
    fade_->animateTo(1);
}

double VisitHistoryCard::selectionProgress() const { return fade_->value(); }

// Whether the card can stay for this data. Selection is left out on purpose of the fade: a kept
// card is given its new selection through setSelected.
bool VisitHistoryCard::shows(const Visit& visit, bool current, std::optional<PrescriptionStatus> rx,
                             bool canRename) const
{
    return visit.id == visit_.id && visit.title == visit_.title && visit.createdAt == visit_.createdAt
        && current == current_ && rx == rx_ && canRename == (rename_ != nullptr);
}

// Returns the whole title even where the label shows it shortened.
QString VisitHistoryCard::titleText() const { return static_cast<ElidedLabel*>(title_)->fullText(); }

bool VisitHistoryCard::beamAnimated() const { return beam_ && beam_->state() == QAbstractAnimation::Running; }

double VisitHistoryCard::beamProgress() const { return beam_ ? beam_->currentValue().toDouble() : 0; }

void VisitHistoryCard::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    const QColor mint = QColor::fromRgba(brand::primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = fade_->value();
    // Hovering replaces the blended fill at once with the fill of a selected card; the border
    // still follows the fade.
    const QColor fill = hovered() ? pal.docCardBg() : blendColors(from_.fill, to_.fill, t);
    const QColor border = blendColors(from_.border, to_.border, t);
    const double borderWidth = from_.borderWidth + (to_.borderWidth - from_.borderWidth) * t;
    if (borderWidth > 0 && border.alpha() > 0)
        paintBox(p, QRectF(rect()), 12, fill, border, borderWidth);
    else
        paintBox(p, QRectF(rect()), 12, fill);
    // The rest draws the outline of the current visit, on top of the fill painted above.
    if (!current_)
        return;
    QPainterPath outline;
    // The inset of 0.9 is half of the widest pen used here, 1.8, so the stroke stays inside the
    // widget and is not clipped at its edges.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.9, 0.9, -0.9, -0.9), 12, 12);
    p.setBrush(Qt::NoBrush);
    if (!beam_) {
        p.setPen(QPen(mint, 1.5));
        p.drawPath(outline);
        return;
    }
    // A fainter full outline stays visible all round, so the border does not vanish where the
    // moving light is absent.
    p.setPen(QPen(withOpacity(mint, 0.6), 1.5));
    p.drawPath(outline);
    const QColor tail = pal.pillBlue().fg;
    // Qt counts conical angles counter-clockwise, so the minus sign makes the light run clockwise:
    // at progress 0.25 the sweep starts at -90 degrees, the bottom of the card.
    QConicalGradient sweep(QRectF(rect()).center(), -beamProgress() * 360.0);
    // The light covers the stops from 0 to 0.26, about 94 degrees. Since the stops run
    // counter-clockwise and the motion clockwise, the mint part leads and the tail colour follows.
    // Both ends fade to transparent, which leaves no hard seam where stop 1 meets stop 0.
    sweep.setColorAt(0.0, withOpacity(mint, 0));
    sweep.setColorAt(0.07, mint);
    sweep.setColorAt(0.16, tail);
    sweep.setColorAt(0.26, withOpacity(tail, 0));
    sweep.setColorAt(1.0, withOpacity(tail, 0));
    QPen pen(QBrush(sweep), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPath(outline);
}

// Shows its content from the top; its own height follows the content's (none
// while closed) over 200 ms, so the list opens, closes and loses or gains a
// card smoothly. The first showing takes the height at once.
class VisitHistorySection::Body final : public QWidget {
public:
    explicit Body(QWidget* parent) : QWidget(parent), content_(new QWidget(this))
    {
        setObjectName(QStringLiteral("visitsBody"));
        // The fixed vertical policy makes the outer layout take the height from sizeHint as it is.
        // Each animation step calls updateGeometry, so the widgets below move along with it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The cards sit in the content's own layout, so their layout requests arrive there and not
        // at the body; the filter lets the body hear of them.
        content_->installEventFilter(this);
        height_ = new AnimatedValue(this, 0, 200, QEasingCurve::OutCubic, [this](double) { updateGeometry(); });
    }
    QWidget* content() const { return content_; }
    // Closing hides the content at once while the height runs down to 0; opening shows it and lets
    // the height grow over it.
    void setOpen(bool open)
    {
        open_ = open;
        content_->setVisible(open);
        follow();
    }
    int shownHeight() const { return int(std::lround(height_->value())); }
    QSize sizeHint() const override { return {content_->sizeHint().width(), shownHeight()}; }
    QSize minimumSizeHint() const override { return {0, shownHeight()}; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            follow();
        return QWidget::event(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == content_ && e->type() == QEvent::LayoutRequest)
            follow();
        return false;
    }
    // The first showing ends with the height at its target whatever happened before it. From then
    // on seen_ is true and follow() animates instead of jumping.
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        if (!seen_) {
            seen_ = true;
            place();
            height_->jumpTo(target());
            updateGeometry();
        }
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    int target() const { return open_ ? content_->sizeHint().height() : 0; }
    // The content gets its full height even while the body is lower, so cards are cut off at the
    // bottom edge during the animation rather than squeezed.
    void place() { content_->setGeometry(0, 0, width(), std::max(content_->sizeHint().height(), 0)); }
    void follow()
    {
        place();
        const int to = target();
        // Nothing is done when the height is already there or on its way. With 180 as the goal,
        // another request for 180 leaves the running animation alone, while one for 240 passes on
        // to the code below.
        if (height_->target() == to && (height_->running() || shownHeight() == to))
            return;
        if (seen_)
            height_->animateTo(to);
        else
            height_->jumpTo(to);
        updateGeometry();
    }

    QWidget* content_;
    AnimatedValue* height_;
    bool open_ = false;
    bool seen_ = false;
};

int VisitHistorySection::bodyHeight() const { return body_->shownHeight(); }

VisitHistorySection::VisitHistorySection(ClinicPreferencesService* preferences, Callbacks callbacks, bool dark,
                                         QWidget* parent)
    : QWidget(parent), preferences_(preferences), callbacks_(std::move(callbacks)), dark_(dark)
{
    setObjectName(QStringLiteral("VisitHistorySection"));
    const Qv2Palette pal(dark);
    const auto& l = texts(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    header_ = new HeaderButton(dark, this);
    header_->setObjectName(QStringLiteral("visitsHeader"));
    header_->setTapCursor(Qt::PointingHandCursor);
    header_->setOnTap([this] { toggle(); });
    auto* chevron = new Chevron(dark, header_);
    // Starts at 1, the expanded angle. The callback holds the chevron directly, which works
    // because both belong to this section's widget tree.
    chevron_ = new AnimatedValue(this, 1, 200, QEasingCurve::InOutCubic, [chevron](double v) {
        chevron->turn = v;
        chevron->update();
    });
    title_ = new Qv2SectionHeader(QColor::fromRgba(brand::primary), l.visitsHeader().toUpper(),
                                  Qv2SectionHeader::Count{0, &Qv2Palette::neutralChip}, 0, chevron, header_);
    // The title covers the whole header, so it lets the mouse through; otherwise it, and not the
    // button beneath, would receive the hover and the taps.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* headerRow = new QVBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(title_);
    column->addWidget(header_);

    body_ = new Body(this);
    bodyColumn_ = new QVBoxLayout(body_->content());
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(8);
    column->addWidget(body_);

    failure_ = new QWidget(this);
    failure_->setObjectName(QStringLiteral("visitsRefreshFailed"));
    auto* failureRow = new QHBoxLayout(failure_);
    failureRow->setContentsMargins(0, 4, 0, 0);
    auto* failed = styledLabel(l.visitsRefreshFailed(),
                               qv2Text(this, {.size = 12, .weight = weight::semibold, .color = &Qv2Palette::muted}), failure_);
    failureRow->addWidget(failed, 1);
    auto* retry = new TextButton(l.visitRetry(), QColor::fromRgba(brand::primary), 12, failure_);
    connect(retry, &QAbstractButton::clicked, this, [this] { if (callbacks_.retry) callbacks_.retry(); });
    retry_ = retry;
    failureRow->addWidget(retry);
    // Placed beside the body and not inside it, so a failed refresh stays visible when the list is
    // collapsed.
    column->addWidget(failure_);
    failure_->hide();

    // Read once; until then the list shows expanded but empty.
    if (preferences_)
        collapsed_ = preferences_->getCollapsedVisitHistory();
    else
        collapsed_ = false;
    applyCollapse();
    // The cards show the language's titles and dates: made again for the new one.
    reapplyOnLanguageChange(this, [this, failed, retry] {
        const auto& l = texts(this);
        title_->labelWidget()->setText(l.visitsHeader().toUpper());
        failed->setText(l.visitsRefreshFailed());
        retry->setText(l.visitRetry());
        // shows() compares the visit's data and not the language, so rebuild would keep the old
        // cards with their old texts. Deleting them first forces new ones.
        qDeleteAll(cards_);
        cards_.clear();
        // Before the first setInputs there is nothing to show, and a rebuild would put up the
        // empty text too early.
        if (built_)
            rebuild();
    });
}

// A state not yet known counts as expanded, so the first tap then collapses the list. The result
// of saving is ignored: the list follows the tap whether or not the choice was stored.
void VisitHistorySection::toggle()
{
    collapsed_ = !collapsed_.value_or(false);
    if (preferences_)
        (void)preferences_->saveCollapsedVisitHistory(*collapsed_);
    applyCollapse();
}

void VisitHistorySection::applyCollapse()
{
    const bool collapsed = collapsed_.value_or(false);
    chevron_->animateTo(collapsed ? 0 : 1);
    header_->setToolTip(collapsed ? texts(this).visitsShow() : texts(this).visitsHide());
    // The body opens only for a known, expanded state. Where no state is known it stays shut
    // although the chevron points to expanded.
    body_->setOpen(!collapsed && collapsed_.has_value());
}

void VisitHistorySection::setInputs(const Inputs& inputs)
{
    // built_ is needed for the first call: inputs with no visits can equal the default ones, and
    // without the flag the text for an empty history would not be put up.
    if (built_ && inputs == inputs_)
        return;
    inputs_ = inputs;
    built_ = true;
    rebuild();
}

// Brings the body in line with inputs_ in three passes: sort the old cards into kept and deleted,
// remove the empty text and the placeholder, then fill the layout again from top to bottom. It
// reads inputs_, so setInputs stores them before calling it.
void VisitHistorySection::rebuild()
{
    const Qv2Palette pal(dark_);
    const auto& l = texts(this);
    title_->setCount(Qv2SectionHeader::Count{inputs_.visits.size(), &Qv2Palette::neutralChip});
    // Cards that still show the same visit stay, so a new selection fades in
    // on them rather than on new cards.
    QHash<qint64, VisitHistoryCard*> kept;
    for (VisitHistoryCard* card : std::as_const(cards_)) {
        const qint64 id = card->visitId();
        // The visit is looked up by id, so a card can be kept even when its place in the list has
        // changed.
        const auto it = std::find_if(inputs_.visits.cbegin(), inputs_.visits.cend(),
                                     [id](const Visit& v) { return v.id == id; });
        const auto rx = it != inputs_.visits.cend() && inputs_.rx.contains(id)
            ? std::optional<PrescriptionStatus>(inputs_.rx.value(id)) : std::nullopt;
        // A second card with an id already kept is deleted, because the hash holds one card for
        // each id.
        if (it != inputs_.visits.cend() && !kept.contains(id)
            && card->shows(*it, inputs_.currentId == id, rx, inputs_.canRename)) {
            // Taken out of the layout but still a child of the content, so it can be added again
            // at its new place.
            bodyColumn_->removeWidget(card);
            kept.insert(id, card);
        } else {
            delete card;
        }
    }
    // The list still holds pointers to the cards deleted above, so it is emptied before anything
    // else reads it.
    cards_.clear();
    delete empty_;
    empty_ = nullptr;
    delete skeleton_;
    skeleton_ = nullptr;
    const bool refreshing = inputs_.refresh == VisitsRefreshStatus::refreshing;
    // While a refresh runs, an empty list shows the placeholder instead, since it is not yet known
    // that there are no visits.
    if (inputs_.visits.isEmpty() && !refreshing) {
        empty_ = styledLabel(l.visitNoPrevious(), qv2Text(this, {.size = 12, .weight = weight::semibold,
                                                                 .color = &Qv2Palette::mutedLight}),
                             body_->content());
        QFont f = empty_->font();
        f.setItalic(true);
        empty_->setFont(f);
        bodyColumn_->addWidget(empty_);
    }
    for (const Visit& v : inputs_.visits) {
        VisitHistoryCard::Actions actions;
        const qint64 id = v.id;
        actions.select = [this, id] { if (callbacks_.select) callbacks_.select(id); };
        if (inputs_.canRename)
            actions.rename = [this, v] { if (callbacks_.rename) callbacks_.rename(v); };
        // The visit is captured by value, because the card outlives both this loop and the inputs
        // it came from.
        actions.remove = [this, v] { if (callbacks_.remove) callbacks_.remove(v); };
        const auto rx = inputs_.rx.contains(id) ? std::optional<PrescriptionStatus>(inputs_.rx.value(id)) : std::nullopt;
        // take removes the card from the hash, so if an id came twice the second visit would get a
        // new card. Every kept id was found in the visits, so the hash is empty after the loop and
        // no card is left without a place.
        VisitHistoryCard* card = kept.take(id);
        if (card)
            card->setSelected(inputs_.selectedId == id);
        else
            card = new VisitHistoryCard(v, inputs_.selectedId == id, inputs_.currentId == id, rx, actions, dark_,
                                        body_->content());
        // Adding appends, so cards appear in the order of the visits, whether kept or new.
        bodyColumn_->addWidget(card);
        cards_ << card;
    }
    // Added last, so during a refresh the known cards stay usable and the placeholder stands below
    // them.
    if (refreshing) {
        skeleton_ = skeletonCard(dark_, body_->content());
        bodyColumn_->addWidget(skeleton_);
    }
    // A failed refresh only adds the retry row; the cards from the inputs remain above it.
    failure_->setVisible(inputs_.refresh == VisitsRefreshStatus::failed);
}

} // namespace orv
