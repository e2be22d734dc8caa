// A visit's notes against the local test service: what reaches the service,
// answers that fail as malformed, and nothing sent without a clinic.
#include "features/visit_notes/data/datasources/visit_note_remote_data_source.h"
#include "features/visit_notes/data/repositories/visit_note_repository_impl.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

#include "fake_patients.h"
#include "support/signed_in_service.h"
#include "support/task_runner.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;

namespace {

// Runs the real repository and remote data source over HTTP against the local service. The members
// build on one another in declaration order: the patients and the data source need `t`, and the
// repository needs the data source and the preferences of `t`, so the order must be kept.
class VisitNotesDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.listening);
        // Patient 5 under clinic 11, with visit 70 and no notes yet; the paths and calls in the
        // tests below use these numbers.
        patients.addPatient(11, Json{{"id", 5},
                                     {"full_name", "Ali Hassan"},
                                     {"visits", Json::array({Json{{"id", 70}, {"notes", Json::array()}}})}});
    }
    // Gives the newest request as one line: the method, the path without its first four
    // characters, and the JSON body if there was one. A GET therefore ends after the path, and
    // "none" means nothing was received.
    std::string lastRequest() const
    {
        if (t.service.requests().isEmpty())
            return "none";
        const LoggedRequest& r = t.service.requests().last();
        std::string out = r.method.toStdString() + ' ' + r.encodedPath.mid(4).toStdString();
        if (!r.json.is_null())
            out += ' ' + r.json.dump();
        return out;
    }

    test::SignedInService t;
    FakePatients patients{t.service, &t.session};
    std::shared_ptr<VisitNoteRemoteDataSource> remote = std::make_shared<VisitNoteRemoteDataSourceImpl>(t.api->http());
    std::shared_ptr<VisitNoteRepository> repository = std::make_shared<VisitNoteRepositoryImpl>(remote, t.preferences);
};

TEST_F(VisitNotesDataTest, EachOperationSendsItsVerbPathAndBody)
{
    // The dash and the quotation marks lie outside ASCII, so the comparisons below also show that
    // such text reaches the service and comes back unchanged.
    const auto created = test::await(repository->createNote(QStringLiteral("BP 120/80 — «stable»"), 5, 70));
    ASSERT_TRUE(created);
    EXPECT_EQ(lastRequest(), "POST /11/patients/5/visits/70/notes/ {\"body\":\"BP 120/80 — «stable»\"}");
    // The request carried only the body, so the author is read from the service's answer.
    EXPECT_EQ(created->author, 101);
    EXPECT_EQ(created->lastUpdated.timeSpec(), Qt::UTC);

    const auto listed = test::await(repository->listNotes(5, 70));
    ASSERT_TRUE(listed);
    EXPECT_EQ(lastRequest(), "GET /11/patients/5/visits/70/notes/");
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->first().body, QStringLiteral("BP 120/80 — «stable»"));

    // The service chose this id; the edit and the delete must both carry it in their paths.
    const qint64 id = created->id;
    const auto edited = test::await(repository->editNote(QStringLiteral("Reviewed"), id, 5, 70));
    ASSERT_TRUE(edited);
    EXPECT_EQ(lastRequest(), "PATCH /11/patients/5/visits/70/notes/" + std::to_string(id) + "/ {\"body\":\"Reviewed\"}");
    EXPECT_EQ(edited->body, QStringLiteral("Reviewed"));

    // The patient file lists what the notes routes wrote.
    EXPECT_EQ(patients.patient(11, 5)["visits"][0]["notes"][0]["body"], "Reviewed");

    const auto deleted = test::await(repository->deleteNote(id, 5, 70));
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    ASSERT_TRUE(deleted) << deleted.error().code.toStdString();
    EXPECT_EQ(lastRequest(), "DELETE /11/patients/5/visits/70/notes/" + std::to_string(id) + "/");
    EXPECT_TRUE(patients.patient(11, 5)["visits"][0]["notes"].empty());
}

TEST_F(VisitNotesDataTest, MalformedAnswersFailAsInvalidAndRefusalsKeepTheirCode)
{
    const QString path = QStringLiteral("/11/patients/5/visits/70/notes/");
    // A complete note as the base. Each broken copy below differs from it in one field, so a
    // failure can be put down to that field.
    const Json good{{"id", 1}, {"visit", 70}, {"author", 101}, {"body", "x"}, {"created_at", "2026-01-01T10:00:00Z"},
                    {"last_updated", "2026-01-01T10:00:00Z"}};
    Json noUpdate = good;
    noUpdate.erase("last_updated");
    Json badTime = good;
    badTime["last_updated"] = "yesterday";
    Json textId = good;
    textId["id"] = "1";
    // The list holding a good note and the number 7 shows that one bad element fails the whole
    // answer instead of being skipped. The 403 case shows the opposite path: the code in the body
    // is passed on, not replaced by invalid_response.
    const struct {
        const char* name;
        int status;
        Json body;
        const char* code;
    } cases[] = {
        {"an object instead of a list", 200, Json{{"results", Json::array({good})}}, "invalid_response"},
        {"an element that is not an object", 200, Json::array({good, 7}), "invalid_response"},
        {"a note without last_updated", 200, Json::array({noUpdate}), "invalid_response"},
        {"a time that does not parse", 200, Json::array({badTime}), "invalid_response"},
        {"an id as text", 200, Json::array({textId}), "invalid_response"},
        {"a refusal", 403, Json{{"code", "PERMISSION_DENIED"}}, "PERMISSION_DENIED"},
    };
    for (const auto& c : cases) {
        t.service.script(QStringLiteral("GET"), path, FakeScript{.status = c.status, .body = c.body});
        const auto r = test::await(repository->listNotes(5, 70));
        // Ends the test on an unexpected success, because the next line reads error(), which a
        // success does not have.
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().code.toStdString(), c.code) << c.name;
    }
    // A list whose notes have no body reads them as empty text.
    Json noBody = good;
    noBody.erase("body");
    t.service.script(QStringLiteral("GET"), path, FakeScript{.status = 200, .body = Json::array({noBody})});
    const auto r = test::await(repository->listNotes(5, 70));
    ASSERT_TRUE(r);
    // An empty and a null QString compare equal, so this accepts either.
    EXPECT_EQ(r->first().body, QString());
}

TEST_F(VisitNotesDataTest, NothingIsSentWithoutAClinic)
{
    ASSERT_TRUE(t.preferences->clear());
    // Compared with the count so far, not with zero, so requests made before this point do not
    // matter.
    const int before = int(t.service.requests().size());
    EXPECT_EQ(test::await(repository->listNotes(5, 70)).error().code, QStringLiteral("NO_CLINIC_SELECTED"));
    EXPECT_EQ(test::await(repository->createNote(QStringLiteral("x"), 5, 70)).error().code,
              QStringLiteral("NO_CLINIC_SELECTED"));
    EXPECT_EQ(test::await(repository->editNote(QStringLiteral("x"), 1, 5, 70)).error().code,
              QStringLiteral("NO_CLINIC_SELECTED"));
    // Edit and delete are refused in the same way although note 1 does not exist: the missing
    // clinic is noticed before anything could be asked of the service.
    EXPECT_EQ(test::await(repository->deleteNote(1, 5, 70)).error().code, QStringLiteral("NO_CLINIC_SELECTED"));
    EXPECT_EQ(int(t.service.requests().size()), before);
}

TEST_F(VisitNotesDataTest, TheHolderBoundTwiceAsksTheServiceOnce)
{
    VisitNotesBloc bloc(std::make_shared<GetVisitNotesUseCase>(repository), std::make_shared<CreateVisitNoteUseCase>(repository),
                        std::make_shared<EditVisitNoteUseCase>(repository),
                        std::make_shared<DeleteVisitNoteUseCase>(repository));
    bloc.add(VisitNotesBound{5, 70, 101});
    bloc.add(VisitNotesBound{5, 70, 101});
    // The answer comes over a real connection, so this polls while events run, for up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc.state().loadStatus == VisitNoteLoadStatus::success; }, 5000));
    // The two earlier bindings met a load still under way; this one meets a finished load, and the
    // total must still be one GET.
    bloc.add(VisitNotesBound{5, 70, 101});
    QTest::qWait(0);
    EXPECT_EQ(t.service.countOf(QStringLiteral("GET"), QStringLiteral("/11/patients/5/visits/70/notes/")), 1);
}

} // namespace
