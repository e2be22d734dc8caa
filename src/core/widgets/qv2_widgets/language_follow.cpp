/*
 * Watches a widget's locale changes through an event filter and calls the stored function when the
 * language differs from the last one seen.
 */
#include "core/widgets/qv2_widgets/language_follow.h"

#include <QEvent>
#include <QLocale>
#include <QWidget>

namespace orv {

namespace {

class LanguageFollower : public QObject {
public:
    LanguageFollower(QWidget* widget, std::function<void()> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)), language_(widget->locale().language())
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::LocaleChange) {
            const QLocale::Language now = widget_->locale().language();
            if (now != language_) {
                // Stored before the call, so a further locale change sent while apply_ runs, with
                // this same language, does not run it a second time.
                language_ = now;
                apply_();
            }
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> apply_;
    QLocale::Language language_;
};

} // namespace

void reapplyOnLanguageChange(QWidget* widget, std::function<void()> apply)
{
    if (widget && apply)
        new LanguageFollower(widget, std::move(apply));
}

} // namespace orv
