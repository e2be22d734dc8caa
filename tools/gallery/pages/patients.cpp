// The Patients tab: the list, a row card at its three widths and the edit
// form, over patients held in memory.
#include "gallery.h"

#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "features/patients/domain/repositories/patient_repository.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"
#include "features/patients/presentation/widgets/patient_row_card.h"
#include "features/patients/presentation/pages/patients_tab_page.h"

#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Builds fourteen patient profiles whose fields vary with their index, and shows them on three
// pages. HeldPatients serves them to the list page through the bloc's use cases, the row-card page
// hands profiles straight to the cards, and the edit form takes only a name from them. Reading
// pages and searching profiles succeed; the other repository calls fail through one helper. Visit
// dates count back from the current time, in step with the system clock that the list and the
// cards are given.
QList<PatientProfile> demoPatients(const Look& look)
{
    // The first and last names follow the Look, while the second is Arabic and the third Latin in
    // both languages, so each list mixes the two scripts.
    const QString names[] = {look.pick(QStringLiteral("Sara Ali Hassan"), QStringLiteral("سارة علي حسن")),
                             QStringLiteral("زينب كاظم جواد"), QStringLiteral("Omar Khalid"),
                             look.pick(QStringLiteral("Mustafa Jabbar Al-Obaidi"), QStringLiteral("مصطفى جبار العبيدي"))};
    QList<PatientProfile> out;
    // Read once, so all rows count back from the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 14; ++i) {
        PatientProfile p;
        // Ids run from 100 to 113; the edit form page relies on 100 being the first.
        p.id = 100 + i;
        p.fullName = names[i % 4];
        // Pads to two digits, so row 3 ends in 03. The remainder wraps after ten rows, and row 13
        // ends in 03 as well: phone numbers are not unique here.
        p.phone = QStringLiteral("+96477012345%1").arg(i % 10, 2, 10, QLatin1Char('0'));
        // Every third row (2, 5, 8, 11) has an empty gender, which shows how a row looks without
        // one.
        p.gender = i % 3 == 0 ? QStringLiteral("male") : i % 3 == 1 ? QStringLiteral("female") : QString();
        // Rows 3, 7 and 11 keep no age; the others grow with the index, so row 4 is 32.
        if (i % 4 != 3)
            p.age = 20 + i * 3;
        // Only even rows have a last visit: row 0 right now, row 2 18 days ago, row 12 108 days
        // ago.
        if (i % 2 == 0)
            p.lastVisitAt = now.addDays(-i * 9);
        out << p;
    }
    return out;
}

// Answers the list and the search at once from what it holds; the rest fails.
class HeldPatients final : public PatientRepository {
public:
    explicit HeldPatients(QList<PatientProfile> rows) : rows_(std::move(rows)) {}

    QCoro::Task<Result<PatientsPage>> getPatients(int page, std::optional<QString>, std::optional<QString>) override
    {
        // Echoes the page number asked for but returns the same rows each time. The 86 and 20 are
        // fixed and not worked out from the fourteen rows held.
        co_return PatientsPage{86, page, 20, rows_};
    }
    // The query is not looked at: any text finds the first three rows, ids 100 to 102. mid()
    // returns fewer if fewer are held.
    QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString) override { co_return rows_.mid(0, 3); }
    QCoro::Task<Result<QList<Patient>>> search(QString) override { co_return no(); }
    QCoro::Task<Result<Patient>> create(QString, QString, QString, std::optional<int>) override { co_return no(); }
    QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64, std::optional<QString>, std::optional<QString>,
                                                        std::optional<QString>) override
    {
        co_return no();
    }
    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64) override { co_return no(); }
    QCoro::Task<Result<Visit>> closeVisit(qint64, qint64, QDateTime) override { co_return no(); }
    QCoro::Task<Result<Visit>> updateVisitTitle(qint64, qint64, std::optional<QString>) override { co_return no(); }
    QCoro::Task<Result<void>> deleteVisit(qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64, qint64, QString, QString, qint64) override
    {
        co_return no();
    }
    QCoro::Task<Result<void>> deleteVisitAttachment(qint64, qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64, qint64, qint64) override { co_return no(); }
    QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64) override { co_return no(); }
    QCoro::Task<Result<void>> uploadPatientAttachment(qint64, QString, QString, qint64) override { co_return no(); }
    QCoro::Task<Result<void>> deletePatientAttachment(qint64, QString) override { co_return no(); }
    QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64, QString) override { co_return no(); }

private:
    // Returning std::unexpected rather than a Result lets one helper serve all the return types
    // above, since it converts to a Result of any value type, void included.
    static std::unexpected<Failure> no() { return fail(Failure::unexpected()); }
    QList<PatientProfile> rows_;
};

std::shared_ptr<const Clock> systemClock()
{
    // The clock is a shared instance that no shared_ptr may delete, hence the deleter that does
    // nothing.
    return std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
}

const Register list(QStringLiteral("patients-list"), {1100, 760}, [](QWidget& window, const Look& look) {
    auto repository = std::make_shared<HeldPatients>(demoPatients(look));
    PatientsPageDeps deps;
    // The lambda holds the repository, so each bloc it makes finds the same rows even after this
    // set-up has returned.
    deps.bloc = [repository] {
        return std::make_shared<PatientsBloc>(std::make_shared<GetPatientsUseCase>(repository),
                                              std::make_shared<SearchPatientProfilesUseCase>(repository),
                                              QtTimerSource::instance());
    };
    deps.capabilities = [] { return ClinicCapabilities({QStringLiteral("patient.read_profile")}, true); };
    // Hands back a future without a result, so navigation from this page leads nowhere.
    deps.push = [](const QString&) { return QFuture<std::any>(); };
    deps.clock = systemClock();
    deps.timers = &QtTimerSource::instance();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dependencies are moved into the page, so all of them must be set above this line.
    layout->addWidget(new PatientsTabPage(look.dark, std::move(deps), &window));
});

const Register rowCards(QStringLiteral("patients-row-cards"), {940, 420}, [](QWidget& window, const Look& look) {
    // The cards sit directly on the window with no page widget behind them. Auto-fill makes Qt
    // paint the palette's Window colour, which is set here to the theme's main background.
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, Qv2Palette(look.dark).mainBg());
    window.setPalette(pal);
    const QList<PatientProfile> rows = demoPatients(look);
    int y = 10;
    int i = 0;
    // Each width takes the next profile, so the cards differ in content too: row 0 has gender, age
    // and visit, row 1 has no visit, and row 2 has no gender.
    for (const int width : {460, 700, 900}) {
        auto* card = new PatientRowCard(rows[i++], true, {}, SystemClock::instance(), &window);
        // No layout is involved: the position is set by hand, and the height is the card's own
        // hint.
        card->setGeometry(10, y, width, card->sizeHint().height());
        card->show();
        // Leaves 10 pixels between cards; with hints of 80 they would start at 10, 100 and 190.
        y += card->sizeHint().height() + 10;
    }
});

const Register editForm(QStringLiteral("patients-edit-form"), {900, 700}, [](QWidget& window, const Look& look) {
    auto repository = std::make_shared<HeldPatients>(demoPatients(look));
    auto cubit = std::make_shared<EditPatientBasicInfoCubit>(std::make_shared<UpdatePatientBasicInfoUseCase>(repository));
    // The form stays open over the window; its task is not awaited.
    showEditPatientBasicInfoModal(&window, cubit, demoPatients(look).first().fullName, QStringLiteral("female"), {}, 100,
                                  QStringLiteral("+9647701234567"));
});

} // namespace
} // namespace orv::gallery
