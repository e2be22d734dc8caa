/*
 * Shows what a receiving doctor answered: a box for each note and a tappable row for each file, or
 * one line of text when there are no results. setReferral stores the referral and rebuild lays the
 * column out again from that copy; file rows are carried over by attachment id, while note boxes
 * are made anew. A row asks for links through the callback it is given, and a tap runs openFile,
 * which fetches a link, updates the row and hands the file to the opener. Picture loading goes
 * through coroutines that report failure as an empty value.
 */
#include "features/referrals/presentation/widgets/referral_replies.h"

#include "core/attachments/attachment_kind.h"
#include "core/attachments/cached_image_loader.h"
#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orv {

namespace {

const AppLocalizations& referralRepliesTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor referralRepliesGreen() { return QColor::fromRgba(brand::primary); }

// A file by its id and media type: its name is the patient's, and its link a secret.
void debugLine(const QString& line) { Logger(QStringLiteral("ReferralReply")).fine(line); }

QString named(const ReferralAttachment& a)
{
    return LogRedactor::describeDocument(a.id, a.mimeType, a.fileName, AppLog::verbose());
}

// A note of the receiving doctor in a bordered box.
class NoteBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qv2Palette pal = Qv2Palette::of(this);
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.card(), pal.cardBorder());
    }
};

// url is taken by value so that the coroutine frame owns it across the await; a reference could
// dangle by the time the load resumes. The error text goes to the log only, and callers see just
// an empty value.
QCoro::Task<std::optional<QImage>> loadThrough(CachedImageLoader* loader, QString url)
{
    auto loading = loader->load(QUrl(url));
    std::expected<QImage, QString> image = co_await std::move(loading);
    if (!image) {
        debugLine(QStringLiteral("thumbnail not shown: ") + image.error());
        co_return std::nullopt;
    }
    co_return *image;
}

} // namespace

ReplyImageLoader cachedReplyImages(CachedImageLoader& loader)
{
    // The returned function keeps a bare pointer, so the loader has to outlive every copy of that
    // function and each load still running.
    CachedImageLoader* held = &loader;
    return [held](QString url) { return loadThrough(held, std::move(url)); };
}

// ---- ReferralReplyFileRow

ReferralReplyFileRow::ReferralReplyFileRow(ReferralAttachment attachment, std::optional<QString> initialUrl,
                                           ResolveUrl resolveUrl, ReplyImageLoader images, QWidget* parent)
    : ReferralAnswerFileRow(isImageAttachment(attachment.fileName, attachment.mimeType), std::move(initialUrl),
                      std::move(resolveUrl), std::move(images), 12, parent),
      attachment_(std::move(attachment))
{
    nameFile(attachment_.fileName);
    setCursor(Qt::PointingHandCursor);
    openRing_ = new Qv2Spinner(15, 2, this);
    openRing_->setColor(referralRepliesGreen());
    openRing_->hide();
    setOnTap([this] { open(); });
    // Called here and not from the base constructor because virtual calls reach this class's trace
    // only once the base part is built, and attachment_ must be set for the log line.
    startThumbnail();
}

QString ReferralReplyFileRow::secondLine() const
{
    return hasFailed() ? referralRepliesTexts(this).referralReplyRetry() : attachment_.authorDisplay;
}

void ReferralReplyFileRow::trace(Trace what)
{
    if (what == Trace::linkFailed)
        debugLine(QStringLiteral("thumbnail link FAILED for ") + named(attachment_));
    else if (what == Trace::pictureFailed)
        debugLine(QStringLiteral("thumbnail image FAILED for ") + named(attachment_));
}

// The task is not awaited: it runs up to its first wait before openFile returns, so isOpening() is
// already true when a second tap arrives and that tap is ignored.
void ReferralReplyFileRow::open()
{
    if (isOpening())
        return;
    openFile();
}

QCoro::Task<> ReferralReplyFileRow::openFile()
{
    setOpening(true);
    openRing_->show();
    update();
    tileWidget()->update();
    // A rebuild may delete the row while the link is awaited; this pointer then turns null and the
    // coroutine ends without touching any member.
    QPointer<ReferralReplyFileRow> self(this);
    // Held in the coroutine frame so the name and type stay valid through the last await, even if
    // the row is deleted meanwhile.
    const ReferralAttachment file = attachment_;
    // Every open asks for a new link.
    auto asking = resolver()(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!self)
        co_return;
    setOpening(false);
    openRing_->hide();
    setFailed(!link);
    if (link) {
        // Compared before setUrl, after which the two would be equal. A picture already shown
        // under an unchanged link is not loaded again; a changed link or a missing picture
        // triggers a load.
        const bool renewed = url() != link;
        setUrl(link);
        if (isImage() && (renewed || !hasPicture()))
            loadPicture(*link);
    }
    update();
    tileWidget()->update();
    if (!link) {
        debugLine(QStringLiteral("open FAILED for ") + named(file));
        AppSnackbar::error(this, referralRepliesTexts(this).referralFileOpenFailed());
        co_return;
    }
    debugLine(QStringLiteral("opening ") + named(file));
    auto opening = openAttachmentUrl(this, file.fileName, file.mimeType, *link);
    // Nothing after this await uses the row, which is why no second check of self follows.
    co_await std::move(opening);
}

// The tile sits at the start edge and the ring at the end edge. In a 260 by 44 row read left to
// right the tile is at x 0 and the ring at 245, 14; right to left their x positions are 220 and 0.
void ReferralReplyFileRow::resizeEvent(QResizeEvent*)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    tileWidget()->move(rtl ? width() - 40 : 0, 2);
    const int x = rtl ? 0 : width() - 15;
    openRing_->move(x, (height() - 15) / 2);
}

void ReferralReplyFileRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qv2Palette pal = Qv2Palette::of(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool lit = highlighted();
    // Boxes are worked out left to right and flipped here: at width 260 the name box spans 50 to
    // 236, and mirrored 24 to 210, which stays clear of the tile starting at 220.
    auto mirror = [&](QRectF box) { return rtl ? QRectF(width() - box.right(), box.top(), box.width(), box.height()) : box; };
    if (!isOpening()) {
        const QRectF end = mirror(QRectF(width() - 16, (height() - 16) / 2.0, 16, 16));
        paintIcon(p, isImage() ? QStringLiteral("zoom-in") : QStringLiteral("square-arrow-out-up-right"), end,
                  lit ? referralRepliesGreen() : pal.muted());
    }
    const double left = 50, right = width() - 24;
    const TextStyle nameStyle = qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = lit ? referralRepliesGreen() : pal.text()});
    p.setFont(nameStyle.font(font()));
    p.setPen(*nameStyle.color);
    const QRectF nameBox = mirror(QRectF(left, 4, right - left, 18));
    // The start edge whatever the script: a Latin name in Arabic starts at the right.
    const QString name = QFontMetricsF(p.font()).elidedText(attachment_.fileName, Qt::ElideRight, nameBox.width());
    p.drawText(nameBox, startEdgeTextFlags(layoutDirection(), name, Qt::AlignVCenter | Qt::TextSingleLine), name);
    const TextStyle second = qv2Text(this, {.size = 11, .weight = weight::semibold,
                                            .color = hasFailed() ? pal.pillRed().fg : pal.muted()});
    p.setFont(second.font(font()));
    p.setPen(*second.color);
    const QRectF secondBox = mirror(QRectF(left, 24, right - left, 16));
    const QString shownSecond = QFontMetricsF(p.font()).elidedText(secondLine(), Qt::ElideRight, secondBox.width());
    p.drawText(secondBox, startEdgeTextFlags(layoutDirection(), shownSecond, Qt::AlignVCenter | Qt::TextSingleLine),
               shownSecond);
}

// ---- ReferralReplies

ReferralReplies::ReferralReplies(CachedUrl cached, Resolve resolve, ReplyImageLoader images, QWidget* parent)
    : QWidget(parent), cached_(std::move(cached)), resolve_(std::move(resolve)), images_(std::move(images))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void ReferralReplies::setReferral(const Referral& referral)
{
    referral_ = referral;
    rebuild();
}

void ReferralReplies::rebuild()
{
    const AppLocalizations& l10n = referralRepliesTexts(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Rows already shown keep their own link and state.
    QHash<qint64, ReferralReplyFileRow*> kept = rows_;
    // Taken out of the layout first, since the loop below hides and deletes every widget it still
    // finds there.
    for (ReferralReplyFileRow* row : std::as_const(kept))
        column->removeWidget(row);
    rows_.clear();
    order_.clear();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These lists point at labels inside the boxes just scheduled for deletion, so they must be
    // emptied with them.
    heads_.clear();
    notes_.clear();
    empty_ = nullptr;
    if (!referral_.hasResults()) {
        empty_ = styledLabel(l10n.referralRepliesNone(), qv2Text(this, {.size = 12, .color = &Qv2Palette::mutedLight}), this, {.startEdge = true});
        column->addWidget(empty_);
    }
    for (const ReferralNote& note : referral_.notes) {
        auto* box = new NoteBox(this);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 12);
        inner->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        const QColor muted = pal.muted();
        auto* icon = new Qv2HoverBox([muted](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
        }, box);
        icon->setFixedSize(13, 13);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(icon);
        const QString date = DateTimeLocalization::toLocalized(note.createdAt, locale(), u"MMMd");
        // Trimmed so that an author of blanks counts as none and the line shows the date alone,
        // without a leading separator.
        const QString author = note.authorDisplay.trimmed();
        QLabel* first = styledLabel(author.isEmpty() ? date : author + numberSeparator(locale()) + date, qv2Text(this, {.size = 11, .weight = weight::semibold, .color = &Qv2Palette::muted}), box, {.startEdge = true});
        // Ignoring the text's own width lets a long author name be squeezed instead of widening
        // the whole card.
        first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(first, 1);
        inner->addLayout(head);
        QLabel* content = styledLabel(note.content, qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                                 .color = &Qv2Palette::text, .height = 1.5}), box, {.wrap = true, .startEdge = true});
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(content);
        heads_.append(first);
        notes_.append(content);
        column->addWidget(box);
        column->addSpacing(8);
    }
    for (const ReferralAttachment& file : referral_.attachments) {
        // A repeated id is skipped: its row has already left kept, so a second row would be made
        // and would replace the first in rows_.
        if (rows_.contains(file.id))
            continue;
        // take() removes the row from kept, so what remains there after the loop belongs to files
        // no longer listed. It gives null for a new id.
        ReferralReplyFileRow* row = kept.take(file.id);
        if (!row) {
            const qint64 id = file.id;
            ReferralReplyFileRow::ResolveUrl resolve = [resolve = resolve_, id](bool force) { return resolve(id, force); };
            row = new ReferralReplyFileRow(file, cached_ ? cached_(id) : std::nullopt, std::move(resolve), images_, this);
        }
        row->show();
        rows_.insert(file.id, row);
        order_.append(file.id);
        column->addWidget(row);
        column->addSpacing(8);
    }
    for (ReferralReplyFileRow* gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater();
    }
}

QStringList ReferralReplies::noteHeads() const
{
    QStringList out;
    for (QLabel* l : heads_)
        out << l->text();
    return out;
}

QStringList ReferralReplies::noteTexts() const
{
    QStringList out;
    for (QLabel* l : notes_)
        out << l->text();
    return out;
}

std::optional<QString> ReferralReplies::emptyText() const
{
    return empty_ ? std::optional(empty_->text()) : std::nullopt;
}

// Follows order_, as a hash has no order of its own.
QList<ReferralReplyFileRow*> ReferralReplies::fileRows() const
{
    QList<ReferralReplyFileRow*> out;
    for (qint64 id : order_)
        out << rows_.value(id);
    return out;
}

ReferralReplyFileRow* ReferralReplies::fileRow(qint64 attachmentId) const { return rows_.value(attachmentId); }

void ReferralReplies::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Note dates, texts and icon colours are fixed when built, so a new language or palette needs
    // new boxes; kept file rows read theirs while painting.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
