/*
 * Adds the reservation state holder and a window to the service fixture, so view tests can open
 * dialogs over real state and real requests. A typical test calls `start` to load a day, scripts
 * an answer with `hold`, acts in a dialog, lets the answer go with `releaseOnce` and reads
 * `settled` or `bodiesOf`. Held answers wait on the service's virtual clock, which lets a test
 * look at the view while a request is under way.
 */
#pragma once
#include "features/reservations/presentation/state/booking_patient.h"
#include "features/reservations/presentation/state/reservation_bloc.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/reservations/reservation_service_fixture.h"

#include "core/theme/motion.h"
#include "core/widgets/responsive_modal.h"

#include <QWidget>

namespace orv::test {

// The tab's real holder over the local service, and a shown window to open
// its dialogs over, in English or Arabic.
class ReservationViewFixture : public ReservationServiceFixture {
protected:
    static inline const QString kDay = QStringLiteral("2026-03-02");

    void SetUp() override
    {
        // The base comes first: it makes the two repositories that the use cases below take.
        ReservationServiceFixture::SetUp();
        // Animations jump to their end, so nothing waits on real time.
        Motion::setEnabled(false);
        bloc = std::make_shared<ReservationBloc>(
            std::make_shared<GetReservationsUseCase>(repository), std::make_shared<CreateReservationUseCase>(repository),
            std::make_shared<UpdateReservationUseCase>(repository), std::make_shared<CancelReservationUseCase>(repository),
            std::make_shared<ArriveReservationUseCase>(repository),
            bookingPatientsVia(std::make_shared<CreatePatientUseCase>(patientRepository)));
        showWindow(QLocale::English, 1200);
    }

    void TearDown() override
    {
        // The switch is shared by the whole process, so it is put back for the tests that follow.
        Motion::setEnabled(true);
        ReservationServiceFixture::TearDown();
    }

    // The window before it is destroyed with its children, so call this before opening a dialog
    // and drop pointers into the old window.
    void showWindow(QLocale::Language language, int width, int height = 800)
    {
        window = std::make_unique<QWidget>();
        window->setLocale(QLocale(language));
        window->setLayoutDirection(language == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(width, height);
        window->show();
    }

    // Null while the state is something other than ReservationLoaded. The pointer leads into the
    // holder's own state, so read it again after an event.
    const ReservationLoaded* loaded() const { return std::get_if<ReservationLoaded>(&bloc->state()); }
    const ReservationLoaded& settled()
    {
        // A loaded state can still be fetching its list, so both conditions have to hold.
        waitUntil([this] { return loaded() && !loaded()->isListLoading; });
        return *loaded();
    }
    void start(const QString& day = kDay)
    {
        bloc->add(ReservationStarted{day});
        settled();
    }
    // Holds the next answer of a route until release().
    void hold(const char* method, const QString& path, std::optional<int> status = std::nullopt, Json body = nullptr)
    {
        // The one-second delay runs on `serviceTime`, so the answer stays back however long the
        // test takes in real time.
        service.script(QString::fromLatin1(method), path,
                       {.status = status, .body = std::move(body), .delay = std::chrono::seconds(1)});
    }
    // Advances by exactly the delay that `hold` sets; change the two together.
    void release() { serviceTime.advance(std::chrono::seconds(1)); }
    // Releases a held answer once the request has reached the service.
    void releaseOnce(const char* method, const QString& path, int count = 1)
    {
        // Time advanced before the request arrives would not count towards its delay, and the
        // answer would stay held. `count` is a total, so a second request on the same route is
        // awaited with 2.
        waitUntil([&] { return service.countOf(QString::fromLatin1(method), path) >= count; });
        release();
    }
    QString bookingPath(qint64 id, const char* tail = "") const
    {
        // For id 7 and no tail this gives "/11/reservations/7/", in the clinic that SetUp selects.
        return QStringLiteral("/11/reservations/%1/").arg(id) + QLatin1String(tail);
    }
    // The bodies the service received on a route, in order.
    QList<Json> bodiesOf(const char* method, const QString& path) const
    {
        QList<Json> out;
        for (const auto& r : service.requests()) {
            // Cuts the same four characters as `sent`, so `path` is written as `bookingPath`
            // returns it.
            if (r.method == QLatin1String(method) && r.path.mid(4) == path)
                out << r.json;
        }
        return out;
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents alone does not carry out deleteLater here, so the deletions are sent by
        // name. The pass before lets closing dialogs ask for them, the pass after handles what
        // they set off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    ResponsiveModal* current() const { return ResponsiveModal::current(window.get()); }

    // Destroyed in reverse order, the window and its dialogs go before the holder, and both go
    // before the base's service.
    std::shared_ptr<ReservationBloc> bloc;
    std::unique_ptr<QWidget> window;
};

} // namespace orv::test
