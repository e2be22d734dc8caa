// The Patients tab over the real holder, use cases, repository and REST
// client, against the local test service: the pages as the list is
// scrolled, a sort, a search by name and by phone, and an edit, each seen
// in the rows and in the service's request log.
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"
#include "features/patients/presentation/widgets/patient_card_list.h"
#include "features/patients/presentation/widgets/patient_row_card.h"
#include "features/patients/presentation/widgets/patients_search_bar.h"
#include "features/patients/presentation/widgets/patients_search_body.h"
#include "features/patients/presentation/widgets/patients_sort_menu.h"
#include "features/patients/presentation/pages/patients_tab_page.h"
#include "fake_patients.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/signed_in_service.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// Also the first part of the request paths, as in "/11/patients/".
constexpr qint64 kPatientsClinic = 11;
// With pages of 20 this gives 20, 20 and 5 rows, so the list has a full page in the middle and a
// short one at the end.
constexpr int kPatientsOnFile = 45;
const QString kReceptionPhone = QStringLiteral("+9647701234567");

// Patient n (1…45): "Patient 01"…, phone +96477000000nn, ages spread out of
// order, the list's default order the order of filing.
Json filedPatient(int n)
{
    // Two digits keep the phones equally long and the names distinct in a search: "patient 3"
    // finds 30 to 39 but not "Patient 03".
    const QString number = QString::number(n).rightJustified(2, u'0');
    // Patient 17 has id 517, which returns in the path of the edit. The ages are all different
    // because 37 and 90 share no factor: patient 1 is 38, and patient 17 is 629 % 90 + 1 = 90, the
    // oldest. The checks of the sorted order rely on there being no ties.
    return Json{{"id", 500 + n},
                {"full_name", toStd(QStringLiteral("Patient ") + number)},
                {"phone", toStd(QStringLiteral("+96477000000") + number)},
                {"gender", n % 2 ? "male" : "female"},
                {"age", (n * 37) % 90 + 1},
                {"date_of_birth", nullptr},
                {"last_visit_at", nullptr}};
}

class PatientsTabIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With animations off, a popup or form does not have to be waited for while it moves.
        Motion::setEnabled(false);
        // The service must listen before the sign-in, which talks to it, and the repository below
        // needs the client that the sign-in prepares.
        ASSERT_TRUE(service.listen());
        ASSERT_TRUE(client.signIn(service, session, kReceptionPhone,
                                  Json{{"id", 101}, {"full_name", "Dr. Layla Hassan"}},
                                  ClinicSelection{.id = kPatientsClinic, .name = QStringLiteral("Hassan Clinic")},
                                  time));
        repository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(client.api->http(), time), client.preferences);
        // Filed from 1 to 45, which is also the order the unsorted list must show.
        for (int n = 1; n <= kPatientsOnFile; ++n)
            patients.addPatient(kPatientsClinic, filedPatient(n));
    }
    void TearDown() override
    {
        // The window goes first, since the page's factories capture this fixture. Deleting the
        // snackbar is fine when there is none, and motion is switched back on because the setting
        // is shared by the whole process.
        window.reset();
        delete AppSnackbar::current();
        Motion::setEnabled(true);
    }

    void open()
    {
        window = std::make_unique<QWidget>();
        window->setLocale(QLocale(QLocale::English));
        PatientsPageDeps deps;
        // The page calls these factories when it needs a holder. They share one repository, so the
        // list, the search and the edit all go through the same client to the service.
        deps.bloc = [this] {
            return std::make_shared<PatientsBloc>(std::make_shared<GetPatientsUseCase>(repository),
                                                  std::make_shared<SearchPatientProfilesUseCase>(repository), time);
        };
        deps.capabilities = [] { return ClinicCapabilities({QStringLiteral("patient.read_profile")}, true); };
        deps.editCubit = [this] {
            return std::make_shared<EditPatientBasicInfoCubit>(
                std::make_shared<UpdatePatientBasicInfoUseCase>(repository));
        };
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing. An ordinary one would try to free the member.
        deps.clock = std::shared_ptr<const Clock>(&time, [](const Clock*) {});
        deps.timers = &time;
        page = new PatientsTabPage(false, std::move(deps), window.get());
        // The window has no layout, so the page does not follow its size and must be resized as
        // well. The height has to be less than 20 rows need, or there would be nothing to scroll.
        window->resize(1000, 700);
        page->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Waits on the real exchange with the service.
    static bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    // "GET /11/patients/?page=1…" per request, without "/api".
    QStringList requests() const
    {
        QStringList out;
        for (const LoggedRequest& r : service.requests())
            out << r.method + u' ' + r.path.mid(4) + (r.query.isEmpty() ? QString() : u'?' + r.query);
        return out;
    }
    QStringList shownNames(const QList<PatientRowCard*>& cards) const
    {
        // Reads the profile behind each card, in the order of the cards, so the result shows both
        // the order and the data.
        QStringList out;
        for (PatientRowCard* card : cards)
            out << card->profile().fullName;
        return out;
    }
    void search(const QString& text)
    {
        // The page's timers run on the virtual clock, so the pause after typing ends when time is
        // advanced and not by waiting. The events are processed first so that the text has reached
        // the page before the clock moves.
        page->searchBar()->field()->setText(text);
        QApplication::processEvents();
        time.advance(300ms);
    }
    void scrollToEnd()
    {
        // Rows that have just arrived must be laid out before the bar's maximum includes them.
        // Without these passes the bar would be sent to the old end.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_NE(page->listScroll(), nullptr) << "the list is not shown";
        QScrollBar* bar = page->listScroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    // None until the search body shows its list.
    QList<PatientRowCard*> results() const
    {
        // Both steps can be null while the search is starting. An empty list lets until() keep
        // asking instead of failing on a null pointer.
        PatientsSearchBody* body = page->searchBody();
        return body && body->results() ? body->results()->cards() : QList<PatientRowCard*>{};
    }

    // Declared first because the service and the session below are built with it. Members are
    // destroyed in reverse, so the clock outlives them.
    test::VirtualTime time{QDateTime(QDate(2026, 6, 10), QTime(12, 0))};
    FakeService service{time};
    FakeSession session{service, time};
    FakePatients patients{service, &session};
    test::SignedInClient client;
    std::shared_ptr<PatientRepository> repository;
    std::unique_ptr<QWidget> window;
    PatientsTabPage* page = nullptr;
};

TEST_F(PatientsTabIntegrationTest, PagesSortSearchByNameAndPhoneAndAnEditAgainstTheService)
{
    open();
    ASSERT_TRUE(until([&] { return page->body() == PatientsTabPage::Body::rows; }));
    // The count is the service's total, while just the first page of 20 rows is loaded.
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("45 patients"));
    EXPECT_EQ(page->rows().size(), 20);

    // Scrolling near the end asks for the next page until the service has no more.
    for (const int expected : {40, 45}) {
        scrollToEnd();
        ASSERT_TRUE(until([&] { return page->rows().size() == expected; })) << page->rows().size();
    }
    // One more scroll with all 45 rows loaded. It must not ask for a fourth page, which the
    // request log at the end confirms.
    scrollToEnd();
    EXPECT_EQ(shownNames(page->rows()).first(), QStringLiteral("Patient 01"));
    EXPECT_EQ(shownNames(page->rows()).last(), QStringLiteral("Patient 45"));

    // The oldest first, in the order the service sorted.
    QTest::mouseClick(page->searchBar()->sortMenu(), Qt::LeftButton);
    QWidget* orders = page->searchBar()->sortMenu()->popup();
    ASSERT_NE(orders, nullptr);
    auto* oldest = orders->findChild<QWidget*>(QStringLiteral("sort-%1").arg(int(PatientsSort::ageDesc)));
    ASSERT_NE(oldest, nullptr);
    QTest::mouseClick(oldest, Qt::LeftButton);
    // The old rows can still be on show when the order is clicked. Their first patient is 38, so
    // waiting for age 90 at the top cannot be met by them.
    ASSERT_TRUE(until([&] {
        return page->body() == PatientsTabPage::Body::rows && !page->rows().isEmpty()
            && page->rows().first()->profile().age == 90;
    }));
    // Read backwards, the ages must rise, so from the top they fall. A missing age would count as
    // -1 and sort last.
    QList<int> ages;
    for (PatientRowCard* card : page->rows())
        ages << int(card->profile().age.value_or(-1));
    EXPECT_TRUE(std::is_sorted(ages.rbegin(), ages.rend())) << "shown in the service's order";
    EXPECT_EQ(page->searchBar()->sortMenu()->faceText(), QStringLiteral("Age: oldest first"));

    QTest::mouseClick(page->searchBar()->field(), Qt::LeftButton);
    ASSERT_TRUE(page->searchBar()->searchMode());
    search(QStringLiteral("patient 3"));
    // The service answers in filing order; the results keep the chosen sort, oldest first.
    QStringList oldestFirst;
    // By the age formula patient 34 is 89, 36 is 73, 31 is 68, and so on down to 32 at 15 and 39
    // at 4. Filing order would start with 30.
    for (const int n : {34, 36, 31, 38, 33, 35, 30, 37, 32, 39})
        oldestFirst << QStringLiteral("Patient %1").arg(n);
    ASSERT_TRUE(until([&] { return shownNames(results()) == oldestFirst; }))
        << shownNames(results()).join(u", ").toStdString();

    // The number is typed in local form. The spaces and the leading zero are dropped, so
    // 7700000017 is sent and is found inside +9647700000017.
    search(QStringLiteral("0770 000 0017"));
    ASSERT_TRUE(until([&] { return shownNames(results()) == QStringList{QStringLiteral("Patient 17")}; }))
        << shownNames(results()).join(u", ").toStdString();

    // The edit: the form sends the new name, the service keeps it and the list row shows it.
    PatientRowCard* found = results().first();
    QTest::mouseClick(found->editButton(), Qt::LeftButton);
    auto* form = window->findChild<EditPatientBasicInfoForm*>();
    ASSERT_NE(form, nullptr);
    form->nameInput()->setText(QStringLiteral("Patient Seventeen"));
    QTest::mouseClick(form->actions()->confirmButton(), Qt::LeftButton);
    // The service stores the name before its answer reaches the client, so the stored name is
    // awaited first and the snackbar after it.
    ASSERT_TRUE(until([&] {
        return patients.patient(kPatientsClinic, 517).value("full_name", std::string()) == "Patient Seventeen";
    }));
    ASSERT_TRUE(until([&] { return AppSnackbar::current() != nullptr; }));
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Patient Seventeen's details updated"));
    EXPECT_EQ(ResponsiveModal::current(window.get()), nullptr) << "the form closed itself";
    // The results stay as the search found them; the list underneath took the edit.
    EXPECT_EQ(shownNames(results()), QStringList{QStringLiteral("Patient 17")});
    QTest::mouseClick(page->searchBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return page->body() == PatientsTabPage::Body::rows && !page->rows().isEmpty(); }));
    EXPECT_FALSE(page->searchBar()->searchMode());
    // Leaving the search brings back the sorted list with its first page. Patient 17 is the oldest
    // and so stands at the top, already under the new name although the list was not fetched
    // again.
    EXPECT_EQ(page->rows().size(), 20);
    EXPECT_EQ(shownNames(page->rows()).first(), QStringLiteral("Patient Seventeen"));
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("45 patients"));

    // The whole exchange in order. An extra page, a request for each typed letter, or a reload
    // after the edit or on leaving the search would add a line and fail the comparison.
    const QStringList expected{
        QStringLiteral("GET /11/patients/?page=1&page_size=20"),
        QStringLiteral("GET /11/patients/?page=2&page_size=20"),
        QStringLiteral("GET /11/patients/?page=3&page_size=20"),
        QStringLiteral("GET /11/patients/?page=1&page_size=20&order_by=age&order_dir=desc"),
        QStringLiteral("GET /11/patients/search/?q=patient+3"),
        QStringLiteral("GET /11/patients/search/?q=7700000017"),
        QStringLiteral("PATCH /11/patients/517/basic-info/"),
    };
    EXPECT_EQ(requests(), expected) << requests().join(u'\n').toStdString();
    // Only the changed field is sent.
    EXPECT_EQ(service.requests().last().json, (Json{{"full_name", "Patient Seventeen"}}));
}

} // namespace
