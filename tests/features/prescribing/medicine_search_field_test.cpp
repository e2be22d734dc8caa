/*
 * Exercises the medicine search field and its dropdown with real key and mouse events while time
 * is virtual. Typing reaches a MedicineSearchCubit built by the factory given to the field, whose
 * searches go through the use case to Catalogue; a test sees the answer once it has advanced the
 * shared VirtualTime past the quiet period and any scripted delay. Edits arrive in changed and
 * choices in selected, the two lists the fixture's callbacks fill. The window must be active
 * before anything is typed, since the dropdown opens and closes with the input's focus.
 */
#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "features/prescribing/scripted_repositories.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Answers each query after its delay in virtual time: the scripted list, an
// empty one, or a failure.
class Catalogue final : public MedicineRepository {
public:
    explicit Catalogue(test::VirtualTime& time) : time_(&time) {}

    QStringList queries;
    std::map<QString, std::chrono::milliseconds> delays;
    std::map<QString, QList<Medicine>> answers;
    bool failing = false;

    // A query is logged when it arrives, but failing and answers are read after the wait, so the
    // outcome is what they hold at that later moment. A failure wins over a scripted answer, and
    // an unknown query gives an empty list, not an error.
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString query) override
    {
        queries << query;
        const auto delay = delays.contains(query) ? delays.at(query) : 0ms;
        auto* time = time_;
        co_await time->sleep(delay);
        if (failing)
            co_return fail(Failure::network());
        const auto it = answers.find(query);
        co_return it == answers.end() ? QList<Medicine>{} : it->second;
    }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }

private:
    test::VirtualTime* time_;
};

const Medicine kMedicineSearchFieldAmoxil{.id = 31, .name = QStringLiteral("Amoxil"), .type = MedicineType::product,
                       .scientificName = QStringLiteral("Amoxicillin")};
// The tags in the name would vanish from a label that rendered rich text, so finding them proves
// plain text. The category is what the badge test expects after "Controlled substance".
const Medicine kAmobarbital{.id = 32, .name = QStringLiteral("<b>Amobarbital</b>"), .isControlled = true,
                            .controlledCategory = QStringLiteral("Schedule II")};

// Collects what a user could read under root. Visibility is judged relative to root, so a hidden
// part is left out even if it has text. A label's text goes before its accessible name, and a
// description counts one entry per line, which keeps several badges apart. A null root gives an
// empty list.
QStringList visibleTexts(const QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // Labels, and the painted tags by their accessible names.
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
            out << label->text();
        else if (!w->accessibleName().isEmpty())
            out << w->accessibleName();
        if (!w->accessibleDescription().isEmpty())
            out << w->accessibleDescription().split(u'\n');
    }
    return out;
}

// Members are destroyed in reverse order, so window and the field inside it go before the
// catalogue and time they work with. time also has to come before catalogue because catalogue is
// built from it.
class MedicineSearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue->answers[QStringLiteral("amo")] = {kMedicineSearchFieldAmoxil, kAmobarbital};
        window.resize(520, 640);
        auto* column = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        column->addWidget(other);
        column->addStretch(1);
    }

    // Puts a fresh field above the other widgets and returns it with the window active. The
    // callbacks write to the fixture's lists, which are not cleared here, so a test that makes
    // several fields finds the reports of all of them there. The caller deletes a field before
    // making the next.
    MedicineSearchField* makeField(const QString& initial = QString(), const QLocale& locale = QLocale::English)
    {
        window.setLocale(locale);
        window.setLayoutDirection(locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto repository = catalogue;
        auto* time = &this->time;
        // The timer argument uses the aliasing constructor on an empty shared_ptr: it points at
        // the fixture's time but owns nothing, so dropping it deletes nothing. The factory builds
        // its cubit on the same clock, which keeps the quiet period, the blur delay and the
        // scripted delays in step.
        field = new MedicineSearchField(
            initial, QStringLiteral("Drug name"), false, [this](const QString& t) { changed << t; },
            [this](const Medicine& m) { selected << m; },
            {[repository, time] {
                 return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(repository),
                                                              *time);
             },
             std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time)},
            &window);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, field);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return field;
    }

    void focus()
    {
        field->input()->setFocus();
        QApplication::processEvents(); // the frame after the focus
    }
    // Text goes in at the caret, so a second call adds to what is there; focus is taken only if
    // the input does not have it.
    void type(const QString& text)
    {
        if (!field->input()->hasFocus())
            focus();
        QTest::keyClicks(field->input(), text);
    }
    // A frame passes first, as before any real click: the dropdown's new rows are laid out.
    void press(QWidget* target, QPoint at = {})
    {
        QApplication::processEvents();
        // A null point means the centre. QPoint(0, 0) is null too, so the top left corner cannot
        // be asked for.
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
    }
    MedicineSearchDropdown* dropdown() const { return field->dropdown(); }
    bool open() const { return dropdown() && dropdown()->isVisible(); }

    test::VirtualTime time;
    std::shared_ptr<Catalogue> catalogue = std::make_shared<Catalogue>(time);
    QWidget window;
    QLineEdit* other = nullptr;
    MedicineSearchField* field = nullptr;
    QStringList changed;
    QList<Medicine> selected;
};

TEST_F(MedicineSearchFieldTest, TheDropdownShowsTheSearchStateInBothLanguages)
{
    struct Case {
        const char* typed;
        bool failing;
        std::chrono::milliseconds wait;
        const char* body; // object name of the body, or "" for none
        std::vector<const char*> english;
        std::vector<const char*> arabic;
    };
    // The wait picks the phase: at 0ms the search has not answered, so "amo" shows the searching
    // body, and after 300ms it shows the results or the failure. "am" is one letter short of the
    // three a search needs and stays on the hint.
    const Case cases[] = {
        {"am", false, 0ms, "medicineSearchHint", {"Type at least 3 characters"}, {"اكتب ٣ أحرف على الأقل"}},
        {"amo", false, 0ms, "medicineSearchSearching", {"Searching…"}, {"جارٍ البحث…"}},
        {"amo", false, 300ms, "medicineSearchResults",
         {"Amoxil", "Branded product", "Contains: Amoxicillin", "<b>Amobarbital</b>", "Active ingredient"},
         {"Amoxil", "منتج تجاري", "يحتوي: Amoxicillin", "<b>Amobarbital</b>", "مادة فعالة"}},
        {"zzq", false, 300ms, "medicineSearchNoMatch",
         {"No medicines match ", "\"zzq\"", "You can continue with the name as you typed it"},
         {"لا توجد أدوية مطابقة ", "\"zzq\"", "يمكنك المتابعة بالاسم كما كتبته"}},
        {"amo", true, 300ms, "medicineSearchError", {"Couldn't search medicines. Try again."},
         {"تعذّر البحث عن الأدوية. حاول مرة أخرى."}},
    };
    for (const bool arabic : {false, true}) {
        for (const auto& c : cases) {
            const QString typed = QString::fromUtf8(c.typed);
            SCOPED_TRACE((arabic ? "ar " : "en ") + typed.toStdString() + " " + c.body);
            catalogue->failing = c.failing;
            makeField(QString(), arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
            type(typed);
            time.advance(c.wait);
            ASSERT_TRUE(open());
            const auto& expected = arabic ? c.arabic : c.english;
            auto* body = dropdown()->findChild<QWidget*>(QString::fromLatin1(c.body));
            ASSERT_NE(body, nullptr);
            const QStringList shown = visibleTexts(body);
            for (const char* text : expected)
                EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << " in " << shown.join(u'|').toStdString();
            // Service names stay text, whatever they look like.
            for (const QLabel* label : dropdown()->findChildren<QLabel*>())
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            // The typed text is quoted unchanged in both languages, and this entry is there in
            // each state, even while searching or after an error.
            const QString footer = arabic ? QString(u"استخدم \"" + typed + u"\" كما هو مكتوب")
                                          : QString(u"Use \"" + typed + u"\" as written");
            auto* use = dropdown()->findChild<QWidget*>(QStringLiteral("medicineUseAsTyped"));
            ASSERT_NE(use, nullptr);
            EXPECT_TRUE(use->isVisibleTo(dropdown()));
            EXPECT_EQ(use->accessibleName(), footer);
            delete field;
        }
    }
}

TEST_F(MedicineSearchFieldTest, ControlledDrugsCarryTheirBadgeAndTheCardFollowsTheBox)
{
    makeField();
    type(QStringLiteral("amo"));
    time.advance(300ms);
    ASSERT_TRUE(open());
    const auto tiles = dropdown()->findChildren<QWidget*>(QStringLiteral("medicineTile"));
    ASSERT_EQ(tiles.size(), 2);
    // The badge is read from the tile's accessible description, which holds one badge per line.
    const QStringList badges = tiles.at(1)->accessibleDescription().split(u'\n');
    EXPECT_TRUE(badges.contains(QStringLiteral("Controlled substance · Schedule II"))) << badges.join(u'|').toStdString();

    const QRect card = dropdown()->cardGeometry();
    const QRect box(field->box()->mapTo(&window, QPoint()), field->box()->size());
    EXPECT_EQ(card.left(), box.left());
    EXPECT_EQ(card.width(), box.width());
    // QRect::bottom() is top + height - 1: a box at 10 with height 40 has its bottom at 49, so the
    // card starts at 50 plus the gap.
    EXPECT_EQ(card.top(), box.bottom() + 1 + MedicineSearchDropdown::kGap);
    EXPECT_LE(card.height(), MedicineSearchDropdown::kMaxHeight);
    // A wider window widens the box and the card with it.
    window.resize(700, 640);
    QApplication::processEvents();
    EXPECT_EQ(dropdown()->cardGeometry().width(), field->box()->width());
}

TEST_F(MedicineSearchFieldTest, OpensOnlyWhileFocusedWithText)
{
    // Blank text opens nothing, even focused.
    makeField();
    type(QStringLiteral("   "));
    EXPECT_FALSE(open());
    EXPECT_TRUE(catalogue->queries.isEmpty());
    delete field;

    // A name already there shows the footer only, and searches nothing until an edit.
    makeField(QStringLiteral("Paracetamol"));
    EXPECT_FALSE(open());
    focus();
    ASSERT_TRUE(open());
    EXPECT_EQ(dropdown()->findChild<QWidget*>(QStringLiteral("medicineSearchHint")), nullptr);
    EXPECT_EQ(dropdown()->resultList(), nullptr);
    EXPECT_TRUE(dropdown()->findChild<QWidget*>(QStringLiteral("medicineUseAsTyped"))->isVisibleTo(dropdown()));
    time.advance(1s);
    EXPECT_TRUE(catalogue->queries.isEmpty());

    // Focus elsewhere: still open for 150 ms, so a click on it still lands.
    other->setFocus();
    EXPECT_TRUE(open());
    time.advance(149ms);
    EXPECT_TRUE(open());
    // 149ms + 1ms reaches exactly 150ms, which pins the limit from both sides.
    time.advance(1ms);
    EXPECT_FALSE(open());

    // Back, then emptied by editing: closed at once.
    focus();
    ASSERT_TRUE(open());
    field->input()->selectAll();
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_FALSE(open());
    EXPECT_EQ(changed.last(), QString());
}

TEST_F(MedicineSearchFieldTest, EscapeAndOutsidePressesCloseAtOnceInsidePressesKeepFocus)
{
    makeField();
    for (const char* how : {"escape", "outside"}) {
        SCOPED_TRACE(how);
        // The field is kept between the two rounds, so the second one types into "a" and gets
        // "aa". Both stay under three letters, and the dropdown opens all the same.
        type(QStringLiteral("a"));
        ASSERT_TRUE(open());
        if (QByteArray(how) == "escape")
            QTest::keyClick(field->input(), Qt::Key_Escape);
        else
            press(&window, QPoint(window.width() - 5, window.height() - 5));
        EXPECT_FALSE(open());
        EXPECT_FALSE(field->input()->hasFocus());
        time.advance(200ms);
        EXPECT_FALSE(open());
    }

    // A press on the list's scrollbar or the card's empty area keeps the input focused.
    catalogue->answers[QStringLiteral("amo")] = QList<Medicine>(50, kMedicineSearchFieldAmoxil);
    // The earlier "aa" has to go, or the query would be "aaamo" and find no answer.
    field->input()->clear();
    type(QStringLiteral("amo"));
    time.advance(300ms);
    ASSERT_TRUE(open());
    QScrollBar* bar = dropdown()->resultList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    press(bar, QPoint(bar->width() / 2, bar->height() - 4));
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(field->input()->hasFocus());
    EXPECT_TRUE(open());
    // A press that took the focus would have started the 150ms close; one second shows that none
    // is running.
    time.advance(1s);
    EXPECT_TRUE(open());
    EXPECT_TRUE(selected.isEmpty());
    // Keys move nothing through the results: Enter chooses nothing and adds no line.
    QTest::keyClick(field->input(), Qt::Key_Down);
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("amo"));
}

TEST_F(MedicineSearchFieldTest, ChoosingKeepingAndClearingReportAsWritten)
{
    makeField();
    type(QStringLiteral("amo"));
    time.advance(300ms);
    ASSERT_TRUE(open());
    const QStringList typed{QStringLiteral("a"), QStringLiteral("am"), QStringLiteral("amo")};
    EXPECT_EQ(changed, typed);

    // A choice: the name with the caret at its end, on selected and not on changed, focus given up.
    auto tiles = dropdown()->findChildren<QWidget*>(QStringLiteral("medicineTile"));
    // Tiles stand in the order of the answer, so index 1 is the Amobarbital entry.
    press(tiles.at(1));
    EXPECT_EQ(field->text(), kAmobarbital.name);
    EXPECT_EQ(field->input()->textCursor().position(), kAmobarbital.name.size());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first(), kAmobarbital);
    EXPECT_EQ(changed, typed);
    // Back to idle, so the name put into the box by the choice starts no search of its own.
    EXPECT_TRUE(std::holds_alternative<MedicineSearchIdle>(field->cubit().state()));
    EXPECT_FALSE(field->input()->hasFocus());
    time.advance(150ms);
    EXPECT_FALSE(open());

    // Typing after a choice reports edits again (the owner unlinks the drug).
    type(QStringLiteral("x"));
    EXPECT_EQ(changed.last(), kAmobarbital.name + u'x');

    // Keeping the name as typed: nothing reported, the text stays, the search stops.
    const qsizetype reports = changed.size();
    field->input()->selectAll();
    QTest::keyClicks(field->input(), QStringLiteral("Amoxi"));
    // No time has passed since the last key, so the search for "Amoxi" is still waiting. An equal
    // count after one second shows that the press cancelled it.
    const qsizetype before = catalogue->queries.size();
    press(dropdown()->findChild<QWidget*>(QStringLiteral("medicineUseAsTyped")));
    time.advance(1s);
    EXPECT_EQ(catalogue->queries.size(), before);
    EXPECT_EQ(field->text(), QStringLiteral("Amoxi"));
    EXPECT_EQ(selected.size(), 1);
    EXPECT_GT(changed.size(), reports);
    EXPECT_EQ(changed.last(), QStringLiteral("Amoxi"));
    EXPECT_FALSE(field->input()->hasFocus());
    EXPECT_FALSE(open());

    // The cross empties the text, reports "" and closes the dropdown; focus stays.
    focus();
    ASSERT_TRUE(open());
    auto* cross = field->findChild<QWidget*>(QStringLiteral("medicineSearchClear"));
    ASSERT_TRUE(cross->isVisible());
    press(cross);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(changed.last(), QString());
    EXPECT_FALSE(open());
    EXPECT_TRUE(field->input()->hasFocus());
    EXPECT_FALSE(cross->isVisible());
}

TEST_F(MedicineSearchFieldTest, LineBreaksNeverReachTheName)
{
    makeField();
    focus();
    // Breaks are removed and not turned into spaces: \n and \r\n vanish, and the one space left is
    // the one that stood before 500.
    field->input()->insertPlainText(QStringLiteral("Amox\nil\r\n 500"));
    EXPECT_EQ(field->text(), QStringLiteral("Amoxil 500"));
    EXPECT_EQ(changed.last(), QStringLiteral("Amoxil 500"));
    EXPECT_EQ(field->input()->textCursor().position(), field->text().size());
    const int oneLine = field->input()->height();
    // A long name wraps and the box grows, up to four lines.
    type(QString(400, u'x'));
    QApplication::processEvents();
    EXPECT_GT(field->input()->height(), oneLine);
    EXPECT_LE(field->input()->height(), 4 * field->input()->fontMetrics().lineSpacing() + 10);
}

TEST_F(MedicineSearchFieldTest, AFieldGoneWhileWaitingLeavesNothingBehind)
{
    // The answer takes 2s, so after the 300ms advance the search has been sent and is still
    // waiting when the field is deleted.
    catalogue->delays[QStringLiteral("amo")] = 2s;
    for (const bool blurred : {false, true}) {
        SCOPED_TRACE(blurred);
        makeField();
        type(QStringLiteral("amo"));
        time.advance(300ms); // the search is under way
        ASSERT_TRUE(open());
        if (blurred)
            other->setFocus(); // the 150 ms timer is pending
        delete field;
        field = nullptr;
        // Passes both the 150ms close and the 2s answer: they come due with the field gone and
        // must not touch it.
        time.advance(3s);
        QApplication::processEvents();
        EXPECT_TRUE(window.findChildren<MedicineSearchDropdown*>().isEmpty());
    }
}

} // namespace
} // namespace orv
