/*
 * Shows an answer file's tile and fills a picture's thumbnail in two asynchronous steps, first the
 * link and then the image behind it. The steps record their progress in flags, which pictureTile()
 * ranks into the one state that painting and tile() use. A derived row starts the work with
 * startThumbnail(), and a retry goes through the link step again. Both steps watch the row through
 * a QPointer, because it may be deleted while they wait.
 */
#include "features/referral_kit/presentation/entry/referral_kit_file_row.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_card_parts.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace orv {

ReferralAnswerFileRow::ReferralAnswerFileRow(bool image, std::optional<QString> initialUrl, ResolveUrl resolveUrl,
                                 ReferralPictureLoader pictures, double brokenIconInset, QWidget* parent)
    : Qv2Hover(parent), resolveUrl_(std::move(resolveUrl)), pictures_(std::move(pictures)), image_(image),
      brokenIconInset_(brokenIconInset), url_(std::move(initialUrl))
{
    setFixedHeight(44);
    tile_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) { paintTile(p, r); }, this);
    tile_->setFixedSize(40, 40);
    tile_->setCursor(Qt::PointingHandCursor);
    // Only a picture without a link takes its own tap: a forced retry.
    tile_->setOnTap([this] {
        if (image_ && (failed_ || !url_))
            retryThumbnail();
        else
            openRow();
    });
    tileRing_ = new Qv2Spinner(16, 2, tile_);
    tileRing_->setColor(accent());
    // Centres the 16-pixel ring in the 40-pixel tile: (40 - 16) / 2 = 12.
    tileRing_->move(12, 12);
    tileRing_->hide();
    // The tile is drawn lit from the row's state, so it has to repaint when the pointer enters or
    // leaves the row around it.
    connect(this, &Qv2Hover::hoverStateChanged, tile_, qOverload<>(&QWidget::update));
}

void ReferralAnswerFileRow::nameFile(const QString& fileName)
{
    setAccessibleName(fileName);
    tile_->setAccessibleName(fileName);
}

QColor ReferralAnswerFileRow::accent() const { return QColor::fromRgba(brand::primary); }

// Kept out of the constructor because trace() and linkSettled() are virtual and would not reach
// the derived row there. A row made with a link skips the resolver and goes straight to the
// picture.
void ReferralAnswerFileRow::startThumbnail()
{
    if (!image_)
        return;
    if (!url_)
        loadThumbnail(false);
    else
        loadPicture(*url_);
}

ReferralAnswerFileRow::Tile ReferralAnswerFileRow::pictureTile() const
{
    // Loading is checked first: during a first ask url_ is still empty, and the next test would
    // show the refresh icon instead of the ring.
    if (loading_)
        return Tile::loading;
    if (failed_ || !url_)
        return Tile::noLink;
    if (pictureBroken_)
        return Tile::broken;
    return pictureLoading_ ? Tile::loading : Tile::image;
}

ReferralAnswerFileRow::Tile ReferralAnswerFileRow::tile() const { return image_ ? pictureTile() : Tile::document; }

void ReferralAnswerFileRow::retryThumbnail() { loadThumbnail(true); }

void ReferralAnswerFileRow::paintTile(QPainter& p, const QRect& r)
{
    const Qv2Palette pal = Qv2Palette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = highlighted();
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    const Tile t = tile();
    if (t == Tile::document) {
        paintBox(p, box, 6, pal.pillBlue().bg, lit ? accent() : pal.cardBorder());
        paintIcon(p, QStringLiteral("file-text"), QRectF(r).adjusted(11.5, 11.5, -11.5, -11.5),
                  lit ? accent() : pal.pillBlue().fg);
        return;
    }
    paintBox(p, box, 6, pal.card(), lit ? accent() : pal.cardBorder());
    if (t == Tile::noLink) {
        paintIcon(p, icons::refresh(), QRectF(r).adjusted(12, 12, -12, -12), pal.muted());
    } else if (t == Tile::broken) {
        const double in = brokenIconInset_;
        paintIcon(p, QStringLiteral("image-off"), QRectF(r).adjusted(in, in, -in, -in), pal.mutedLight());
    } else if (t == Tile::image && !picture_.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        p.setClipPath(clip);
        // The picture is scaled to cover the tile and centred: 200 x 100 becomes 80 x 40, is drawn
        // (80 - 40) / 2 = 20 pixels to the left, and the clip cuts both sides.
        const QImage scaled = picture_.scaled(r.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF(r.left() - (scaled.width() - r.width()) / 2.0,
                            r.top() - (scaled.height() - r.height()) / 2.0),
                    scaled);
        if (lit) {
            p.fillRect(r, QColor::fromRgbF(0, 0, 0, 0.38f));
            paintIcon(p, QStringLiteral("zoom-in"), QRectF(r).adjusted(12, 12, -12, -12), Qt::white);
        }
    }
}

QCoro::Task<> ReferralAnswerFileRow::loadThumbnail(bool force)
{
    loading_ = true;
    failed_ = false;
    tileRing_->show();
    tile_->update();
    update();
    QPointer<ReferralAnswerFileRow> self(this);
    auto asking = resolveUrl_(force);
    const std::optional<QString> link = co_await std::move(asking);
    if (!self)
        co_return;
    trace(link ? Trace::linkResolved : Trace::linkFailed);
    loading_ = false;
    // A failed ask also clears a link held before, so hasLink() turns false.
    url_ = link;
    failed_ = !link;
    // Hidden before loadPicture() starts, since that shows the same ring again for its own wait.
    tileRing_->hide();
    linkSettled();
    if (link)
        loadPicture(*link);
    tile_->update();
    update();
}

QCoro::Task<> ReferralAnswerFileRow::loadPicture(QString url)
{
    if (!pictures_)
        co_return;
    pictureOf_ = url;
    pictureLoading_ = true;
    pictureBroken_ = false;
    tileRing_->show();
    QPointer<ReferralAnswerFileRow> self(this);
    auto loading = pictures_(url);
    std::optional<QImage> picture = co_await std::move(loading);
    // pictureOf_ names the latest picture asked for. If A is asked and then B, a late answer for A
    // stops here and leaves B's flags and image alone.
    if (!self || pictureOf_ != url)
        co_return;
    pictureLoading_ = false;
    // The ring is shared with the link step, so it stays visible if a retry is asking for a link
    // meanwhile.
    tileRing_->setVisible(loading_);
    if (!picture || picture->isNull()) {
        // Still openable: opening asks for a link of its own.
        pictureBroken_ = true;
        trace(Trace::pictureFailed);
    } else {
        picture_ = std::move(*picture);
    }
    tile_->update();
}

} // namespace orv
