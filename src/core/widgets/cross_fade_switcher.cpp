/*
 * Switches between pages by fading one into the other while the height follows. setCurrentPage()
 * records the old page and the height in leaving_ and fromHeight_, then starts an animation whose
 * value is the elapsed time; step() turns that time into two opacities and sizeProgress_, and
 * finish() brings everything back to rest. CrossFadeLayout reads those same fields to work out the
 * height it asks for, so step() and finish() invalidate it after changing them.
 */
#include "core/widgets/cross_fade_switcher.h"

#include "core/theme/motion.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orv {

// Lays out the current page and, during a change, the leaving one: each as
// wide as the switcher and as high as it needs, centred in the height the
// switcher has at that moment.
class CrossFadeLayout : public QLayout {
public:
    explicit CrossFadeLayout(CrossFadeSwitcher* owner) : QLayout(owner), owner_(owner)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // Items belong to the layout and are deleted here; the pages are widgets and are not deleted
    // with them.
    ~CrossFadeLayout() override
    {
        while (auto* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }

    Qt::Orientations expandingDirections() const override
    {
        Qt::Orientations out;
        for (const QLayoutItem* item : shown())
            out |= item->expandingDirections();
        return out;
    }
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const int target = pageHeight(itemOf(owner_->current_), width);
        if (owner_->sizeProgress_ >= 1)
            return target;
        // A change from 100 to 300 asks for 200 at half progress. The target is measured anew each
        // time, so a page that changes during the animation still ends at its own height.
        return int(std::lround(owner_->fromHeight_ + (target - owner_->fromHeight_) * owner_->sizeProgress_));
    }

    QSize sizeHint() const override
    {
        int width = 0;
        for (const QLayoutItem* item : shown())
            width = std::max(width, item->sizeHint().width());
        width = std::max(width, owner_->minimumWidth());
        return {width, heightForWidth(width)};
    }

    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : shown())
            size = size.expandedTo(item->minimumSize());
        // A growing page must not push the height ahead of the animation.
        if (owner_->sizeProgress_ < 1)
            size.setHeight(0);
        return size;
    }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        for (QLayoutItem* item : shown()) {
            // A page higher than the space gets a negative offset: 300 in 200 starts 50 above the
            // top and is cut by 50 at both ends.
            const int h = pageHeight(item, rect.width());
            // Past the item, which would not place a page above the top.
            item->widget()->setGeometry(rect.x(), rect.y() + (rect.height() - h) / 2, rect.width(), h);
        }
    }

private:
    QLayoutItem* itemOf(const QWidget* page) const
    {
        if (!page)
            return nullptr;
        for (QLayoutItem* item : items_) {
            if (item->widget() == page)
                return item;
        }
        return nullptr;
    }
    QList<QLayoutItem*> shown() const
    {
        QList<QLayoutItem*> out;
        // Either pointer is null when there is no such page or it was deleted, and itemOf() then
        // gives no item.
        for (const QWidget* page : {owner_->leaving_.data(), owner_->current_.data()}) {
            if (QLayoutItem* item = itemOf(page))
                out << item;
        }
        return out;
    }
    static int pageHeight(const QLayoutItem* item, int width)
    {
        if (!item)
            return 0;
        return std::max(0, item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height());
    }

    CrossFadeSwitcher* owner_;
    QList<QLayoutItem*> items_;
};

namespace {

// The effect is made at the first step and reused by the later ones until finish() removes it.
void setOpacity(QWidget* page, double opacity)
{
    if (!page)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

CrossFadeSwitcher::CrossFadeSwitcher(QWidget* parent)
    : QWidget(parent), layout_(new CrossFadeLayout(this)), transition_(new QVariantAnimation(this))
{
    transition_->setStartValue(0);
    // End value and duration are equal, so the value is the elapsed milliseconds: at 110 the fade
    // is 0.55 and the size 0.5, and from 200 only the size still moves.
    transition_->setEndValue(sizeMs);
    transition_->setDuration(sizeMs);
    connect(transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { step(v.toInt()); });
    connect(transition_, &QVariantAnimation::finished, this, [this] { finish(); });
}

void CrossFadeSwitcher::addPage(QWidget* page)
{
    // Hidden before it joins, or the layout would show it.
    if (current_)
        page->hide();
    layout_->addWidget(page);
    if (!current_)
        current_ = page;
}

void CrossFadeSwitcher::setCurrentPage(QWidget* page)
{
    if (!page || page == current_)
        return;
    if (layout_->indexOf(page) < 0) {
        addPage(page);
        // As the first page it has become current already, with nothing to fade from.
        if (page == current_)
            return;
    }
    // A change still running ends where it was going.
    finish();
    QWidget* old = current_;
    const bool animate = old && isVisible() && Motion::enabled();
    if (animate) {
        // Taken before the page shows: showing it lays out the window.
        leaving_ = old;
        fromHeight_ = height();
        sizeProgress_ = 0;
    }
    current_ = page;
    // Sets the new page's opacity to 0 before it shows, or it could appear at full strength for a
    // moment.
    if (animate)
        step(0);
    page->show();
    page->raise();
    if (!animate) {
        if (old)
            old->hide();
        layout_->invalidate();
        updateGeometry();
        return;
    }
    transition_->start();
}

void CrossFadeSwitcher::step(int ms)
{
    const double fade = std::clamp(ms / double(fadeMs), 0.0, 1.0);
    setOpacity(leaving_, 1 - fade);
    setOpacity(current_, fade);
    sizeProgress_ = std::clamp(ms / double(sizeMs), 0.0, 1.0);
    layout_->invalidate();
    updateGeometry();
}

void CrossFadeSwitcher::finish()
{
    // Both are tested, as a leaving page deleted during the change leaves leaving_ null with the
    // size still on its way.
    if (!leaving_ && sizeProgress_ >= 1)
        return;
    transition_->stop();
    for (QWidget* page : {leaving_.data(), current_.data()}) {
        if (page)
            page->setGraphicsEffect(nullptr);
    }
    if (leaving_)
        leaving_->hide();
    leaving_ = nullptr;
    sizeProgress_ = 1;
    layout_->invalidate();
    updateGeometry();
}

} // namespace orv
