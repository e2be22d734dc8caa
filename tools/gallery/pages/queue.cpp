// The Queue tab's cards by state with their group headers, and its empty
// state.
#include "gallery.h"

#include "core/theme/qv2_palette.h"
#include "core/time/timer_source.h"
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Builds a queue entry whose times count back from the moment of the call. minutesAgo is the age
// of the arrival, and creation lies another 600 seconds before that: 22 gives an arrival 22
// minutes ago and a creation 32 minutes ago. The id also picks the name and the end of the phone
// number, so it must not be negative.
QueueEntry entryIn(const Look& look, QueueEntryState state, qint64 id, std::optional<qint64> patient,
                   std::optional<Payment> payment, int minutesAgo)
{
    QueueEntry e;
    e.id = id;
    e.state = state;
    e.patientId = patient;
    // Indexed by id % 4, so id 4 wraps round to the first name. The second and third names stay
    // the same in both languages, which puts Latin and Arabic script side by side in either look.
    const QString names[] = {look.pick(QStringLiteral("Mona Adel"), QStringLiteral("منى عادل")),
                             QStringLiteral("Omar Khalid Al-Rubaie"), QStringLiteral("زينب كاظم جواد"),
                             look.pick(QStringLiteral("Ali Hassan"), QStringLiteral("علي حسن"))};
    e.fullName = names[id % 4];
    // Padded with a zero to two digits: id 3 ends the number in 03, and id 12 ends it in 02.
    e.phone = QStringLiteral("+96477012345%1").arg(id % 10, 2, 10, QLatin1Char('0'));
    e.payment = payment;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    e.createdAt = now.addSecs(-minutesAgo * 60 - 600);
    // A pending entry keeps arrivedAt unset, whatever minutesAgo says.
    if (state != QueueEntryState::pending)
        e.arrivedAt = now.addSecs(-minutesAgo * 60);
    return e;
}

const Register cards(QStringLiteral("queue-cards"), {860, 940}, [](QWidget& window, const Look& look) {
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qv2Palette(look.dark).mainBg());
    window.setPalette(pal);
    auto* column = new QVBoxLayout(&window);
    QueueCardContext context;
    context.timers = &QtTimerSource::instance();
    context.now = QDateTime::currentDateTimeUtc();
    // Kept in a variable because requiresVitals is not among the parameters of entryIn and has to
    // be set before the card is built.
    QueueEntry waiting = entryIn(look, QueueEntryState::waiting, 2, 9, std::nullopt, 22);
    waiting.requiresVitals = true;
    const bool dark = look.dark;
    column->addWidget(makeQueueGroupHeaderV2(look.pick(QStringLiteral("With Doctor"), QStringLiteral("عند الطبيب")), 1,
                                             dark, QueueGroupAccentV2::mint, 6, &window));
    column->addWidget(new QueueCardV2(entryIn(look, QueueEntryState::inProgress, 1, 9, Payment{25000, 5000, PaymentMethod::cash}, 75),
                                      1, dark, {}, false, false, context, &window));
    // The figures given to the headers are literals, not counted from the cards added below them,
    // so they need changing by hand along with the cards.
    column->addWidget(makeQueueGroupHeaderV2(look.pick(QStringLiteral("Waiting"), QStringLiteral("في الانتظار")), 2, dark,
                                             QueueGroupAccentV2::amber, 10, &window));
    column->addWidget(new QueueCardV2(waiting, 2, dark, {}, false, false, context, &window));
    column->addWidget(new QueueCardV2(entryIn(look, QueueEntryState::pending, 3, std::nullopt, std::nullopt, 0), 3, dark, {},
                                      true, false, context, &window));
    column->addWidget(new QueueCardV2(entryIn(look, QueueEntryState::done, 4, 9, Payment{25000, 0, PaymentMethod::card}, 180),
                                      4, dark, {}, false, true, context, &window));
    column->addWidget(new QueueSkeletonCardV2(dark, &window));
    // Takes up the spare height, so the cards stay together at the top instead of being spread
    // over the window.
    column->addStretch(1);
});

const Register empty(QStringLiteral("queue-empty"), {860, 600}, [](QWidget& window, const Look& look) {
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QueueEmptyStateV2(look.dark, &window));
});

} // namespace
} // namespace orv::gallery
