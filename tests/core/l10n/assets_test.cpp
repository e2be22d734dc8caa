/*
 * Checks that the fonts and SVG images embedded as Qt resources are usable at run time. Each
 * listed font must load and report the family name it is asked for by, and each listed SVG must
 * parse and leave visible pixels. The path is printed on failure, since a missing resource and a
 * damaged one fail the same assertion.
 */
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

TEST(BundledAssets, FontsRegisterUnderTheirFamilies)
{
    struct Case {
        const char16_t* path;
        const char16_t* family;
    };
    const Case cases[] = {
        {u":/fonts/PlusJakartaSans_400Regular.ttf", u"Plus Jakarta Sans"},
        {u":/fonts/PlusJakartaSans_800ExtraBold.ttf", u"Plus Jakarta Sans"},
        {u":/fonts/IBMPlexSansArabic_700Bold.ttf", u"IBM Plex Sans Arabic"},
        {u":/fonts/NotoColorEmoji.ttf", u"Noto Color Emoji"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        const int id = QFontDatabase::addApplicationFont(path);
        // addApplicationFont returns -1 on failure, so the test stops here before the id is used
        // to look up families.
        ASSERT_GE(id, 0) << path.toStdString();
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf16(c.family)))
            << path.toStdString();
    }
}

TEST(BundledAssets, IconsFlagsAndLogoRender)
{
    for (const char16_t* path : {u":/icons/lucide/calendar.svg", u":/icons/lucide/stethoscope.svg",
                                 u":/flags/iq.svg", u":/flags/gb.svg", u":/icons/sheet_logo.svg"}) {
        QSvgRenderer svg(QString::fromUtf16(path));
        ASSERT_TRUE(svg.isValid()) << QString::fromUtf16(path).toStdString();
        QImage image(32, 32, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; without this fill, leftover alpha values could
        // be counted as painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        // A document can be valid and still draw nothing, which isValid does not notice.
        EXPECT_GT(painted, 0) << QString::fromUtf16(path).toStdString();
    }
}

} // namespace
