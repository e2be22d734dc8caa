#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QCoroTask>
#include <QImage>

#include <functional>
#include <optional>

namespace orv {

class Qv2Spinner;

// Loads the picture behind a link for a thumbnail; none when it cannot be
// shown.
using ReferralPictureLoader = std::function<QCoro::Task<std::optional<QImage>>(QString url)>;

// A file of a referral's answer (a lab's result, a doctor's reply) with its
// 40-pixel tile: a document icon, or the picture's thumbnail behind a link
// asked for when the row is made. A picture whose link failed shows the
// refresh icon, and a tap on it asks again, forced. The rows differ in what
// they paint beside the tile and in how they open the file.
class ReferralAnswerFileRow : public Qv2Hover {
    Q_OBJECT
public:
    using ResolveUrl = std::function<QCoro::Task<std::optional<QString>>(bool force)>;
    enum class Tile { document, loading, noLink, image, broken };

    bool isImage() const { return image_; }
    std::optional<QString> url() const { return url_; }
    bool isOpening() const { return opening_; }
    bool hasFailed() const { return failed_; }
    Tile tile() const;
    QWidget* tileWidget() const { return tile_; }
    // A tap on a picture without a link: a forced thumbnail load.
    void retryThumbnail();

protected:
    // How the row tells what happened to its file (names and ids only).
    enum class Trace { linkResolved, linkFailed, pictureFailed };

    ReferralAnswerFileRow(bool image, std::optional<QString> initialUrl, ResolveUrl resolveUrl, ReferralPictureLoader pictures,
                    double brokenIconInset, QWidget* parent);
    // Names the row and its tile, which opens the same file, for a screen reader.
    void nameFile(const QString& fileName);
    // The first thumbnail load; the row calls it once it is made.
    void startThumbnail();
    // Whether the row and its tile are drawn lit.
    virtual bool highlighted() const { return hovered() && !opening_; }
    // A tap on the row, or on the tile of a file that has its link.
    virtual void openRow() = 0;
    virtual void trace(Trace) {}
    // After a thumbnail's link came back, found or not.
    virtual void linkSettled() {}
    // The tile's state of the picture, whatever the kind of file.
    Tile pictureTile() const;
    bool hasLink() const { return !loading_ && !failed_ && url_.has_value(); }
    QCoro::Task<> loadPicture(QString url);
    void setUrl(std::optional<QString> url) { url_ = std::move(url); }
    void setOpening(bool opening) { opening_ = opening; }
    void setFailed(bool failed) { failed_ = failed; }
    bool hasPicture() const { return !picture_.isNull(); }
    const ResolveUrl& resolver() const { return resolveUrl_; }
    QColor accent() const;

private:
    QCoro::Task<> loadThumbnail(bool force);
    void paintTile(QPainter& p, const QRect& r);

    ResolveUrl resolveUrl_;
    ReferralPictureLoader pictures_;
    bool image_;
    double brokenIconInset_;
    std::optional<QString> url_;
    bool loading_ = false;
    bool failed_ = false;
    bool opening_ = false;
    QImage picture_;
    bool pictureLoading_ = false;
    bool pictureBroken_ = false;
    QString pictureOf_;
    Qv2HoverBox* tile_;
    Qv2Spinner* tileRing_;
};

} // namespace orv
