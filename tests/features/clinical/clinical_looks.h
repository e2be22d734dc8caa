#pragma once
#include "core/theme/app_text.h"
#include "core/theme/app_theme.h"
#include "core/theme/qv2_palette.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace orv::test {

// One of the four looks a screen is checked in.
struct Look {
    bool dark;
    bool arabic;
    QString name() const
    {
        return QString::fromLatin1(arabic ? "ar" : "en") + QLatin1Char('-')
               + QString::fromLatin1(dark ? "dark" : "light");
    }
    QLocale locale() const { return QLocale(arabic ? QLocale::Arabic : QLocale::English); }
};

inline const Look looks[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// How far a widget's drawn text begins from the start edge of its line (the
// left in English, the right in Arabic), in pixels; -1 when nothing is drawn.
inline int inkFromStart(QWidget* widget, bool rightToLeft)
{
    const QImage image = widget->grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (right < 0)
        return -1;
    return rightToLeft ? image.width() - 1 - right : left;
}

// Styles the application in the look, builds the content on a card-coloured
// page of the given width, and checks the page's layout in that look.
inline void checkLook(const QString& name, const Look& look, int width,
                      const std::function<void(QWidget* page, QVBoxLayout* column)>& build)
{
    AppTheme::apply(AppTheme::of(look.dark, look.locale()), qApp);
    auto page = std::make_unique<QWidget>();
    page->setLocale(look.locale());
    page->setLayoutDirection(look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qv2Palette(look.dark).card());
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    build(page.get(), column);
    column->addStretch(1);
    page->resize(width, page->sizeHint().height());
    page->show();
    QApplication::processEvents();
    page->resize(width, page->heightForWidth(width) > 0 ? page->heightForWidth(width) : page->sizeHint().height());
    QApplication::processEvents();
    expectSoundLayout(*page, name + QLatin1Char('-') + look.name());
    expectEveryControlFound(*page, name + QLatin1Char('-') + look.name());
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace orv::test
