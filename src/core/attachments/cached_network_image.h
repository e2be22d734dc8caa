#pragma once
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace orv {

class CachedImageLoader;

// A fixed-size picture of an address through the cached loader, cropped to
// fill its box with rounded corners. While it loads it shows the placeholder,
// and the error view when it cannot be shown (no address, a refused or failed
// transfer, bytes that are not a picture); a picture already in memory shows
// at once.
class CachedNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, shown, failed };

    CachedNetworkImage(CachedImageLoader* loader, QSize size, int cornerRadius, QWidget* parent = nullptr);
    ~CachedNetworkImage() override;

    // Both are owned from then on and fill the box; either may be null.
    void setPlaceholder(QWidget* placeholder);
    void setErrorView(QWidget* error);

    // Loads the address (an empty one shows the error view).
    void setUrl(const QUrl& url);
    QUrl url() const { return url_; }

    State state() const { return state_; }
    QImage image() const { return image_; }

Q_SIGNALS:
    void stateChanged(orv::CachedNetworkImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void finish(QImage image);
    void setState(State state);

    CachedImageLoader* loader_;
    int radius_;
    QUrl url_;
    QImage image_;
    State state_ = State::empty;
    QWidget* placeholder_ = nullptr;
    QWidget* error_ = nullptr;
    // Bumped by every address change: an earlier load's answer is dropped.
    std::shared_ptr<int> generation_;
};

} // namespace orv
