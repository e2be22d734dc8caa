/*
 * Shows the interactions between prescribed drugs as a coloured box that opens to a scrolling
 * list, with a failure line and retry button when the check failed. DrugInteractionBanner listens
 * to the bloc and drops repeated states, the view keeps the last data and creates or deletes the
 * body, and the body picks the tone and fills the header, failure line and details. One animated
 * value from 0 to 1 drives opening and closing; placeDetails() turns it into a height and a
 * chevron angle. A retry travels the other way, as an event added to the bloc.
 */
#include "features/prescribing/presentation/widgets/drug_interaction_banner.h"

#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescribing_bits.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// Distance from the end of the list that still counts as the end: with a scroll maximum of 100 the
// hint shows at value 95 but not at 96.
constexpr int kMoreBelowSlack = 4;
constexpr int kStripHeight = 30;
constexpr int kFadeMs = 150;

// The catalogue is looked up from the widget's locale at call time, so a text follows a language
// change only when it is set again, as the view's rebuild() does.
const AppLocalizations& drugInteractionBannerL10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A downward chevron turned by `turn` of a half turn.
class DrugInteractionBannerChevron final : public QWidget {
public:
    explicit DrugInteractionBannerChevron(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    void set(double turn, QColor color)
    {
        turn_ = turn;
        color_ = color;
        update();
    }
    double turn() const { return turn_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre first, so the icon's rectangle from -8 to 8 turns on the
        // spot: a turn of 0 points down, 0.5 sideways and 1 up.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(180.0 * turn_);
        paintIcon(p, icons::chevronDown(), QRectF(-8, -8, 16, 16), color_);
    }

private:
    double turn_ = 0;
    QColor color_;
};

// A gradient from nothing to the tone's fill with a small chevron; clicks
// go through to the list under it.
class MoreBelowStrip final : public QWidget {
public:
    explicit MoreBelowStrip(QWidget* parent)
        : QWidget(parent), fade_(new AnimatedValue(this, 0, kFadeMs, QEasingCurve::InOutQuad, [this](double) {
              update();
          }))
    {
        setObjectName(QStringLiteral("drugInteractionsMoreBelow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTone(QColor fg, QColor bg)
    {
        fg_ = fg;
        bg_ = bg;
        update();
    }
    void setShown(bool shown) { fade_->animateTo(shown ? 1 : 0); }
    // Tells the state being faded to, not the current opacity, so a strip still fading out already
    // counts as hidden and updateMoreBelow() does not start the same fade again.
    bool shown() const { return fade_->target() > 0; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fade_->value() <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(fade_->value());
        QLinearGradient g(0, 0, 0, height());
        // The fill colour at zero alpha, so only the opacity changes down the strip and its lower
        // edge meets the banner's own background.
        QColor clear = bg_;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(1, bg_);
        p.fillRect(rect(), g);
        paintIcon(p, icons::chevronDown(), QRectF(width() / 2.0 - 7, height() - 16, 14, 14), fg_);
    }

private:
    AnimatedValue* fade_;
    QColor fg_, bg_;
};

// "A  ↔  B" with the effect type's tag, then the description.
QWidget* interactionRow(const DrugInteraction& interaction, bool dark, QColor tone, QWidget* parent)
{
    const Qv2Palette pal(dark);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("drugInteractionRow"));
    auto* column = new QVBoxLayout(row);
    // The bottom margin of 6 separates one pair from the next; setContent() counts on it when it
    // spaces the note.
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    const TextStyle name = qv2Text(row, {.size = 13, .weight = weight::bold, .color = &Qv2Palette::text});
    first->addWidget(styledLabel(interaction.firstDrugName, name, row, {.wrap = true, .startEdge = true}), 0, Qt::AlignTop);
    first->addWidget(styledLabel(QStringLiteral("  ↔  "), qv2Text(row, {.size = 13, .weight = weight::bold, .color = tone}), row, {.startEdge = true}),
                     0, Qt::AlignTop);
    first->addWidget(styledLabel(interaction.secondDrugName, name, row, {.wrap = true, .startEdge = true}), 0, Qt::AlignTop);
    first->addStretch(1);
    // A pair may come without an effect type or a description; each is then left out, so no empty
    // chip or blank line appears.
    if (!interaction.effectType.isEmpty()) {
        auto* tag = new TagChip(interaction.effectType, withOpacity(tone, 0.14), tone, 10.5, row);
        tag->setObjectName(QStringLiteral("drugInteractionEffect"));
        first->addSpacing(8);
        first->addWidget(tag, 0, Qt::AlignTop);
    }
    column->addLayout(first);
    if (!interaction.description.isEmpty())
        column->addWidget(styledLabel(interaction.description, qv2Text(row, {.size = 12, .color = &Qv2Palette::muted}), row, {.wrap = true, .startEdge = true}));
    return row;
}

} // namespace

// The pairs, then the note; at most a share of the window high, scrolling
// beyond it.
class BannerBody::Details final : public QWidget {
public:
    explicit Details(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("drugInteractionDetails"));
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        // No sideways scrolling is needed: the resizable content takes the viewport's width and
        // long texts wrap.
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        strip_ = new MoreBelowStrip(this);
        // Both signals are needed: the value changes when the reader scrolls, the range when the
        // content or the visible height changes while the bar stays where it is.
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateMoreBelow(); });
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateMoreBelow(); });
    }

    void setContent(const QList<DrugInteraction>& interactions, bool dark, QColor fg, QColor bg)
    {
        // Read before the content is swapped so that the reader's place can be put back at the
        // end; setValue() clamps it if the new list is shorter.
        const int offset = scroll_->verticalScrollBar()->value();
        auto* content = new QWidget;
        content->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 14, 0);
        column->setSpacing(0);
        for (const auto& interaction : interactions)
            column->addWidget(interactionRow(interaction, dark, fg, content));
        // Each row already ends with a margin of 6, so 2 more puts the note 8 below the last pair.
        column->addSpacing(8 - 6);
        auto* note = styledLabel(drugInteractionBannerL10n(this).drugInteractionsNote(), qv2Text(this, {.size = 11.5, .color = Qv2Palette(dark).muted()}), content, {.wrap = true, .startEdge = true});
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        column->addWidget(note);
        column->addStretch(1);
        // The scroll area takes ownership of the new content and deletes the previous one, so no
        // pointer to an old row or label may be kept across calls.
        scroll_->setWidget(content);
        // The banner's tone shows through; the scroll area would fill it with the window colour.
        content->setAutoFillBackground(false);
        scroll_->verticalScrollBar()->setValue(offset);
        strip_->setTone(fg, bg);
    }

    int contentHeight(int width) const
    {
        const QWidget* content = scroll_->widget();
        if (!content)
            return 0;
        // Wrapped labels grow taller as the width shrinks, so the height has to be asked for the
        // width the list will get; the size hint alone would not follow it.
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }

    void updateMoreBelow()
    {
        const QScrollBar* bar = scroll_->verticalScrollBar();
        const bool more = bar->maximum() - bar->value() > kMoreBelowSlack;
        // This runs on every scroll step, so a fade is started only when the answer changes.
        if (more != strip_->shown())
            strip_->setShown(more);
    }

    QScrollArea* scroll() const { return scroll_; }
    bool moreBelow() const { return strip_->shown(); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        scroll_->setGeometry(rect());
        // Anchored to the bottom edge. While the details are lower than the strip its top goes
        // negative, for example -20 at a height of 10, and the parent clips what sticks out.
        strip_->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
        strip_->raise();
        updateMoreBelow();
    }

private:
    QScrollArea* scroll_;
    MoreBelowStrip* strip_;
};

// The one click target that opens and closes the details.
class BannerBody::Header final : public Qv2Hover {
public:
    explicit Header(QWidget* parent) : Qv2Hover(parent)
    {
        setObjectName(QStringLiteral("drugInteractionsHeader"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        icon_ = new IconBox(icons::warning(), 16, QColor(), this);
        title_ = new QLabel(this);
        // Plain text keeps a label from being read as rich text if its wording ever holds markup
        // characters.
        title_->setTextFormat(Qt::PlainText);
        count_ = new QLabel(this);
        count_->setTextFormat(Qt::PlainText);
        count_->setObjectName(QStringLiteral("drugInteractionsCount"));
        chevron_ = new DrugInteractionBannerChevron(this);
        row->addWidget(icon_);
        row->addWidget(title_);
        row->addWidget(count_);
        row->addStretch(1);
        row->addWidget(chevron_);
    }
    void set(int count, QColor tone, double turn)
    {
        icon_->setColor(tone);
        applyTextStyle(title_, qv2Text(this, {.size = 13.5, .weight = weight::bold, .color = tone}));
        applyTextStyle(count_, qv2Text(this, {.size = 13.5, .weight = weight::semibold, .color = tone}));
        title_->setText(drugInteractionBannerL10n(this).drugInteractionsTitle());
        count_->setText(u'(' + NumLocalization::toLocalized(count, locale()) + u')');
        chevron_->set(turn, tone);
    }
    // Called on each step of the expansion, so it touches only the chevron; set() also restyles
    // and rewrites the labels.
    void turn(double t, QColor tone) { chevron_->set(t, tone); }
    QString text() const { return title_->text() + u' ' + count_->text(); }

private:
    IconBox* icon_;
    QLabel* title_;
    QLabel* count_;
    DrugInteractionBannerChevron* chevron_;
};

BannerBody::BannerBody(bool dark, std::function<void()> onRetry, QWidget* parent) : QWidget(parent), dark_(dark)
{
    setObjectName(QStringLiteral("drugInteractionBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(0);
    header_ = new Header(this);
    header_->setOnTap([this] { toggle(); });
    column->addWidget(header_);

    failedLine_ = new QWidget(this);
    failedLine_->setObjectName(QStringLiteral("drugInteractionsFailed"));
    auto* failed = new QHBoxLayout(failedLine_);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(8);
    failedIcon_ = new IconBox(icons::circleAlert(), 16, QColor(), failedLine_);
    failedText_ = new QLabel(failedLine_);
    failedText_->setTextFormat(Qt::PlainText);
    failedText_->setWordWrap(true);
    retry_ = new TextButton(QString(), QColor(), 13, failedLine_);
    retry_->setObjectName(QStringLiteral("drugInteractionsRetry"));
    // The connection keeps the callback for the life of the button; with an empty function a click
    // does nothing.
    connect(retry_, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    failed->addWidget(failedIcon_, 0, Qt::AlignVCenter);
    failed->addWidget(failedText_, 1);
    failed->addWidget(retry_, 0, Qt::AlignVCenter);
    column->addWidget(failedLine_);

    details_ = new Details(this);
    // Starts closed, in the same state that placeDetails() restores whenever the expansion is 0.
    details_->setFixedHeight(0);
    details_->hide();
    column->addWidget(details_);
    // Each step calls placeDetails(), which works on header_ and details_, so both are created
    // before this.
    expansion_ = new AnimatedValue(this, 0, kExpandMs, QEasingCurve::OutCubic, [this](double) { placeDetails(); });
}

QColor BannerBody::toneForeground() const
{
    const Qv2Palette pal(dark_);
    // One severe pair is enough to turn the whole banner red. With no pairs severe_ is false, so a
    // failure line on its own is amber.
    return (severe_ ? pal.pillRed() : pal.pillAmber()).fg;
}

QColor BannerBody::toneBackground() const
{
    const Qv2Palette pal(dark_);
    return (severe_ ? pal.pillRed() : pal.pillAmber()).bg;
}

void BannerBody::setContent(const QList<DrugInteraction>& interactions, bool checkFailed, bool dark)
{
    dark_ = dark;
    count_ = int(interactions.size());
    // Has to be set before the details and restyle() are filled below, since both take their
    // colours from it.
    severe_ = std::any_of(interactions.cbegin(), interactions.cend(), [](const auto& i) { return i.isSevere(); });
    header_->setVisible(count_ > 0);
    failedLine_->setVisible(checkFailed);
    // The body stays alive when the pairs are gone but the failure line remains. The expansion is
    // then reset at once, without an animation, as there is no list left to fold, and pairs that
    // arrive later start closed.
    if (count_ == 0 && expanded_) {
        expanded_ = false;
        expansion_->jumpTo(0);
    }
    details_->setContent(interactions, dark_, toneForeground(), toneBackground());
    restyle();
    // New pairs can change the list's height while it is open or still moving, so it is measured
    // again at the current expansion.
    placeDetails();
}

void BannerBody::restyle()
{
    const QColor tone = toneForeground();
    // Passing the current expansion keeps the chevron at its angle when content arrives in
    // mid-animation.
    header_->set(count_, tone, expansion_->value());
    failedIcon_->setColor(tone);
    applyTextStyle(failedText_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = tone}));
    failedText_->setText(drugInteractionBannerL10n(this).drugInteractionsCheckFailed());
    retry_->setText(drugInteractionBannerL10n(this).drugInteractionsRetry());
    retry_->setColor(tone);
    // isVisibleTo() tells whether a child would show once this body does. The view fills the body
    // before showing itself, when isVisible() would still be false for both. The gap of 6 is
    // wanted only when header and failure line appear together.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->setSpacing(header_->isVisibleTo(this) && failedLine_->isVisibleTo(this) ? 6 : 0);
    update();
}

QString BannerBody::headerText() const { return header_->text(); }

void BannerBody::toggle()
{
    if (count_ == 0)
        return;
    // A tap in mid-animation simply reverses the target; the height follows through
    // placeDetails().
    expanded_ = !expanded_;
    expansion_->animateTo(expanded_ ? 1 : 0);
}

void BannerBody::placeDetails()
{
    const double t = expansion_->value();
    header_->turn(t, toneForeground());
    // Fully closed, or nothing to list: the details are hidden as well as flattened, so they take
    // no part in the layout.
    if (t <= 0 || count_ == 0) {
        details_->setFixedHeight(0);
        details_->hide();
        return;
    }
    // The column's side margins of 14 each are taken off, leaving the width the details get: a
    // body 400 wide has its list measured at 372.
    const int width = qMax(0, contentsRect().width() - 28);
    const int cap = int(window()->height() * kMaxDetailsShare);
    const int full = qMin(details_->contentHeight(width), cap);
    // The cap is applied before the factor, so the animation runs over the height that will be
    // visible: with content of 300, a cap of 240 and t at 0.5 the height is 120.
    details_->setFixedHeight(qRound(full * t));
    details_->show();
    details_->updateMoreBelow();
}

QWidget* BannerBody::header() const { return header_; }

QWidget* BannerBody::details() const { return details_; }

bool BannerBody::moreBelow() const { return details_->moreBelow(); }

QScrollArea* BannerBody::detailsScroll() const { return details_->scroll(); }

void BannerBody::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = toneForeground();
    // The border is the foreground tone at a quarter of its opacity, so it changes with the
    // severity along with the fill.
    paintBox(p, rect(), 10, toneBackground(), withOpacity(fg, 0.25));
}

DrugInteractionBannerView::DrugInteractionBannerView(bool darkMode, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), dark_(darkMode), onRetry_(std::move(onRetry))
{
    setObjectName(QStringLiteral("drugInteractionBannerView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    setVisible(false);
    // rebuild() keeps an existing body, so a language change renews the texts without closing an
    // open list.
    reapplyOnLanguageChange(this, [this] { rebuild(); });
}

void DrugInteractionBannerView::setInteractions(const QList<DrugInteraction>& interactions, bool checkFailed)
{
    interactions_ = interactions;
    failed_ = checkFailed;
    rebuild();
}

void DrugInteractionBannerView::setDarkMode(bool dark)
{
    dark_ = dark;
    rebuild();
}

void DrugInteractionBannerView::rebuild()
{
    // A failure without any pairs still needs the body for its retry line; it is removed only when
    // there is neither.
    if (interactions_.isEmpty() && !failed_) {
        // The next list starts collapsed.
        delete body_;
        body_ = nullptr;
        setVisible(false);
        return;
    }
    if (!body_) {
        body_ = new BannerBody(dark_, onRetry_, this);
        layout()->addWidget(body_);
    }
    // New and kept bodies are filled the same way, and before the view is shown, so the view does
    // not appear with an empty box.
    body_->setContent(interactions_, failed_, dark_);
    setVisible(true);
}

DrugInteractionBanner::DrugInteractionBanner(PrescriptionBloc& bloc, bool darkMode, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // A guarded pointer, because the bloc is not owned here and may be destroyed first; both
    // lambdas below then do nothing.
    QPointer<PrescriptionBloc> holder(&bloc);
    view_ = new DrugInteractionBannerView(
        darkMode,
        [holder] {
            if (holder)
                holder->add(PrescriptionInteractionsRetried{});
        },
        this);
    column->addWidget(view_);
    connect(&bloc, &StateHolderBase::stateChanged, this, [this, holder] {
        if (holder)
            onState(holder->state());
    });
    // The signal reports only later changes, so the state already present is taken once by hand.
    onState(bloc.state());
}

void DrugInteractionBanner::onState(const PrescriptionState& state)
{
    // The bloc also reports changes that have nothing to do with interactions. Rebuilding on those
    // would recreate every row, so the three values that matter are compared with the last ones
    // handled.
    const bool same = state.interactions == shown_ && state.ddiLoading == loading_ && state.ddiFailed == failed_;
    // Equal values still go through when there is something to show but no body yet. With nothing
    // to show, a missing body is the expected state and the call ends here.
    if (same && (view_->body() || (shown_.isEmpty() && !failed_)))
        return;
    shown_ = state.interactions;
    loading_ = state.ddiLoading;
    failed_ = state.ddiFailed;
    view_->setInteractions(shown_, failed_);
}

} // namespace orv
