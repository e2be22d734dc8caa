#include "features/notifications/presentation/pages/notifications_page.h"

#include "features/notifications/presentation/widgets/notification_row.h"
#include "features/notifications/presentation/widgets/notification_visuals.h"

#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/l10n/relative_time.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/text_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

namespace {
constexpr int kHeaderHeight = 64;
constexpr int kBodyMaxWidth = 640;

const AppLocalizations& texts(const QWidget* w)
{
    return AppLocalizations::of(w->locale());
}

// A fixed-size picture of one icon.
class IconBox : public QWidget {
public:
    IconBox(QString icon, int side, QColor color, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), color_(color)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintIcon(p, icon_, rect(), color_);
    }

private:
    QString icon_;
    QColor color_;
};

// The column of the body, at most 640 wide, centred.
QWidget* centred(QWidget* column, QWidget* parent)
{
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->setMaximumWidth(kBodyMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(column, 100);
    row->addStretch(1);
    return host;
}
} // namespace

namespace notifications_detail {

PanelHeader::PanelHeader(NotificationsBloc& bloc, QWidget* parent) : QWidget(parent), bloc_(&bloc)
{
    setFixedHeight(kHeaderHeight);
    const AppLocalizations& l = texts(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 16, 1);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addStretch(1);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    // Its localized digits open with a direction mark, which Qt would read
    // as a left-to-right text.
    keepTextAtStartEdge(count_);
    column->addWidget(count_);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);

    markAllHost_ = new QWidget(this);
    auto* markAllStack = new QStackedLayout(markAllHost_);
    markAll_ = new TextButton(l.notificationsMarkAllRead(), QColor::fromRgba(brand::primary), 13, markAllHost_);
    connect(markAll_, &TextButton::clicked, this, [this] {
        if (bloc_ && !bloc_->state().isMarkingAll)
            bloc_->add(NotificationsMarkAllReadRequested{});
    });
    markAllSpinner_ = new Qv2Spinner(16, 2, markAllHost_);
    markAllSpinner_->setColor(QColor::fromRgba(brand::primary));
    auto* spinnerHost = new QWidget(markAllHost_);
    auto* spinnerRow = new QHBoxLayout(spinnerHost);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(markAllSpinner_, 0, Qt::AlignCenter);
    markAllStack->addWidget(markAll_);
    markAllStack->addWidget(spinnerHost);
    row->addWidget(markAllHost_);

    refresh_ = new Qv2RefreshButton(
        l.notificationsRefresh(),
        [this] {
            if (bloc_)
                bloc_->add(NotificationsLoadRequested{});
        },
        false, this);
    row->addWidget(refresh_);
    relabel();
}

void PanelHeader::setState(const NotificationsState& state)
{
    const int unread = state.unreadCount();
    count_->setText(unread > 0 ? StringLocalization::toLocalized(texts(this).notificationsUnreadCount(unread), locale())
                               : QString());
    count_->setVisible(unread > 0);
    markAllHost_->setVisible(unread > 0);
    static_cast<QStackedLayout*>(markAllHost_->layout())->setCurrentIndex(state.isMarkingAll ? 1 : 0);
    markAll_->setEnabled(!state.isMarkingAll);
}

QString PanelHeader::titleText() const
{
    return title_->text();
}

QString PanelHeader::countText() const
{
    return count_->isVisibleTo(this) ? count_->text() : QString();
}

bool PanelHeader::showsMarkAll() const
{
    return markAllHost_->isVisibleTo(this);
}

bool PanelHeader::markAllBusy() const
{
    return static_cast<QStackedLayout*>(markAllHost_->layout())->currentIndex() == 1;
}

void PanelHeader::relabel()
{
    const AppLocalizations& l = texts(this);
    applyTextStyle(title_, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    applyTextStyle(count_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = &Qv2Palette::muted}));
    title_->setText(l.notificationsTitle());
    markAll_->setText(l.notificationsMarkAllRead());
    refresh_->setToolTip(l.notificationsRefresh());
    if (bloc_)
        setState(bloc_->state());
}

void PanelHeader::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        relabel();
}

void PanelHeader::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    QPainter p(this);
    p.fillRect(rect(), palette.card());
    p.fillRect(QRect(0, height() - 1, width(), 1), palette.border());
}

LoadingStrip::LoadingStrip(QWidget* parent) : QWidget(parent), anim_(new QVariantAnimation(this))
{
    setFixedHeight(3);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(1200);
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toDouble();
        update();
    });
}

void LoadingStrip::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active_ && Motion::enabled())
        anim_->start();
    else
        anim_->stop();
    update();
}

void LoadingStrip::paintEvent(QPaintEvent*)
{
    if (!active_)
        return;
    QPainter p(this);
    const QColor primary = QColor::fromRgba(brand::primary);
    const QRectF line(0, 0, width(), 2.5);
    p.fillRect(line, withOpacity(primary, 0.2));
    // A third of the width sweeping across.
    const double w = width() / 3.0;
    const double x = -w + phase_ * (width() + w);
    p.fillRect(QRectF(x, 0, w, 2.5).intersected(line), primary);
}

} // namespace notifications_detail

using notifications_detail::LoadingStrip;
using notifications_detail::PanelHeader;

NotificationsPage::NotificationsPage(NotificationsBloc& bloc, const Clock& clock, QWidget* parent)
    : QWidget(parent), bloc_(&bloc), clock_(&clock)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A page of its own over the one it opened on, named by its title: its
    // Refresh is not the page's below.
    setAccessibleRoleOf(this, QAccessible::Pane);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PanelHeader(bloc, this);
    column->addWidget(header_);
    strip_ = new LoadingStrip(this);
    column->addWidget(strip_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    connect(&bloc, &StateHolderBase::stateChanged, this, &NotificationsPage::render);
    render();
    // Every opening reads the list anew.
    bloc.add(NotificationsLoadRequested{});
}

void NotificationsPage::render()
{
    if (!bloc_)
        return;
    const NotificationsState& state = bloc_->state();
    header_->setState(state);
    const bool hasItems = !state.items.isEmpty();
    strip_->setActive(state.status == NotificationsStatus::loading && hasItems);

    const int scrolled = scroll_->verticalScrollBar()->value();
    QWidget* next = nullptr;
    if (state.status == NotificationsStatus::loading && !hasItems) {
        body_ = Body::spinner;
        next = buildSpinner();
    } else if (state.status == NotificationsStatus::error && !hasItems) {
        body_ = Body::error;
        next = buildError(state);
    } else if (hasItems) {
        body_ = Body::list;
        next = buildList(state);
    } else {
        body_ = Body::empty;
        next = buildEmpty();
    }
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(next);
    content_ = next;
    if (old)
        old->deleteLater();
    if (body_ == Body::list)
        scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* NotificationsPage::buildSpinner()
{
    auto* host = new QWidget;
    host->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(host);
    auto* spinner = new Qv2Spinner(28, 2.5, host);
    spinner->setColor(QColor::fromRgba(brand::primary));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return host;
}

namespace {
// A centred message: an icon over the text lines, then an optional action.
struct MessageView {
    QWidget* host;
    QVBoxLayout* layout;
};

MessageView messageView(const QString& name, QWidget* icon, int spacing)
{
    auto* host = new QWidget;
    auto* outer = new QVBoxLayout(host);
    outer->addStretch(1);
    auto* column = new QWidget(host);
    column->setObjectName(name);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(spacing);
    icon->setParent(column);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    outer->addWidget(centred(column, host));
    outer->addStretch(1);
    return {host, layout};
}
} // namespace

QWidget* NotificationsPage::buildError(const NotificationsState& state)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const AppLocalizations& l = texts(this);
    const MessageView view = messageView(QStringLiteral("notificationsError"),
                                         new IconBox(icons::circleAlert(), 40, palette.pillRed().fg, nullptr), 10);
    const QString message = state.error ? FailureResolver::toMessage(*state.error, l) : l.notificationsLoadFailed();
    auto* text = styledLabel(message, qv2Text(this, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::text}),
                             nullptr);
    text->setObjectName(QStringLiteral("notificationsErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    view.layout->addWidget(text);
    auto* retry = new TextButton(l.notificationsTryAgain(), QColor::fromRgba(brand::primary), 13.5);
    retry->setObjectName(QStringLiteral("notificationsRetry"));
    connect(retry, &TextButton::clicked, this, [this] {
        if (bloc_)
            bloc_->add(NotificationsLoadRequested{});
    });
    view.layout->addWidget(retry, 0, Qt::AlignHCenter);
    return view.host;
}

QWidget* NotificationsPage::buildEmpty()
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const AppLocalizations& l = texts(this);
    const MessageView view = messageView(QStringLiteral("notificationsEmpty"),
                                         new IconBox(QStringLiteral("mail-check|inbox"), 44, palette.mutedLight(), nullptr),
                                         8);
    auto* title = styledLabel(l.notificationsEmptyTitle(),
                              qv2Text(this, {.size = 16, .weight = weight::bold, .color = &Qv2Palette::heading}), nullptr);
    title->setAlignment(Qt::AlignCenter);
    view.layout->addWidget(title);
    auto* body = styledLabel(l.notificationsEmptyBody(), qv2Text(this, {.size = 13.5, .color = &Qv2Palette::muted}), nullptr);
    body->setAlignment(Qt::AlignCenter);
    view.layout->addWidget(body);
    return view.host;
}

QWidget* NotificationsPage::buildList(const NotificationsState& state)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const AppLocalizations& l = texts(this);
    const QDateTime now = clock_->now().toLocalTime();
    const QDate today = now.date();
    QList<const AppNotification*> todays;
    QList<const AppNotification*> earlier;
    for (const auto& n : state.items)
        (DateTimeLocalization::localDay(n.createdAt) == today ? todays : earlier).append(&n);

    auto* host = new QWidget;
    auto* outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 20, 0, 24);
    auto* column = new QWidget(host);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    const bool dark = palette.isDark();
    const auto group = [&](const QString& caption, const QList<const AppNotification*>& items, bool first) {
        if (items.isEmpty())
            return;
        if (!first)
            layout->addSpacing(14);
        auto* label = styledLabel(caption, qv2Text(this, {.size = 11.5, .weight = weight::extraBold,
                                                          .color = &Qv2Palette::mutedLight, .letterSpacing = 0.8}),
                                  column);
        label->setObjectName(QStringLiteral("notificationsGroupCaption"));
        layout->addWidget(label);
        for (const AppNotification* n : items) {
            const qint64 id = n->id;
            auto* row = new NotificationRow(*n, dark, formatRelativeTime(locale(), l, n->createdAt, now),
                                            [this, id] {
                                                if (bloc_)
                                                    bloc_->add(NotificationMarkReadRequested{id});
                                            },
                                            column);
            layout->addWidget(row);
        }
    };
    group(l.notificationsToday(), todays, true);
    group(l.notificationsEarlier(), earlier, todays.isEmpty());
    outer->addWidget(centred(column, host));
    outer->addStretch(1);
    return host;
}

QStringList NotificationsPage::groupCaptions() const
{
    QStringList out;
    if (!content_)
        return out;
    for (auto* label : content_->findChildren<QLabel*>(QStringLiteral("notificationsGroupCaption")))
        out << label->text();
    return out;
}

QList<NotificationRow*> NotificationsPage::rows() const
{
    return content_ ? content_->findChildren<NotificationRow*>() : QList<NotificationRow*>{};
}

QString NotificationsPage::errorText() const
{
    auto* label = content_ ? content_->findChild<QLabel*>(QStringLiteral("notificationsErrorText")) : nullptr;
    return label ? label->text() : QString();
}

TextButton* NotificationsPage::retryButton() const
{
    return content_ ? content_->findChild<TextButton*>(QStringLiteral("notificationsRetry")) : nullptr;
}

void NotificationsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

void NotificationsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The rows were drawn in the old theme or language.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange)
        render();
}

} // namespace orv
