/*
 * Renders a date and time from a letter pattern. A whole-pattern skeleton is first replaced by its
 * language's pattern; then one pass from left to right copies quoted text and punctuation and
 * hands each run of the same letter, with its length, to field. The length decides the padding or
 * the form of a name.
 */
#include "core/l10n/date_pattern.h"

namespace orv {
namespace {

// Skeletons callers pass by name, with the pattern each language gives them.
QString expandSkeleton(QStringView pattern, const QLocale& locale)
{
    // A skeleton must match the whole pattern. Left unexpanded, "yMMMd" would be read as three
    // runs and print without spaces.
    const bool arabic = locale.language() == QLocale::Arabic;
    if (pattern == u"yMMMd")
        return arabic ? QStringLiteral("d MMM y") : QStringLiteral("MMM d, y");
    if (pattern == u"MMMd")
        return arabic ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
    return pattern.toString();
}

// The width is a minimum: 7 in width 2 is "07", but 2025 in width 1 stays "2025".
QString padded(int value, qsizetype width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString field(QChar letter, qsizetype count, QDate date, QTime time, const QLocale& locale)
{
    // Four letters ask for the full name, five or more for the narrow one, fewer for the short
    // one.
    const auto nameFormat = [count] {
        return count == 4 ? QLocale::LongFormat : count >= 5 ? QLocale::NarrowFormat : QLocale::ShortFormat;
    };
    switch (letter.unicode()) {
    case 'y':
        return count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count);
    case 'M':
        return count <= 2 ? padded(date.month(), count) : locale.monthName(date.month(), nameFormat());
    case 'L':
        // The standalone name is for a month without a day, which some languages spell
        // differently.
        return count <= 2 ? padded(date.month(), count) : locale.standaloneMonthName(date.month(), nameFormat());
    case 'd':
        return padded(date.day(), count);
    case 'E':
        return locale.dayName(date.dayOfWeek(), count <= 3 ? QLocale::ShortFormat : nameFormat());
    case 'H':
        return padded(time.hour(), count);
    case 'h':
        // Runs 12, 1 to 11, so both midnight and noon print 12 and 13:00 prints 1.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
    case 'k':
        // Runs 1 to 24, with midnight as 24.
        return padded(time.hour() == 0 ? 24 : time.hour(), count);
    case 'K':
        return padded(time.hour() % 12, count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'S':
        // Digits are cut, not rounded, since they are a fraction: 45 ms is "045", so "S" gives
        // "0", "SS" gives "04" and "SSSS" gives "0450".
        return padded(time.msec(), 3).left(count).leftJustified(count, QLatin1Char('0'));
    case 'a':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    default:
        // Letters without a meaning here come out as written, at their full length.
        return QString(count, letter);
    }
}

} // namespace

QString formatDatePattern(QDate date, QTime time, const QLocale& locale, QStringView pattern)
{
    const QString expanded = expandSkeleton(pattern, locale);
    QString out;
    for (qsizetype i = 0; i < expanded.size();) {
        const QChar c = expanded[i];
        if (c == QLatin1Char('\'')) {
            // Two quotes together outside quoted text stand for one apostrophe.
            if (i + 1 < expanded.size() && expanded[i + 1] == QLatin1Char('\'')) {
                out += c;
                i += 2;
                continue;
            }
            const qsizetype close = expanded.indexOf(QLatin1Char('\''), i + 1);
            // An unclosed quote takes the rest of the pattern as text; i then passes the end and
            // the loop stops.
            const qsizetype end = close < 0 ? expanded.size() : close;
            out += QStringView(expanded).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Just ASCII letters are pattern letters, so a bullet or Arabic text needs no quotes.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            qsizetype run = 1;
            while (i + run < expanded.size() && expanded[i + run] == c)
                ++run;
            out += field(c, run, date, time, locale);
            i += run;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace orv
