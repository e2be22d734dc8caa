/*
 * Turns service texts into queue states and payment methods, and derives from an entry its changed
 * copy, its waiting time and the gender and age texts for input. An unknown state falls back to
 * pending, whereas an unknown payment method gives none. The entry's own methods are const and
 * leave it as it was.
 */
#include "core/booking/queue_entry.h"

#include <cmath>

namespace orv {

QueueEntryState queueStateFromApi(const QString& text)
{
    if (text == QLatin1String("present"))
        return QueueEntryState::present;
    if (text == QLatin1String("waiting"))
        return QueueEntryState::waiting;
    if (text == QLatin1String("in_progress"))
        return QueueEntryState::inProgress;
    if (text == QLatin1String("done") || text == QLatin1String("complete"))
        return QueueEntryState::done;
    if (text == QLatin1String("cancelled"))
        return QueueEntryState::cancelled;
    return QueueEntryState::pending;
}

QString paymentMethodWireText(PaymentMethod method)
{
    return method == PaymentMethod::cash ? QStringLiteral("cash") : QStringLiteral("card");
}

std::optional<PaymentMethod> paymentMethodFromApi(const std::optional<QString>& text)
{
    if (text == QLatin1String("cash"))
        return PaymentMethod::cash;
    if (text == QLatin1String("card"))
        return PaymentMethod::card;
    return std::nullopt;
}

// An unset change means "keep", so a copy can replace a payment but cannot take one away.
QueueEntry QueueEntry::copyWith(const QueueEntryChanges& c) const
{
    QueueEntry out = *this;
    if (c.fullName)
        out.fullName = *c.fullName;
    if (c.phone)
        out.phone = *c.phone;
    if (c.age)
        out.age = *c.age;
    if (c.gender)
        out.gender = *c.gender;
    if (c.callOrder)
        out.callOrder = *c.callOrder;
    // A payment supplied here counts as read, so both flags move with it; otherwise the copy could
    // still pass for an entry whose payment is unknown.
    if (c.payment) {
        out.payment = *c.payment;
        out.paymentRead = true;
        out.paymentReadFailed = false;
    }
    if (c.requiresVitals)
        out.requiresVitals = *c.requiresVitals;
    return out;
}

std::chrono::milliseconds QueueEntry::waitedFor(const QDateTime& now) const
{
    const QDateTime& from = arrivedAt ? *arrivedAt : createdAt;
    // Negative when now lies before the starting time; nothing is clamped.
    return std::chrono::milliseconds(from.msecsTo(now));
}

std::optional<QString> QueueEntry::genderForInput() const
{
    const QString g = gender.trimmed().toLower();
    if (g == QLatin1String("male") || g == QLatin1String("female"))
        return g;
    return std::nullopt;
}

std::optional<QString> QueueEntry::ageForInput() const
{
    bool ok = false;
    const double value = age.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1)
        return std::nullopt;
    // Past 2^53 a double holds only whole numbers; its digits are the text.
    return QString::number(std::trunc(value), 'f', 0);
}

} // namespace orv
