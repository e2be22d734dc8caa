/*
 * Shows the answer to a referral: notes in bordered boxes, then one row per attached file, or a
 * line of text when there are no results. ReferralReplies rebuilds its column on setReferral and
 * on a locale or palette change, carrying existing file rows over by attachment id. A picture's
 * row takes a cached link or asks its resolver for one, then passes it to the image loader for the
 * thumbnail; opening a file asks for a link again. These steps are coroutines that leave the row
 * alone if it was destroyed while they waited, and the tile's look is worked out from the flags
 * they set.
 */
#include "features/referrals/presentation/shared/widgets/referral_replies.h"

#include "core/attachments/attachment_kind.h"
#include "core/attachments/cached_image_loader.h"
#include "core/attachments/open_attachment.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace orv {

namespace {

const AppLocalizations& referralRepliesTexts(const QWidget* w) { return AppLocalizations::of(w->locale()); }
QColor referralRepliesGreen() { return QColor::fromRgba(brand::primary); }

// Development console only: a file by its name and id, never its link.
void debugLine(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("[ReferralReply] ") + line + u'\n'), stdout);
    // Flushed per line, so the text shows up at once even when stdout is a buffered pipe.
    std::fflush(stdout);
}

QString named(const ReferralAttachment& a)
{
    // For a file scan.jpg with id 7 this gives "scan.jpg" (id=7), quotes included.
    return u'"' + a.fileName + QStringLiteral("\" (id=") + QString::number(a.id) + u')';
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
        // The half-pixel inset lets a one-pixel outline fall on whole pixels instead of being
        // smeared over two or cut at the widget's edge.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, pal.card(), pal.cardBorder());
    }
};

// Takes the url by value because the coroutine outlives the caller's argument. A load error ends
// here: its text goes to the console and the caller only sees nullopt.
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
    // The returned function holds a plain pointer, so the loader must outlive each copy of that
    // function and the loads started through it.
    CachedImageLoader* held = &loader;
    return [held](QString url) { return loadThrough(held, std::move(url)); };
}

// ---- ReferralReplyFileRow

ReferralReplyFileRow::ReferralReplyFileRow(ReferralAttachment attachment, std::optional<QString> initialUrl,
                                           ResolveUrl resolveUrl, ReplyImageLoader images, QWidget* parent)
    : Qv2Hover(parent), attachment_(std::move(attachment)), resolveUrl_(std::move(resolveUrl)),
      images_(std::move(images)), image_(isImageAttachment(attachment_.fileName, attachment_.mimeType)),
      url_(std::move(initialUrl))
{
    setAccessibleName(attachment_.fileName);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    // The tile keeps no state of its own: each paint asks tile() and highlighted() again, so
    // whoever changes a flag behind them must also call tile_->update(). Tile::loading paints just
    // the box, as the ring is a separate child on top.
    tile_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool lit = highlighted();
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        const Tile t = tile();
        if (t == Tile::document) {
            paintBox(p, box, 6, pal.pillBlue().bg, lit ? referralRepliesGreen() : pal.cardBorder());
            paintIcon(p, QStringLiteral("file-text"), QRectF(r).adjusted(11.5, 11.5, -11.5, -11.5),
                      lit ? referralRepliesGreen() : pal.pillBlue().fg);
            return;
        }
        paintBox(p, box, 6, pal.card(), lit ? referralRepliesGreen() : pal.cardBorder());
        if (t == Tile::noLink) {
            paintIcon(p, icons::refresh(), QRectF(r).adjusted(12, 12, -12, -12), pal.muted());
        } else if (t == Tile::broken) {
            paintIcon(p, QStringLiteral("image-off"), QRectF(r).adjusted(12, 12, -12, -12), pal.mutedLight());
        } else if (t == Tile::image && !picture_.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 6, 6);
            p.setClipPath(clip);
            // Expanding covers the whole tile and the overflow is centred, then clipped. A 400x200
            // picture in the 40x40 tile scales to 80x40 and is drawn 20 pixels left of the tile,
            // losing 20 on each side.
            const QImage scaled = picture_.scaled(r.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPointF(r.left() - (scaled.width() - r.width()) / 2.0,
                                r.top() - (scaled.height() - r.height()) / 2.0),
                        scaled);
            if (lit) {
                p.fillRect(r, QColor::fromRgbF(0, 0, 0, 0.38f));
                paintIcon(p, QStringLiteral("zoom-in"), QRectF(r).adjusted(12, 12, -12, -12), Qt::white);
            }
        }
    }, this);
    tile_->setFixedSize(40, 40);
    tile_->setCursor(Qt::PointingHandCursor);
    // Only a picture without a link takes its own tap: a forced retry.
    tile_->setOnTap([this] {
        // failed_ is checked besides url_ because a failed openFile leaves the earlier link in
        // place. A picture that has a link but could not be loaded falls through to open().
        if (image_ && (failed_ || !url_))
            retryThumbnail();
        else
            open();
    });
    tileRing_ = new Qv2Spinner(16, 2, tile_);
    tileRing_->setColor(referralRepliesGreen());
    // Centres the 16-pixel ring in the 40-pixel tile: (40 - 16) / 2 = 12.
    tileRing_->move(12, 12);
    tileRing_->hide();
    openRing_ = new Qv2Spinner(15, 2, this);
    openRing_->setColor(referralRepliesGreen());
    openRing_->hide();
    // The tile's lit look follows the hover of the whole row, so it has to repaint when the row's
    // hover changes, not just its own.
    connect(this, &Qv2Hover::hoverStateChanged, tile_, qOverload<>(&QWidget::update));
    setOnTap([this] { open(); });
    // Documents request nothing until they are opened. A picture with a cached link skips the
    // resolver and goes straight to the image.
    if (image_) {
        if (!url_)
            loadThumbnail(false);
        else
            loadPicture(*url_);
    }
}

// The order of the checks matters. During the first link request url_ is still empty, so loading_
// must be tested before the noLink case or the tile would offer a retry while the request runs.
// The picture flags count only once there is a link.
ReferralReplyFileRow::Tile ReferralReplyFileRow::tile() const
{
    if (!image_)
        return Tile::document;
    if (loading_)
        return Tile::loading;
    if (failed_ || !url_)
        return Tile::noLink;
    if (pictureBroken_)
        return Tile::broken;
    return pictureLoading_ ? Tile::loading : Tile::image;
}

QString ReferralReplyFileRow::secondLine() const
{
    return failed_ ? referralRepliesTexts(this).referralReplyRetry() : attachment_.authorDisplay;
}

bool ReferralReplyFileRow::highlighted() const { return hovered() && !opening_; }

void ReferralReplyFileRow::open()
{
    // openFile sets opening_ before it first suspends, so a second tap during the request ends
    // here instead of opening the file twice.
    if (opening_)
        return;
    openFile();
}

void ReferralReplyFileRow::retryThumbnail() { loadThumbnail(true); }

// Gets a link for the thumbnail and, if that works, starts loading the picture. A failure also
// empties url_, unlike openFile, which keeps the old link.
QCoro::Task<> ReferralReplyFileRow::loadThumbnail(bool force)
{
    loading_ = true;
    failed_ = false;
    tileRing_->show();
    tile_->update();
    update();
    QPointer<ReferralReplyFileRow> self(this);
    // A copy, because the failure line below is written before the check that the row still
    // exists.
    const ReferralAttachment file = attachment_;
    auto asking = resolveUrl_(force);
    const std::optional<QString> link = co_await std::move(asking);
    if (!link)
        debugLine(QStringLiteral("thumbnail link FAILED for ") + named(file));
    if (!self)
        co_return;
    loading_ = false;
    url_ = link;
    failed_ = !link;
    // Must come before loadPicture, which shows the same ring again for its own wait; hiding it
    // afterwards would leave the picture loading without a sign.
    tileRing_->hide();
    if (link)
        loadPicture(*link);
    tile_->update();
    update();
}

QCoro::Task<> ReferralReplyFileRow::loadPicture(QString url)
{
    // Without a loader no flag is touched, so the tile stays an empty box rather than turning into
    // the broken picture.
    if (!images_)
        co_return;
    pictureOf_ = url;
    pictureLoading_ = true;
    pictureBroken_ = false;
    tileRing_->show();
    QPointer<ReferralReplyFileRow> self(this);
    auto loading = images_(url);
    std::optional<QImage> picture = co_await std::move(loading);
    // Only the newest request may write its result. If a load for link A is running when openFile
    // brings link B, pictureOf_ becomes B, and A's answer is dropped without touching the ring or
    // flags that now belong to B.
    if (!self || pictureOf_ != url)
        co_return;
    pictureLoading_ = false;
    // A link request may have started in the meantime and shares this ring, so it stays visible
    // while loading_ is set.
    tileRing_->setVisible(loading_);
    // An image that arrives but is null counts as a failure too. An older picture_ is not cleared;
    // pictureBroken_ keeps tile() from showing it.
    if (!picture || picture->isNull()) {
        pictureBroken_ = true;
        debugLine(QStringLiteral("thumbnail image FAILED for ") + named(attachment_));
    } else {
        picture_ = std::move(*picture);
    }
    tile_->update();
}

QCoro::Task<> ReferralReplyFileRow::openFile()
{
    opening_ = true;
    openRing_->show();
    update();
    tile_->update();
    QPointer<ReferralReplyFileRow> self(this);
    const ReferralAttachment file = attachment_;
    // Every open asks for a new link.
    auto asking = resolveUrl_(true);
    const std::optional<QString> link = co_await std::move(asking);
    if (!self)
        co_return;
    opening_ = false;
    openRing_->hide();
    // On failure url_ keeps its old value, yet failed_ alone is enough to switch a picture's tile
    // to noLink and the second line to the retry text.
    failed_ = !link;
    if (link) {
        // The thumbnail is loaded again only if the link differs from the held one or no picture
        // has arrived yet; an unchanged link with a picture costs no new load.
        const bool renewed = url_ != link;
        url_ = link;
        if (image_ && (renewed || picture_.isNull()))
            loadPicture(*link);
    }
    update();
    tile_->update();
    if (!link) {
        debugLine(QStringLiteral("open FAILED for ") + named(file));
        AppSnackbar::error(this, referralRepliesTexts(this).referralFileOpenFailed());
        co_return;
    }
    debugLine(QStringLiteral("opening ") + named(file));
    // Uses the local file and link, and nothing after the wait touches the row, so no further
    // check of self is needed.
    auto opening = openAttachmentUrl(this, file.fileName, file.mimeType, *link);
    co_await std::move(opening);
}

void ReferralReplyFileRow::resizeEvent(QResizeEvent*)
{
    // The children are placed by hand, without a layout, so right-to-left has to be mirrored here.
    // The 2 centres the 40-pixel tile in the 44-pixel row.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    tile_->move(rtl ? width() - 40 : 0, 2);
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
    // Boxes are written for left-to-right and flipped here. In a row 300 wide the text spans 50 to
    // 276; mirrored it starts at 300 - 276 = 24 and ends at 250.
    auto mirror = [&](QRectF box) { return rtl ? QRectF(width() - box.right(), box.top(), box.width(), box.height()) : box; };
    // The start edge whatever the script: a Latin name in Arabic starts at the right.
    const Qt::Alignment startEdge = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // openRing_ occupies this spot while a file is opening, so the icon is left out then.
    if (!opening_) {
        const QRectF end = mirror(QRectF(width() - 16, (height() - 16) / 2.0, 16, 16));
        paintIcon(p, image_ ? QStringLiteral("zoom-in") : QStringLiteral("square-arrow-out-up-right"), end,
                  lit ? referralRepliesGreen() : pal.muted());
    }
    // 50 is the 40-pixel tile plus a gap of 10; 24 is the 16-pixel end icon plus a gap of 8.
    const double left = 50, right = width() - 24;
    const TextStyle nameStyle = qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = lit ? referralRepliesGreen() : pal.text()});
    p.setFont(nameStyle.font(font()));
    p.setPen(*nameStyle.color);
    const QRectF nameBox = mirror(QRectF(left, 4, right - left, 18));
    p.drawText(nameBox, Qt::AlignVCenter | startEdge | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(attachment_.fileName, Qt::ElideRight, nameBox.width()));
    const TextStyle second = qv2Text(this, {.size = 11, .weight = weight::semibold,
                                            .color = failed_ ? pal.pillRed().fg : pal.muted()});
    p.setFont(second.font(font()));
    p.setPen(*second.color);
    const QRectF secondBox = mirror(QRectF(left, 24, right - left, 16));
    p.drawText(secondBox, Qt::AlignVCenter | startEdge | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(secondLine(), Qt::ElideRight, secondBox.width()));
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
    // Kept as a copy so that changeEvent can rebuild later without the caller.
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
    // Rows leave the layout before it is emptied below; otherwise that loop would delete them
    // along with the old labels and boxes.
    for (ReferralReplyFileRow* row : std::as_const(kept))
        column->removeWidget(row);
    rows_.clear();
    order_.clear();
    // takeAt hands over the item but not its widget, so both are disposed of separately. Deletion
    // waits for the event loop, hence the hide() first, which keeps old content from showing
    // beside the new.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    heads_.clear();
    notes_.clear();
    empty_ = nullptr;
    if (!referral_.hasResults()) {
        empty_ = startAlignedLabel(l10n.referralRepliesNone(), qv2Text(this, {.size = 12, .color = pal.mutedLight()}), this);
        column->addWidget(empty_);
    }
    for (const ReferralNote& note : referral_.notes) {
        auto* box = new NoteBox(this);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 10, 12, 12);
        inner->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        // The icon's painter holds this colour by value; a palette change reaches it through the
        // rebuild in changeEvent.
        const QColor muted = pal.muted();
        auto* icon = new Qv2HoverBox([muted](QPainter& p, const QRect& r, bool, bool) {
            p.setRenderHint(QPainter::Antialiasing);
            paintIcon(p, QStringLiteral("sticky-note"), QRectF(r), muted);
        }, box);
        icon->setFixedSize(13, 13);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(icon);
        // Converted to local time first, since near midnight the day can differ: 23:30 UTC is
        // already the next day at UTC+3.
        const QString date = DateTimeLocalization::toLocalized(note.createdAt.toLocalTime(), locale(), u"MMMd");
        const QString author = note.authorDisplay.trimmed();
        QLabel* first = startAlignedLabel(author.isEmpty() ? date : author + QStringLiteral(" · ") + date,
                                  qv2Text(this, {.size = 11, .weight = weight::semibold, .color = pal.muted()}), box);
        // Ignoring the width hint keeps a long author name from forcing the card wider; the label
        // takes whatever the icon leaves.
        first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        head->addWidget(first, 1);
        inner->addLayout(head);
        QLabel* content = startAlignedLabel(note.content, qv2Text(this, {.size = 13.5, .weight = weight::semibold,
                                                                 .color = pal.text(), .height = 1.5}),
                                    box, true);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(content);
        heads_.append(first);
        notes_.append(content);
        column->addWidget(box);
        column->addSpacing(8);
    }
    for (const ReferralAttachment& file : referral_.attachments) {
        // A repeated id is skipped. Its row has already been taken out of kept, so going on would
        // build a second row and replace the first in rows_.
        if (rows_.contains(file.id))
            continue;
        ReferralReplyFileRow* row = kept.take(file.id);
        if (!row) {
            const qint64 id = file.id;
            // Binds the attachment id, so a row only has to say whether the link must be a fresh
            // one.
            ReferralReplyFileRow::ResolveUrl resolve = [resolve = resolve_, id](bool force) { return resolve(id, force); };
            row = new ReferralReplyFileRow(file, cached_ ? cached_(id) : std::nullopt, std::move(resolve), images_, this);
        }
        row->show();
        rows_.insert(file.id, row);
        order_.append(file.id);
        column->addWidget(row);
        column->addSpacing(8);
    }
    // take() removed the rows still in use, so what remains belongs to files no longer listed. A
    // request still running in such a row stops at its QPointer check once the row is deleted.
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

QList<ReferralReplyFileRow*> ReferralReplies::fileRows() const
{
    QList<ReferralReplyFileRow*> out;
    // order_ supplies the listed order, which the hash does not keep.
    for (qint64 id : order_)
        out << rows_.value(id);
    return out;
}

// Gives nullptr for an id without a row.
ReferralReplyFileRow* ReferralReplies::fileRow(qint64 attachmentId) const { return rows_.value(attachmentId); }

void ReferralReplies::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Labels hold their text and colours from when they were built, so they must be made anew.
    // Kept file rows read palette and locale as they paint.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
