/*
 * Shows one picture at a time, moving between loading, shown and failed. setUrl() leads to
 * start(), which takes a decoded picture from memory or launches a load, and both routes end in
 * finish(). The shared generation counter ties each answer to the request that asked for it.
 * setState() alone decides which child view is visible.
 */
#include "core/attachments/cached_network_image.h"

#include "core/attachments/cached_image_loader.h"

#include <QCoroTask>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace orv {

namespace {

QCoro::Task<> loadInto(QPointer<CachedNetworkImage> view, CachedImageLoader* loader, QUrl url,
                       std::shared_ptr<int> generation, int expected,
                       std::function<void(CachedNetworkImage*, QImage)> done)
{
    auto result = co_await loader->load(url);
    // If a second address raises the counter from 1 to 2 during the first load, the first answer
    // still expects 1 and is dropped.
    if (!view || *generation != expected)
        co_return;
    // An error becomes a null image, which finish() turns into the failed state.
    done(view.data(), result ? std::move(*result) : QImage());
}

void fill(QWidget* child, QWidget* box)
{
    // Done once per child: the box has a fixed size.
    if (child)
        child->setGeometry(box->rect());
}

} // namespace

CachedNetworkImage::CachedNetworkImage(CachedImageLoader* loader, QSize size, int cornerRadius, QWidget* parent)
    : QWidget(parent), loader_(loader), radius_(cornerRadius), generation_(std::make_shared<int>(0))
{
    setFixedSize(size);
}

CachedNetworkImage::~CachedNetworkImage() = default;

void CachedNetworkImage::setPlaceholder(QWidget* placeholder)
{
    delete placeholder_;
    placeholder_ = placeholder;
    if (placeholder_) {
        placeholder_->setParent(this);
        fill(placeholder_, this);
        placeholder_->setVisible(state_ == State::loading);
    }
}

void CachedNetworkImage::setErrorView(QWidget* error)
{
    delete error_;
    error_ = error;
    if (error_) {
        error_->setParent(this);
        fill(error_, this);
        error_->setVisible(state_ == State::failed);
    }
}

void CachedNetworkImage::setUrl(const QUrl& url)
{
    // A failed address is not skipped, so setting it again retries.
    if (url == url_ && (state_ == State::loading || state_ == State::shown))
        return;
    url_ = url;
    start();
}

void CachedNetworkImage::start()
{
    // Raised before the early returns, so an empty address also discards a load under way.
    const int generation = ++*generation_;
    image_ = QImage();
    if (url_.isEmpty() || !loader_) {
        setState(State::failed);
        return;
    }
    if (auto hit = loader_->cachedInMemory(url_)) {
        finish(std::move(*hit));
        return;
    }
    // Set before the load starts: a refused address answers at once, and its failed state must
    // come last.
    setState(State::loading);
    loadInto(QPointer<CachedNetworkImage>(this), loader_, url_, generation_, generation,
             [](CachedNetworkImage* self, QImage image) { self->finish(std::move(image)); });
}

void CachedNetworkImage::finish(QImage image)
{
    image_ = std::move(image);
    setState(image_.isNull() ? State::failed : State::shown);
}

void CachedNetworkImage::setState(State state)
{
    if (placeholder_)
        placeholder_->setVisible(state == State::loading);
    if (error_)
        error_->setVisible(state == State::failed);
    // Runs even when the state stays the same, since one shown picture can replace another; only
    // the signal is held back.
    update();
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

void CachedNetworkImage::paintEvent(QPaintEvent*)
{
    if (state_ != State::shown || image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    // Cover the box, cut evenly from the longer side.
    const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 400 by 200 picture in a 100 by 100 box scales to 200 by 100 and starts at x = -50.
    const QRectF target((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0, scaled.width(),
                        scaled.height());
    p.drawImage(target, image_);
}

} // namespace orv
