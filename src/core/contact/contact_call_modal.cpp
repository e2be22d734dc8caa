#include "core/contact/contact_call_modal.h"
#include "core/widgets/launch_context.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QCoroFuture>
#include <QEvent>
#include <QFutureWatcher>
#include <QPromise>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kWideBreakpoint = 600;

// A centred label cut with an ellipsis after two lines.
class NameLabel : public QWidget {
public:
    NameLabel(QString text, QFont font, QColor color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), color_(color)
    {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(2 * QFontMetrics(font).lineSpacing());
    }
    // The text as painted: at most two lines, the second cut if needed.
    QStringList lines() const
    {
        const QFontMetrics fm(font());
        const int w = std::max(1, width());
        QStringList out;
        QString rest = text_;
        while (!rest.isEmpty() && out.size() < 2) {
            if (out.size() == 1) {
                out << fm.elidedText(rest, Qt::ElideRight, w);
                break;
            }
            int cut = int(rest.size());
            while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > w)
                --cut;
            if (cut < rest.size()) {
                const int space = int(rest.left(cut).lastIndexOf(QLatin1Char(' ')));
                if (space > 0)
                    cut = space;
            }
            out << rest.left(cut).trimmed();
            rest = rest.mid(cut).trimmed();
        }
        return out;
    }
    void resizeEvent(QResizeEvent*) override
    {
        const int n = int(lines().size());
        setFixedHeight(std::max(1, n) * QFontMetrics(font()).lineSpacing());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(color_);
        const int lh = QFontMetrics(font()).lineSpacing();
        int y = 0;
        for (const QString& line : lines()) {
            p.drawText(QRect(0, y, width(), lh), Qt::AlignCenter, line);
            y += lh;
        }
    }

private:
    QString text_;
    QColor color_;
};

QLabel* centredText(QWidget* parent, const QString& t, const TextStyle& style, QColor color)
{
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(style.font(parent->font()));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

} // namespace

GenderAvatar::GenderAvatar(std::optional<QString> gender, bool isDark, double iconSize, QWidget* parent)
    : QWidget(parent), gender_(std::move(gender)), dark_(isDark), iconSize_(iconSize)
{
    setFixedSize(76, 76);
}

static Qv2Pill genderPill(const std::optional<QString>& gender, bool dark)
{
    const Qv2Palette p(dark);
    if (gender == QStringLiteral("male"))
        return p.genderMale();
    if (gender == QStringLiteral("female"))
        return p.genderFemale();
    return p.numNeutral();
}

QColor GenderAvatar::fill() const { return genderPill(gender_, dark_).bg; }
QColor GenderAvatar::iconColor() const { return genderPill(gender_, dark_).fg; }

QString GenderAvatar::icon() const
{
    if (gender_ == QStringLiteral("male"))
        return QStringLiteral("mars");
    if (gender_ == QStringLiteral("female"))
        return QStringLiteral("venus");
    return QStringLiteral("user-round");
}

void GenderAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawEllipse(rect());
    const QPointF c = QRectF(rect()).center();
    paintIcon(p, icon(), QRectF(c.x() - iconSize_ / 2, c.y() - iconSize_ / 2, iconSize_, iconSize_), iconColor());
}

ContactCallModal::ContactCallModal(QString name, QString phone, std::optional<QString> gender, bool isDark,
                                   QString title, std::function<void()> onClose, ContactCallDeps deps, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), phone_(std::move(phone)), gender_(std::move(gender)), isDark_(isDark),
      title_(std::move(title)), onClose_(std::move(onClose)), deps_(std::move(deps))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (window() != this)
        window()->installEventFilter(this);
    rebuild();
}

bool ContactCallModal::wideWindow() const
{
    const QWidget* w = window();
    return (w && w != this ? w->width() : width()) >= kWideBreakpoint;
}

void ContactCallModal::whatsApp()
{
    if (deps_.launcher)
        launchWhatsApp(*deps_.launcher, snackbarLaunchContext(this), phone_, deps_.clickToChatUrl);
}

void ContactCallModal::call()
{
    if (deps_.launcher)
        launchPhoneCall(*deps_.launcher, snackbarLaunchContext(this), phone_);
}

void ContactCallModal::rebuild()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal(isDark_);
    card_ = wideWindow();
    if (form_)
        form_->deleteLater();
    auto close = [this] {
        if (onClose_)
            onClose_();
    };

    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, card_ ? 0 : 8, 0, 0);
    col->setSpacing(0);
    col->addWidget(new GenderAvatar(gender_, isDark_, card_ ? 34 : 31.92, body), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    auto* nameLabel = new NameLabel(
        name_,
        qv2Text(this, {.size = card_ ? 21.0 : 20.0, .weight = weight::extraBold, .letterSpacing = -0.3}).font(font()),
        pal.heading(), body);
    nameLabel->setObjectName(QStringLiteral("contactCallName"));
    col->addWidget(nameLabel);
    col->addSpacing(card_ ? 18 : 16);
    auto* number = new NumberPanel(phone_, isDark_, card_, body);
    number->setObjectName(QStringLiteral("contactCallNumber"));
    col->addWidget(number);

    if (card_) {
        col->addSpacing(14);
        col->addWidget(centredText(body, l10n.contactCallNote(),
                                   qv2Text(this, {.size = 13, .weight = weight::medium, .height = 1.4}), pal.muted()));
        col->addSpacing(20);
        auto* wa = new Qv2FilledPill(l10n.contactCallWhatsApp(), QColor::fromRgba(brand::messaging),
                                     QColor::fromRgba(brand::messagingHover),
                                     withOpacity(QColor::fromRgba(brand::messaging), 0.3), [this] { whatsApp(); },
                                     icons::chat(), body);
        wa->setObjectName(QStringLiteral("contactCallWhatsApp"));
        col->addWidget(wa);
    } else {
        col->addSpacing(22);
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        auto* callPill = new Qv2TintPill(l10n.contactCallCall(), icons::phone(), pal.btnGhostBg(), pal.btnHover(),
                                         QColor::fromRgba(brand::primary), pal.btnGhostBorder(), [this] { call(); },
                                         body);
        callPill->setObjectName(QStringLiteral("contactCallCall"));
        auto* wa = new Qv2TintPill(l10n.contactCallWhatsApp(), icons::chat(), pal.btnGhostBg(), pal.btnHover(),
                                   pal.doneChipText(), pal.btnGhostBorder(), [this] { whatsApp(); }, body);
        wa->setObjectName(QStringLiteral("contactCallWhatsApp"));
        row->addWidget(callPill, 1);
        row->addWidget(wa, 1);
        col->addLayout(row);
    }
    col->addSpacing(10);
    auto* copy = new CopyNumberButton(phone_, isDark_, body, *deps_.timers);
    copy->setObjectName(QStringLiteral("contactCallCopy"));
    col->addWidget(copy);
    col->addSpacing(6);
    auto* cancelPill = new Qv2TextPill(l10n.contactCallCancel(), pal.muted(), close, !card_, body);
    cancelPill->setObjectName(QStringLiteral("contactCallCancel"));
    col->addWidget(cancelPill);

    if (card_)
        form_ = new ContactCardShell(isDark_, 364, close, body, this);
    else
        form_ = new MobileModalSheet(title_, body, isDark_, close, false, false, this);
    layout()->addWidget(form_);
}

bool ContactCallModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::Resize && wideWindow() != card_)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void ContactCallModal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (wideWindow() != card_)
        rebuild();
}

void ContactCallModal::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        rebuild();
}

QCoro::Task<> showContactCallModal(QWidget* context, std::optional<QString> gender, bool isDark, QString name,
                                   QString phone, QString title, ContactCallDeps deps)
{
    ResponsiveModal* modal = ResponsiveModal::open(
        context,
        [=](QWidget* host) -> QWidget* {
            QPointer<QWidget> guard(host);
            return new ContactCallModal(
                name, phone, gender, isDark, title,
                [guard] {
                    if (guard) {
                        if (ResponsiveModal* m = ResponsiveModal::of(guard))
                            m->dismiss();
                    }
                },
                deps, host);
        },
        Qv2Palette(isDark).appBg());
    if (!modal)
        co_return;
    // The modal has no result to read: wait only for it to end, however it
    // ends (a dismissal or its window going away leaves no value).
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    auto* watcher = new QFutureWatcher<std::any>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, ended] {
        ended->finish();
        watcher->deleteLater();
    });
    watcher->setFuture(modal->result());
    co_await ended->future();
}

} // namespace orv
