/*
 * Draws and runs the reply area of a chat: a text box that grows with its content next to a send
 * button, or a notice in its place. Both sit as pages of one stacked layout, and setSendingEnabled
 * picks the page. Each text change passes through one handler, which switches the button on or off
 * and lets fit() size the box. A click on the button leads to submit(), which empties the field
 * before handing the text on, and restoreDraft() can put that text back. The frames and the
 * notice's icon are painted by the composer itself, behind its child widgets, so the margins set
 * in the constructor and the numbers in paintEvent must agree.
 */
#include "features/conversations/presentation/widgets/message_composer.h"

#include "features/conversations/presentation/widgets/wa_chat_colors.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

namespace orv {

namespace {
// Equal to kMinHeight, so a one-line box and the button, both aligned to the bottom of the row,
// have the same top and bottom edges.
constexpr int kButton = 44;
constexpr int kMinHeight = 44;
constexpr int kMaxHeight = 132;
constexpr int kMaxLines = 5;
// Used twice: as the vertical margin around the field and in the height that fit() works out. Both
// uses must stay the same or the text is cut off.
constexpr int kFieldPadY = 8;
} // namespace

namespace composer_detail {

SendButton::SendButton(QWidget* parent)
    : QWidget(parent), fill_(new AnimatedValue(this, 0, 120, QEasingCurve::OutCubic, [this](double) { update(); }))
{
    setFixedSize(kButton, kButton);
    setCursor(Qt::PointingHandCursor);
}

// Runs on every text change, so the early return keeps the animation from being started again for
// each typed letter.
void SendButton::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    fill_->animateTo(active ? 1 : 0);
}

// The animated value t blends the two looks: at 0 a card-coloured box with a full border and a
// muted icon, at 1 an accent fill with a white icon and a border of no opacity.
void SendButton::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const WaChatColors chat = WaChatColors::of(this);
    const double t = fill_->value();
    // Blends channel by channel, alpha included: with t = 0.25, a channel going from 0.2 to 1.0
    // gives 0.4.
    const auto mix = [t](QColor a, QColor b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, mix(palette.card(), chat.accent()),
             withOpacity(palette.border(), 1 - t));
    const QRectF icon(12, 12, 20, 20);
    // The plane points along the reading direction.
    if (layoutDirection() == Qt::RightToLeft) {
        // Mirrors the painting about the button's middle. The icon keeps its place because it is
        // centred: 12 + 20 + 12 is the button's 44.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    paintIcon(p, QStringLiteral("send-horizontal|send"), icon, mix(palette.muted(), Qt::white));
}

// The click counts on release, and only with the pointer still inside, so pressing and then
// dragging off the button cancels it.
void SendButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && active_ && onClick_)
        onClick_();
}

} // namespace composer_detail

using composer_detail::SendButton;

MessageComposer::MessageComposer(std::function<void(const QString&)> onSend, QWidget* parent)
    : QWidget(parent), onSend_(std::move(onSend))
{
    setObjectName(QStringLiteral("messageComposer"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 9, 12, 10);
    stack_ = new QStackedLayout;
    outer->addLayout(stack_);

    auto* input = new QWidget(this);
    auto* row = new QHBoxLayout(input);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    inputBox_ = new QWidget(input);
    inputBox_->setObjectName(QStringLiteral("composerBox"));
    auto* boxLayout = new QVBoxLayout(inputBox_);
    boxLayout->setContentsMargins(12, kFieldPadY, 12, kFieldPadY);
    field_ = new QPlainTextEdit(inputBox_);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of putting a tab character in the reply.
    field_->setTabChangesFocus(true);
    // Lets the box that paintEvent draws behind the field show through.
    field_->viewport()->setAutoFillBackground(false);
    field_->document()->setDocumentMargin(2);
    keepTextAtStartEdge(field_);
    // The box decides the height; the field takes what is inside it.
    field_->setMinimumHeight(0);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    boxLayout->addWidget(field_);
    // A typed reply asks before the thread page's back or the window's close drops it.
    LeaveGuard::forTextFields(this, {field_});
    row->addWidget(inputBox_, 1, Qt::AlignBottom);
    send_ = new SendButton(input);
    send_->setOnClick([this] { submit(); });
    row->addWidget(send_, 0, Qt::AlignBottom);
    stack_->addWidget(input);

    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("composerBanner"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->setSpacing(10);
    auto* info = new QWidget(banner_);
    // An empty widget that only reserves room for the icon; paintEvent draws the icon at the same
    // margins, 14 from the start side and 10 from the top.
    info->setFixedSize(18, 18);
    bannerRow->addWidget(info, 0, Qt::AlignTop);
    bannerText_ = new QLabel(banner_);
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    bannerRow->addWidget(bannerText_, 1);
    stack_->addWidget(banner_);

    // The button follows the trimmed text, so a field holding only spaces or line breaks leaves it
    // off, in line with what submit() refuses.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        send_->setActive(!field_->toPlainText().trimmed().isEmpty());
        fit();
    });
    // Has to come after both pages are built, since it reaches into the field, the button and the
    // banner's label.
    restyle();
    fit();
}

void MessageComposer::setSendingEnabled(bool enabled, const QString& explanation)
{
    enabled_ = enabled;
    bannerText_->setText(explanation);
    // The indexes follow the order in which the constructor added the pages: 0 is the input row, 1
    // the banner.
    stack_->setCurrentIndex(enabled ? 0 : 1);
}

QString MessageComposer::bannerText() const
{
    return bannerText_->text();
}

// With "Hello" refused and "and more" typed since, the field ends up with "Hello" and "and more"
// on two lines. If only blanks were typed, they are dropped and the refused text stands alone.
void MessageComposer::restoreDraft(const QString& text)
{
    // What was typed since the send stays, after the refused text.
    const QString typed = field_->toPlainText();
    field_->setPlainText(typed.trimmed().isEmpty() ? text : text + u'\n' + typed);
    // setPlainText leaves the caret at the start, so it is moved to the end for typing to go on
    // there.
    QTextCursor cursor = field_->textCursor();
    cursor.movePosition(QTextCursor::End);
    field_->setTextCursor(cursor);
}

void MessageComposer::submit()
{
    const QString text = field_->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    // Cleared before the callback runs, so that a handler which calls restoreDraft() straight away
    // finds an empty field and its text is not wiped afterwards. The text was copied out above.
    field_->clear();
    if (onSend_)
        onSend_(text);
}

// Turns the number of visual lines into the height of the box. With a line spacing of 20, one line
// wants 20 + 16 + 4 + 2 = 42 and is raised to 44, while five lines want 122. A large font stops at
// 132 even with fewer than five lines.
void MessageComposer::fit()
{
    // Visual lines, wrapped ones included.
    int lines = 0;
    // A block that has not been laid out reports no lines, so each block counts as at least one.
    for (QTextBlock b = field_->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    // The field scrolls only once it has stopped growing.
    field_->setVerticalScrollBarPolicy(lines > kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, 1, kMaxLines);
    const int lineHeight = QFontMetrics(field_->font()).lineSpacing();
    const int wanted = lines * lineHeight + 2 * kFieldPadY + 2 * int(field_->document()->documentMargin()) + 2;
    inputBox_->setFixedHeight(std::clamp(wanted, kMinHeight, kMaxHeight));
}

// Applies what depends on theme and language. It ends with fit(), because a new font changes the
// line spacing and with it the height of the box.
void MessageComposer::restyle()
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const WaChatColors chat = WaChatColors::of(this);
    const AppLocalizations& l = AppLocalizations::of(locale());
    // The box draws the frame; the application's field frame would draw a second one inside it.
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit,QPlainTextEdit:focus{background:transparent;border:none;"
                                         "padding:0;margin:0;color:%1;}")
                              .arg(palette.text().name(QColor::HexArgb)));
    field_->setFont(qv2Text(this, {.size = 14.5, .weight = weight::medium}).font(font()));
    field_->setPlaceholderText(l.conversationsTypeMessage());
    QPalette pal = field_->palette();
    pal.setColor(QPalette::Text, palette.text());
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, palette.mutedLight());
    pal.setColor(QPalette::Highlight, chat.accent());
    field_->setPalette(pal);
    send_->setToolTip(l.conversationsSend());
    applyTextStyle(bannerText_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted,
                                               .height = 1.4}));
    fit();
}

void MessageComposer::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette.card());
    p.fillRect(QRect(0, 0, width(), 1), palette.border());
    const QWidget* box = enabled_ ? inputBox_ : banner_;
    // The input box lies inside a page widget while the banner is a direct child, so the position
    // is mapped through the parent to suit both.
    const QRectF r = QRectF(box->geometry()).translated(box->parentWidget()->mapTo(this, QPoint(0, 0)));
    paintBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), enabled_ ? 14 : 12, enabled_ ? palette.card() : palette.mainBg(),
             palette.border());
    if (!enabled_) {
        // Matches the reserved widget in the banner: in a right-to-left banner 300 wide the icon
        // starts at 300 - 14 - 18 = 268.
        const QRectF info(r.left() + (layoutDirection() == Qt::RightToLeft ? r.width() - 14 - 18 : 14), r.top() + 10, 18,
                          18);
        paintIcon(p, icons::info(), info, palette.muted());
    }
}

void MessageComposer::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        restyle();
}

} // namespace orv
