/*
 * Calls a styling function at once and again whenever the theme around a widget turns from light
 * to dark or back. Each follower is an event filter owned by its widget, and it remembers the last
 * brightness to tell real changes from other palette and style events.
 */
#include "core/widgets/qv2_widgets/theme_follow.h"

#include "core/theme/qv2_palette.h"

#include <QEvent>
#include <QWidget>

namespace orv {

namespace {

class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void(const Qv2Palette&)> apply, const char* key = nullptr)
        : QObject(widget), widget_(widget), apply_(std::move(apply)), dark_(Qv2Palette::of(widget).isDark())
    {
        // The object name is how a later followTheme() call with the same key finds this follower.
        if (key)
            setObjectName(QString::fromLatin1(key));
        widget->installEventFilter(this);
        apply_(Qv2Palette(dark_));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::ParentChange)) {
            const bool now = Qv2Palette::of(widget_).isDark();
            if (now != dark_) {
                // Stored before apply_ runs: a style sheet set there sends a StyleChange back to
                // this filter, which then sees no difference and stops.
                dark_ = now;
                apply_(Qv2Palette(dark_));
            }
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void(const Qv2Palette&)> apply_;
    bool dark_;
};

} // namespace

void followTheme(QWidget* widget, std::function<void(const Qv2Palette&)> apply)
{
    if (widget && apply)
        new ThemeFollower(widget, std::move(apply));
}

void followTheme(QWidget* widget, const char* key, std::function<void(const Qv2Palette&)> apply)
{
    if (!widget)
        return;
    const QString name = QString::fromLatin1(key);
    for (QObject* child : widget->children())
        if (child->objectName() == name && dynamic_cast<ThemeFollower*>(child))
            delete child;
    if (apply)
        new ThemeFollower(widget, std::move(apply), key);
}

} // namespace orv
