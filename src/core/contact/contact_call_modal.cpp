/*
 * Shows the contact modal for one person and carries out its WhatsApp and call actions.
 * showContactCallModal opens a ResponsiveModal whose builder creates the ContactCallModal, and
 * this supplies ContactModalBase with the heading, the texts and the launch calls. The close
 * callback goes back through the host to dismiss the modal, which lets the awaiting coroutine
 * complete. The gender string picks both the avatar's colours and its icon.
 */
#include "core/contact/contact_call_modal.h"
#include "core/widgets/launch_context.h"

#include "core/l10n/app_localizations.h"
#include "core/platform/url_launcher.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/launchers.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QCoroFuture>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

namespace {

// A centred label cut with an ellipsis after two lines.
class NameLabel : public QWidget {
public:
    NameLabel(QString text, QFont font, Qv2Color color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), color_(std::move(color))
    {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Room for two lines until the first resize, when resizeEvent sets the height that the
        // wrapped name needs at the real width.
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
            // Stops at one character even if that is too wide, so each pass consumes text and the
            // outer loop ends.
            while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > w)
                --cut;
            if (cut < rest.size()) {
                // Breaks at a word if it can: with room for 14 characters, "Alpha Bravo Charlie"
                // is first cut to "Alpha Bravo Ch", then back to the space at 11, leaving
                // "Charlie" for the second line. Without a usable space the word itself is split.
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
        // For a given text and font the line count depends on the width alone, so the resize
        // caused by setFixedHeight finds the same height and settles. An empty name still keeps
        // one line.
        const int n = int(lines().size());
        setFixedHeight(std::max(1, n) * QFontMetrics(font()).lineSpacing());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(color_.of(this));
        const int lh = QFontMetrics(font()).lineSpacing();
        int y = 0;
        for (const QString& line : lines()) {
            p.drawText(QRect(0, y, width(), lh), Qt::AlignCenter, line);
            y += lh;
        }
    }

private:
    QString text_;
    Qv2Color color_;
};

} // namespace

GenderAvatar::GenderAvatar(std::optional<QString> gender, double iconSize, QWidget* parent)
    : QWidget(parent), gender_(std::move(gender)), iconSize_(iconSize)
{
    setFixedSize(76, 76);
}

// An absent gender compares unequal to any string and ends up neutral, as does a differently cased
// one such as "Male". icon() tests the same two strings, so change them together.
static Qv2Pill genderPill(const std::optional<QString>& gender, const Qv2Palette& p)
{
    if (gender == QStringLiteral("male"))
        return p.genderMale();
    if (gender == QStringLiteral("female"))
        return p.genderFemale();
    return p.numNeutral();
}

QColor GenderAvatar::fill() const { return genderPill(gender_, Qv2Palette::of(this)).bg; }
QColor GenderAvatar::iconColor() const { return genderPill(gender_, Qv2Palette::of(this)).fg; }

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
    // Taken on the QRectF: the centre of a 76 wide QRect would round down to 37, here it is 38, so
    // a 34 icon spans 21 to 55.
    const QPointF c = QRectF(rect()).center();
    paintIcon(p, icon(), QRectF(c.x() - iconSize_ / 2, c.y() - iconSize_ / 2, iconSize_, iconSize_), iconColor());
}

ContactCallModal::ContactCallModal(QString name, QString phone, std::optional<QString> gender,
                                   QString title, std::function<void()> onClose, ContactCallDeps deps, QWidget* parent)
    : ContactModalBase(std::move(onClose), parent), name_(std::move(name)), phone_(std::move(phone)),
      gender_(std::move(gender)), title_(std::move(title)), deps_(std::move(deps))
{
    // Called here because virtual calls from the base constructor would not reach this class's
    // overrides, and the members they read would not be set yet.
    rebuild();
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

void ContactCallModal::buildHeading(QVBoxLayout* col, QWidget* body)
{
    col->setContentsMargins(0, isCard() ? 0 : 8, 0, 0);
    col->addWidget(new GenderAvatar(gender_, isCard() ? 34 : 31.92, body), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    auto* nameLabel = new NameLabel(
        name_,
        qv2Text(this, {.size = isCard() ? 21.0 : 20.0, .weight = weight::extraBold, .letterSpacing = -0.3})
            .font(font()),
        &Qv2Palette::heading, body);
    nameLabel->setObjectName(QStringLiteral("contactCallName"));
    col->addWidget(nameLabel);
}

// The values are matched by position, so their order has to follow the fields of Actions.
ContactModalBase::Actions ContactCallModal::actions() const
{
    const auto& l10n = AppLocalizations::of(locale());
    return {phone_,           l10n.contactCallNote(),   l10n.contactCallWhatsApp(), l10n.contactCallCall(),
            l10n.contactCallCancel(), QStringLiteral("contactCall"), deps_.timers};
}

// Parameters are taken by value because the coroutine can outlive the call: the copies live in its
// frame across the co_await. context is used only before it suspends.
QCoro::Task<> showContactCallModal(QWidget* context, std::optional<QString> gender, QString name,
                                   QString phone, QString title, ContactCallDeps deps)
{
    ResponsiveModal* modal = ResponsiveModal::open(
        context,
        [=](QWidget* host) -> QWidget* {
            // The host may be destroyed before the close callback runs; the QPointer then reads
            // null and the callback does nothing.
            QPointer<QWidget> guard(host);
            return new ContactCallModal(
                name, phone, gender, title,
                [guard] {
                    if (guard) {
                        if (ResponsiveModal* m = ResponsiveModal::of(guard))
                            m->dismiss();
                    }
                },
                deps, host);
        },
        &Qv2Palette::appBg);
    if (!modal)
        co_return;
    // A dismissal and a window going away both end it without a value.
    co_await modal->result();
}

} // namespace orv
