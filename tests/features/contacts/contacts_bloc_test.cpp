// The contacts page's state holder over a directory whose answers the test
// hands in: every state against every event, then what each change ends in,
// and a change's notice living for one state only.
#include "features/contacts/presentation/state/contacts_bloc.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"

#include "support/held_calls.h"

#include <gtest/gtest.h>

using namespace orv;
using test::HeldCalls;

namespace {

// Each operation has its own HeldCalls, so a test can leave a create and a delete open together
// and answer them in either order.
class HeldDirectory final : public ContactRepository {
public:
    HeldCalls<QList<Contact>> list;
    HeldCalls<Contact> created;
    HeldCalls<Contact> updated;
    HeldCalls<void> deleted;

    QCoro::Task<Result<QList<Contact>>> getContacts() override { return list.call(QStringLiteral("list")); }
    QCoro::Task<Result<Contact>> createContact(QString name, QString phone, QString specialty, QString notes) override
    {
        // All arguments go into one text, so a single comparison covers their values, their order
        // and any spaces around them.
        return created.call(QStringList{QStringLiteral("create"), name, phone, specialty, notes}.join(u'|'));
    }
    QCoro::Task<Result<Contact>> updateContact(qint64 id, QString name, QString phone, QString specialty,
                                               QString notes) override
    {
        return updated.call(QStringList{QStringLiteral("update %1").arg(id), name, phone, specialty, notes}.join(u'|'));
    }
    QCoro::Task<Result<void>> deleteContact(qint64 id) override { return deleted.call(QStringLiteral("delete %1").arg(id)); }

    // Meant to be compared before and after an event: a rise means that a request went out,
    // whichever operation it was.
    int calls() const { return int(list.log.size() + created.log.size() + updated.log.size() + deleted.log.size()); }
};

// The id fills the last three digits of the phone and, without a name, the name too: contact(9) is
// "Dr. 9" with +9647700000009.
Contact contact(qint64 id, QString name = {})
{
    return Contact{.id = id, .phone = QStringLiteral("+9647700000%1").arg(id, 3, 10, QLatin1Char('0')),
                   .name = name.isEmpty() ? QStringLiteral("Dr. %1").arg(id) : name, .specialty = {}, .notes = {},
                   .source = ContactSource::clinic};
}

QList<qint64> ids(const QList<Contact>& list)
{
    QList<qint64> out;
    for (const Contact& c : list)
        out << c.id;
    return out;
}

// The names stand in the order of the alternatives in ContactsState, because index() picks from
// them. A new or moved alternative has to be followed here, or the name is wrong or read past the
// end.
const char* kindOf(const ContactsState& s)
{
    static const char* const names[] = {"initial", "loading", "loaded", "error"};
    return names[s.index()];
}

// The members are public because the case lambdas reach them through a ContactsBlocTest reference,
// which protected access from a derived test class does not allow.
class ContactsBlocTest : public ::testing::Test {
public:
    std::shared_ptr<HeldDirectory> directory;
    std::unique_ptr<ContactsBloc> bloc;
    int emits = 0;

    void SetUp() override { fresh(); }

    // Called by SetUp and again for each table row, so that no row starts from what an earlier one
    // left in the bloc, the logs or the counter.
    void fresh()
    {
        bloc.reset();
        directory = std::make_shared<HeldDirectory>();
        bloc = std::make_unique<ContactsBloc>(
            std::make_shared<GetContactsUseCase>(directory), std::make_shared<CreateContactUseCase>(directory),
            std::make_shared<UpdateContactUseCase>(directory), std::make_shared<DeleteContactUseCase>(directory));
        emits = 0;
        // The connection ends with the bloc it listens to, so after the next fresh() the counter
        // hears the new bloc alone.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, [this] { ++emits; });
    }

    // The holder in one of its four states, with no call waiting.
    void reach(const char* state)
    {
        // A std::string makes the comparisons below compare text; on const char* they would
        // compare addresses.
        const std::string s = state;
        if (s == "initial")
            return;
        // For "loading" neither branch below applies: the list call stays unanswered, and that is
        // what holds the bloc in this state.
        bloc->add(ContactsLoadRequested{});
        if (s == "loaded")
            directory->list.complete(QList<Contact>{contact(1), contact(2), contact(3)});
        else if (s == "error")
            directory->list.complete(fail(Failure::network()));
    }
};

TEST_F(ContactsBlocTest, EveryStateAgainstEveryEvent)
{
    struct Event {
        const char* name;
        ContactsEvent event;
    };
    // The update and the delete name id 2, which is in the list that reach("loaded") hands in.
    const Event events[] = {
        {"load", ContactsLoadRequested{}},
        {"create", ContactsCreateRequested{QStringLiteral("Dr. New"), QStringLiteral("+9647701234567"), {}, {}}},
        {"update", ContactsUpdateRequested{2, QStringLiteral("Dr. Two"), QStringLiteral("+9647700000002"), {}, {}}},
        {"delete", ContactsDeleteRequested{2}},
        {"dismiss", ContactsMutationErrorDismissed{}},
    };
    // state, event -> the state after it ("-" when nothing is emitted), and whether a request went out
    struct Row {
        const char* state;
        const char* event;
        const char* next;
        bool request;
    };
    // Four states by five events, twenty rows. A load is taken in every state, even while another
    // load runs, and sends a request. The three changes act on a loaded list and are ignored
    // elsewhere. Dismissing emits a new loaded state without a request.
    const Row table[] = {
        {"initial", "load", "loading", true},    {"initial", "create", "-", false},
        {"initial", "update", "-", false},       {"initial", "delete", "-", false},
        {"initial", "dismiss", "-", false},      {"loading", "load", "loading", true},
        {"loading", "create", "-", false},       {"loading", "update", "-", false},
        {"loading", "delete", "-", false},       {"loading", "dismiss", "-", false},
        {"error", "load", "loading", true},      {"error", "create", "-", false},
        {"error", "update", "-", false},         {"error", "delete", "-", false},
        {"error", "dismiss", "-", false},        {"loaded", "load", "loading", true},
        {"loaded", "create", "loaded", true},    {"loaded", "update", "loaded", true},
        {"loaded", "delete", "loaded", true},    {"loaded", "dismiss", "loaded", false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.state) + " + " + row.event);
        fresh();
        reach(row.state);
        // Both counts are taken after reach(), whose own load has already sent a request and
        // emitted states.
        const int calls = directory->calls();
        const int emitted = emits;
        for (const Event& e : events) {
            if (std::string(e.name) == row.event)
                bloc->add(e.event);
        }
        if (std::string(row.next) == "-") {
            EXPECT_EQ(emits, emitted);
        } else {
            // Exactly one: the answer is still held back, so just the state the event itself
            // brings about is counted.
            EXPECT_EQ(emits, emitted + 1);
            EXPECT_STREQ(kindOf(bloc->state()), row.next);
        }
        EXPECT_EQ(directory->calls() > calls, row.request);
        // Reached by the loaded rows for create, update, delete and dismiss. After a load, and in
        // the other states, loaded() gives null.
        if (const auto* loaded = bloc->loaded()) {
            // A change's busy state holds the list as it was, without notices.
            EXPECT_EQ(ids(loaded->contacts), (QList<qint64>{1, 2, 3}));
            EXPECT_EQ(loaded->isMutating, std::string(row.event) != "dismiss");
            EXPECT_FALSE(loaded->lastMutation.has_value());
            EXPECT_FALSE(loaded->mutationError.has_value());
        }
    }
}

TEST_F(ContactsBlocTest, EachChangeEndsOverTheListWhenItEnds)
{
    // An empty mutation marks a change that is expected to fail; the check on mutationError is
    // derived from it.
    struct Case {
        const char* name;
        std::function<void(ContactsBlocTest&)> run;
        QList<qint64> list;
        std::optional<ContactsMutationType> mutation;
    };
    // A new contact goes to the front, hence {9, 1, 2, 3}. An update of an id that is not in the
    // list adds nothing, and a delete of one removes nothing, yet both still report their notice:
    // the service did accept the change.
    const Case cases[] = {
        {"create", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsCreateRequested{QStringLiteral("Dr. New"), QStringLiteral("p"), {}, {}});
             t.directory->created.complete(contact(9));
         }, {9, 1, 2, 3}, ContactsMutationType::created},
        {"update in place", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsUpdateRequested{2, QStringLiteral("Dr. Renamed"), QStringLiteral("p"), {}, {}});
             t.directory->updated.complete(contact(2, QStringLiteral("Dr. Renamed")));
         }, {1, 2, 3}, ContactsMutationType::updated},
        {"update of an unknown id", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsUpdateRequested{7, QStringLiteral("Dr. Seven"), QStringLiteral("p"), {}, {}});
             t.directory->updated.complete(contact(7));
         }, {1, 2, 3}, ContactsMutationType::updated},
        {"delete", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsDeleteRequested{2});
             t.directory->deleted.complete({});
         }, {1, 3}, ContactsMutationType::deleted},
        {"delete of an unknown id", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsDeleteRequested{7});
             t.directory->deleted.complete({});
         }, {1, 2, 3}, ContactsMutationType::deleted},
        {"failed create", [](ContactsBlocTest& t) {
             t.bloc->add(ContactsCreateRequested{QStringLiteral("Dr. New"), QStringLiteral("p"), {}, {}});
             t.directory->created.complete(fail(Failure{FailureKind::Server, QStringLiteral("CONTACT_DUPLICATE")}));
         }, {1, 2, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        reach("loaded");
        // Sends the event and answers its call, so the change has already ended when this returns.
        c.run(*this);
        const auto* loaded = bloc->loaded();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(ids(loaded->contacts), c.list);
        EXPECT_EQ(loaded->lastMutation, c.mutation);
        EXPECT_FALSE(loaded->isMutating);
        // A change ends with either a notice or an error, not with both and not with neither.
        EXPECT_EQ(loaded->mutationError.has_value(), !c.mutation);
        // The ids are the same before and after an update, so the name has to show that the entry
        // was replaced. Index 1 holds id 2.
        if (std::string(c.name) == "update in place") {
            EXPECT_EQ(loaded->contacts[1].name, u"Dr. Renamed");
        }

        // The notice lives for this one state: the next one has none.
        bloc->add(ContactsMutationErrorDismissed{});
        // loaded() is asked again after the event, since the pointer taken above belongs to the
        // state before it.
        EXPECT_FALSE(bloc->loaded()->lastMutation.has_value());
        EXPECT_FALSE(bloc->loaded()->mutationError.has_value());
        EXPECT_EQ(ids(bloc->loaded()->contacts), c.list);
    }
}

TEST_F(ContactsBlocTest, OverlappingChangesKeepEachOthersResults)
{
    struct Case {
        const char* name;
        // The second change's answer, or a failure.
        bool secondSucceeds;
        // Which answer comes first.
        bool secondEndsFirst;
        QList<qint64> list;
    };
    // From {1, 2, 3} the create puts 9 in front and the delete takes 2 out, giving {9, 1, 3} in
    // either order. A change that wrote back the list from its own start would undo the other: a
    // create ending last would bring 2 back. A failed delete leaves 2 in place and keeps the 9.
    const Case cases[] = {
        {"both succeed, in order", true, false, {9, 1, 3}},
        {"both succeed, the second first", true, true, {9, 1, 3}},
        {"the later one fails", false, false, {9, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        reach("loaded");
        bloc->add(ContactsCreateRequested{QStringLiteral("Dr. New"), QStringLiteral("p"), {}, {}});
        // Sent while the create is still unanswered, so the two changes overlap.
        bloc->add(ContactsDeleteRequested{2});
        const auto endDelete = [&] {
            if (c.secondSucceeds)
                directory->deleted.complete({});
            else
                directory->deleted.complete(fail(Failure::network()));
        };
        if (c.secondEndsFirst) {
            endDelete();
            // One answer is in and one is open: the busy mark has to last until both have ended,
            // not until the first does.
            EXPECT_TRUE(bloc->loaded()->isMutating) << "the create still runs";
            directory->created.complete(contact(9));
        } else {
            directory->created.complete(contact(9));
            EXPECT_TRUE(bloc->loaded()->isMutating) << "the delete still runs";
            endDelete();
        }
        const auto* loaded = bloc->loaded();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(ids(loaded->contacts), c.list);
        EXPECT_FALSE(loaded->isMutating);
        // In the failing row the delete ends last, so its error has to show even though the create
        // before it succeeded.
        EXPECT_EQ(loaded->mutationError.has_value(), !c.secondSucceeds);
    }
}

TEST_F(ContactsBlocTest, ACreateOnAnEmptyListAndTheEventTextsGoAsGiven)
{
    bloc->add(ContactsLoadRequested{});
    directory->list.complete(QList<Contact>{});
    // The spaces around the name and the incomplete number are deliberate: the bloc passes texts
    // on untouched, and trimming is left to the form.
    bloc->add(ContactsCreateRequested{QStringLiteral(" Dr. A "), QStringLiteral("0770"), QStringLiteral("ENT"), QString()});
    // The text ends in a separator because the notes after it are empty.
    EXPECT_EQ(directory->created.log.last(), u"create| Dr. A |0770|ENT|");
    directory->created.complete(contact(1));
    EXPECT_EQ(ids(bloc->loaded()->contacts), (QList<qint64>{1}));
    EXPECT_EQ(bloc->loaded()->lastMutation, ContactsMutationType::created);

    // The busy state of the next change drops the notice.
    bloc->add(ContactsDeleteRequested{1});
    EXPECT_FALSE(bloc->loaded()->lastMutation.has_value());
    EXPECT_TRUE(bloc->loaded()->isMutating);
}

} // namespace
