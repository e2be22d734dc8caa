/*
 * Drives the clinical field and its editors as a screen and a user would, and checks which widget
 * appears and what JSON each edit reports. A field gets a component, an optional draft, an editing
 * flag and an optional error; it picks an editor or a display from them and sends edits to a
 * callback, with no value meaning that the input is empty. The screen's part, passing new inputs
 * back, is played by the tests through setInputs. Dates and ages are counted from the fixture's
 * fixed clock, and suggestions come from holders that a test switches on before it builds the
 * field.
 */
#include "clinical_looks.h"

#include "../chief_complaints/clinical_lists_fixture.h"
#include "core/forms/date_input_field.h"
#include "core/widgets/shared_controls.h"
#include "features/chief_complaints/presentation/entry/chief_complaint_suggestions.h"
#include "core/widgets/suggestion_chip.h"
#include "features/clinical/presentation/widgets/clinical_chips_input.h"
#include "features/clinical/presentation/widgets/clinical_component_field.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_editor_services.h"
#include "features/clinical/presentation/widgets/clinical_input_box.h"
#include "support/fake_clinical_data.h"
#include "support/scoped_time_zone.h"
#include "support/virtual_time.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using clinical::ComponentMode;
using clinical::ComponentView;
using clinical::SyncState;
using Shows = ClinicalComponentField::Shows;
using test::collected;
using test::componentView;

ComponentView component(const char* id) { return componentView(QString::fromLatin1(id)); }

// Records every report of a field or editor.
struct Reports {
    // Reports are kept in order, including those that carry no value because an input was emptied.
    QList<std::optional<Json>> values;
    // The callback holds a pointer to this object, so the object must outlive the widget that
    // reports to it and must not be moved meanwhile.
    ClinicalValueChanged sink()
    {
        return [this](const std::optional<Json>& v) { values.append(v); };
    }
    // Gives no value both when nothing was reported and when the latest report was empty. A test
    // that has to tell these apart must look at the number of reports.
    std::optional<Json> last() const { return values.isEmpty() ? std::optional<Json>() : values.last(); }
};

// Adds to the lists fixture a fixed clock, a recorder for reports and a counter for requests to
// edit. The editor services are installed for the whole process and capture this object, so the
// destructor must take them out again before the next test.
class ClinicalFieldTest : public test::ClinicalListsTest {
protected:
    ClinicalFieldTest()
    {
        // The flag is read when a holder is asked for, not when the services are installed, so a
        // test can set it in its first line. While it is off the getters return null and the
        // editors behave as if no holder were registered.
        installClinicalEditorServices({[this] { return withSuggestions ? complaintsCubit() : nullptr; },
                                       [this] { return withSuggestions ? catalogueCubit() : nullptr; }});
    }
    ~ClinicalFieldTest() override { installClinicalEditorServices({}); }

    // Returns a field without a parent that is already shown, so it is its own window and can take
    // focus and clicks. Its reports go to the shared recorder and its requests to edit are
    // counted.
    std::unique_ptr<ClinicalComponentField> field(ComponentView c, std::optional<Json> draft = std::nullopt,
                                                  bool editing = false, std::optional<QString> error = std::nullopt)
    {
        auto f = std::make_unique<ClinicalComponentField>(std::move(c), std::move(draft), editing, std::move(error),
                                                          reports.sink(), [this] { ++edits; }, time);
        f->show();
        return f;
    }

    // Goes through key handling rather than setText, so a filter on typed characters sees them one
    // at a time and the field reports after each. An empty text sends no key and leaves the
    // content as it was.
    static void type(ClinicalInputBox* box, const QString& text)
    {
        // Key events carrying each character, as a keyboard of any script types them.
        box->edit()->setFocus();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box->edit(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box->edit(), &release);
        }
    }
    // Empties the box with a selection and a Backspace, which counts as an edit by the user and is
    // therefore reported.
    static void clear(ClinicalInputBox* box)
    {
        box->edit()->selectAll();
        QTest::keyClick(box->edit(), Qt::Key_Backspace);
    }

    // The clock stands on the 31st, so counting back in months can land on a day that does not
    // exist: three months earlier would be 31 February and becomes the 28th.
    test::VirtualTime time{QDateTime(QDate(2026, 5, 31), QTime(12, 0), Qt::UTC)};
    bool withSuggestions = false;
    Reports reports;
    int edits = 0;
};

TEST_F(ClinicalFieldTest, DecidesWhatTheFieldShows)
{
    const auto weight = component("weight_v1");
    const auto stored = collected(weight, Json{{"kg", 70.0}}, SyncState::synced, QStringLiteral("measured"));
    // These helpers take the component by value, so each case changes its own copy and the shared
    // ones stay writable and readable.
    auto readOnly = [](ComponentView c) {
        c.writable = false;
        return c;
    };
    auto unreadable = [](ComponentView c) {
        c.readable = false;
        return c;
    };
    struct Case {
        const char* name;
        ComponentView c;
        std::optional<Json> draft;
        bool editing;
        Shows shows;
        // The object name of the expected editor, or an empty string where no editor may exist.
        const char* editor;
    };
    // The cases fix the order of the decisions. An unknown component stays unsupported even with a
    // draft, and an unreadable one stays redacted even while editing. A draft or the editing flag
    // opens the editor, but not for a read-only component, which then shows as empty although a
    // value is stored. A value the server refused does not count as collected, so a read-only
    // field shows empty there too.
    const Case cases[] = {
        {"unknown component", component("pain_score_v1"), std::nullopt, false, Shows::unsupported, ""},
        {"unknown even with a draft", component("pain_score_v1"), Json{{"x", 1}}, true, Shows::unsupported, ""},
        {"unreadable", unreadable(stored), Json{{"kg", 1}}, true, Shows::redacted, ""},
        {"collected", stored, std::nullopt, false, Shows::collected, ""},
        {"collected, read-only", readOnly(stored), std::nullopt, false, Shows::collected, ""},
        {"collected, editing", stored, std::nullopt, true, Shows::editor, "ClinicalNumberInput"},
        {"collected, with a draft", stored, Json{{"kg", 71}}, false, Shows::editor, "ClinicalNumberInput"},
        {"read-only, editing", readOnly(stored), std::nullopt, true, Shows::readOnlyEmpty, ""},
        {"to collect, read-only", readOnly(weight), std::nullopt, false, Shows::readOnlyEmpty, ""},
        {"refused, read-only", readOnly(collected(weight, Json{{"kg", 900}}, SyncState::rejected)), std::nullopt,
         false, Shows::readOnlyEmpty, ""},
        {"date", component("dob_documented_v1"), std::nullopt, false, Shows::editor, "ClinicalDateInput"},
        {"age", component("dob_estimated_v1"), std::nullopt, false, Shows::editor, "ClinicalAgeInput"},
        {"complaint", component("presenting_complaint_v1"), std::nullopt, false, Shows::editor,
         "ClinicalComplaintInput"},
        {"integer", component("heart_rate_v1"), std::nullopt, false, Shows::editor, "ClinicalNumberInput"},
        {"list", component("allergies_v1"), std::nullopt, false, Shows::editor, "ClinicalChipsInput"},
    };
    for (const auto& c : cases) {
        auto f = field(c.c, c.draft, c.editing);
        EXPECT_EQ(f->shows(), c.shows) << c.name;
        EXPECT_EQ(f->editor() ? f->editor()->objectName() : QString(), QString::fromLatin1(c.editor)) << c.name;
        // No label above the unsupported placeholder; never the value of an unreadable one.
        const bool labelled = !f->findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively).isEmpty();
        if (c.shows == Shows::unsupported)
            EXPECT_EQ(f->findChildren<ClinicalUnsupportedField*>().size(), 1) << c.name;
        else
            EXPECT_TRUE(labelled) << c.name;
        // The stored weight is 70, so no label may contain those digits; the draft in that case is
        // 1 and cannot hide a leak.
        if (c.shows == Shows::redacted) {
            for (const auto* label : f->findChildren<QLabel*>())
                EXPECT_FALSE(label->text().contains(QLatin1String("70"))) << c.name;
        }
        const bool change = f->findChild<QAbstractButton*>(QStringLiteral("clinicalChange")) != nullptr;
        // The button to change a value belongs to a collected value that the user may write, and
        // must be absent in the other states.
        EXPECT_EQ(change, c.shows == Shows::collected && c.c.writable) << c.name;
    }
}

TEST_F(ClinicalFieldTest, CollectedValuesAndTheirCaptions)
{
    auto estimated = field(collected(component("dob_estimated_v1"), Json{{"date", "2025-05-31"}}, SyncState::synced,
                                     QStringLiteral("estimated")));
    EXPECT_EQ(estimated->findChild<QLabel*>(QStringLiteral("clinicalValueText"))->text(), QStringLiteral("1 year"));
    // The tier was passed in, yet an estimated age carries no caption, while the documented date
    // below does.
    EXPECT_TRUE(estimated->findChildren<ClinicalTierCaption*>().isEmpty());

    auto documented = field(collected(component("dob_documented_v1"), Json{{"date", "2020-02-29"}}, SyncState::synced,
                                      QStringLiteral("documented")));
    EXPECT_EQ(documented->findChild<ClinicalTierCaption*>()->text(), QStringLiteral("From a document"));

    // A stored value that cannot be read as a number shows a dash, so the line is neither blank
    // nor filled with the raw text.
    auto empty = field(collected(component("weight_v1"), Json{{"kg", "seventy"}}));
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("clinicalValueText"))->text(), QStringLiteral("—"));

    // Names are trimmed and the empty one dropped. The one with tags must come out letter for
    // letter, since text entered by users must not be taken for markup.
    auto list = field(collected(component("allergies_v1"), Json{{"items", {" Latex ", "", "<b>Penicillin</b>"}}},
                                SyncState::pending));
    QStringList chips;
    for (const auto* chip : list->findChildren<ClinicalListChip*>())
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Latex"), QStringLiteral("<b>Penicillin</b>")}));
    EXPECT_EQ(list->findChild<ClinicalSyncBadge*>()->text(), QStringLiteral("Waiting to send"));

    // "Change" asks the screen to edit; the screen then passes editing on.
    auto weight = field(collected(component("weight_v1"), Json{{"kg", 70.0}}));
    QTest::mouseClick(weight->findChild<QAbstractButton*>(QStringLiteral("clinicalChange")), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    weight->setInputs(weight->component(), std::nullopt, true, std::nullopt);
    // The cast relies on the component id: a weight gets the number editor, as the table of cases
    // above establishes.
    auto* number = static_cast<ClinicalNumberInput*>(weight->editor());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->box()->text(), QStringLiteral("70"));
    clear(number->box());
    EXPECT_EQ(reports.last(), std::nullopt);
    // The screen passes the same stored 70 again while the box is empty. If the field built a new
    // editor now it would be filled with 70, and the user could never clear it.
    weight->setInputs(weight->component(), std::nullopt, true, std::nullopt);
    EXPECT_EQ(weight->editor(), number); // still editing, same editor
}

// Localized digits come wrapped in left-to-right marks; the value must still
// stand at the start of the line, on the right in Arabic.
TEST_F(ClinicalFieldTest, ACollectedValueStandsAtTheStartInEitherDirection)
{
    for (const bool arabic : {false, true}) {
        auto f = std::make_unique<ClinicalComponentField>(
            collected(component("weight_v1"), Json{{"kg", 70.0}}), std::nullopt, false, std::nullopt, reports.sink(),
            [] {}, time);
        f->setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        // Locale and direction are set separately, because setting the locale of a widget does not
        // turn its layout round.
        f->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        f->resize(400, f->sizeHint().height());
        f->show();
        QApplication::processEvents();
        auto* value = f->findChild<QLabel*>(QStringLiteral("clinicalValueText"));
        ASSERT_NE(value, nullptr);
        // A guard on the test itself: without a mark the Arabic text would prove nothing. A
        // leading left-to-right mark can make a line count as left-to-right text and so draw it at
        // the wrong end.
        ASSERT_EQ(value->text().contains(QChar(0x200E)), arabic) << "the marks this test is about";
        const int fromStart = test::inkFromStart(value, arabic);
        // A negative distance means that no ink was found, which would otherwise pass the upper
        // bound below.
        ASSERT_GE(fromStart, 0) << "no text drawn";
        EXPECT_LT(fromStart, 8) << (arabic ? "Arabic" : "English") << ": the text begins " << fromStart
                                << " px from the start of a " << value->width() << " px line";
    }
}

TEST_F(ClinicalFieldTest, NumberEditorsReportWhatIsTyped)
{
    // Each case opens an editor on a draft, checks the text it starts with, types and compares the
    // final report.
    struct Case {
        const char* id;
        std::optional<Json> start;
        const char* startText;
        const char* typed;
        std::optional<Json> reported;
    };
    // Arabic-Indic and Persian digits count like Latin ones. A whole-number field drops letters
    // and points, so "7a2." gives 72. It opens on 72.0 as "72", where typing 1 gives 721, but
    // opens empty on 72.5. A decimal field appends ".5" to "70" and reports 70.5. Text with two
    // points is reported as the string that was typed, because dropping a point would silently
    // turn 36.6.1 into another reading.
    const Case cases[] = {
        {"heart_rate_v1", std::nullopt, "", "٧٢", Json{{"bpm", 72}}},
        {"heart_rate_v1", std::nullopt, "", "۷۲", Json{{"bpm", 72}}},
        {"heart_rate_v1", std::nullopt, "", "7a2.", Json{{"bpm", 72}}},
        {"heart_rate_v1", Json{{"bpm", 72.0}}, "72", "1", Json{{"bpm", 721}}},
        {"heart_rate_v1", Json{{"bpm", 72.5}}, "", "80", Json{{"bpm", 80}}},
        {"heart_rate_v1", Json{{"bpm", 64}}, "64", "", std::nullopt},
        {"weight_v1", Json{{"kg", 70.0}}, "70", ".5", Json{{"kg", 70.5}}},
        {"weight_v1", Json{{"kg", "heavy"}}, "", "٦٥", Json{{"kg", 65.0}}},
        {"temperature_v1", std::nullopt, "", "36.6.1", Json{{"celsius", "36.6.1"}}},
        // The Arabic decimal separator and the comma are the point too; a
        // second point is refused, never dropped.
        {"weight_v1", std::nullopt, "", "٤٫٥", Json{{"kg", 4.5}}},
        {"weight_v1", std::nullopt, "", "٦٥٫٥", Json{{"kg", 65.5}}},
        {"weight_v1", std::nullopt, "", "65,5", Json{{"kg", 65.5}}},
        {"temperature_v1", std::nullopt, "", "٣٦٫٦٫١", Json{{"celsius", "٣٦٫٦٫١"}}},
        {"temperature_v1", std::nullopt, "", "36,6.1", Json{{"celsius", "36,6.1"}}},
        {"temperature_v1", std::nullopt, "", "  ", std::nullopt},
    };
    for (const auto& c : cases) {
        reports.values.clear();
        auto f = field(component(c.id), c.start);
        auto* number = static_cast<ClinicalNumberInput*>(f->editor());
        EXPECT_EQ(number->box()->text(), QString::fromUtf8(c.startText)) << c.id;
        type(number->box(), QString::fromUtf8(c.typed));
        // A case with nothing to type stands for emptying the box, as with the 64 that ends in a
        // report of no value.
        if (!*c.typed)
            clear(number->box());
        const auto last = reports.last();
        EXPECT_EQ(last, c.reported) << c.id << " " << c.typed << " got " << (last ? last->dump() : "none");
        if (c.reported && last) {
            const auto& n = last->begin().value();
            // JSON numbers compare equal across kinds, so 72 and 72.0 would pass the check above.
            // The kind is compared separately: heart rate must report an integer, and a weight of
            // 65 must report a floating-point number.
            EXPECT_EQ(n.is_number_integer(), c.reported->begin().value().is_number_integer()) << c.id;
        }
    }

    // Pasted letters are dropped as well.
    auto f = field(component("oxygen_saturation_v1"));
    auto* box = static_cast<ClinicalNumberInput*>(f->editor())->box();
    QApplication::clipboard()->setText(QStringLiteral("9x8%"));
    box->edit()->setFocus();
    // A paste reaches the box as one piece and not key by key, so it tests the filter on a
    // different path from typing.
    QTest::keySequence(box->edit(), QKeySequence::Paste);
    EXPECT_EQ(box->text(), QStringLiteral("98"));
    EXPECT_EQ(reports.last(), (Json{{"percent", 98}}));
}

// The text line is shorter than its box: a press on the box's rim, at either
// edge or in either direction, must still land the typing in the field.
TEST_F(ClinicalFieldTest, APressAnywhereInTheBoxTakesTheTyping)
{
    // Both directions are tried because the text line and the free space beside it change sides.
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        auto f = field(component("weight_v1"));
        f->setLayoutDirection(direction);
        f->resize(300, f->sizeHint().height());
        QApplication::processEvents();
        auto* box = static_cast<ClinicalNumberInput*>(f->editor())->box();
        const QRect r = box->rect();
        // Four points just inside the box at the middle of its top, bottom, left and right edges,
        // each two to four pixels from the rim.
        for (const QPoint at : {QPoint(r.center().x(), 2), QPoint(r.center().x(), r.height() - 3),
                                QPoint(3, r.center().y()), QPoint(r.width() - 4, r.center().y())}) {
            reports.values.clear();
            box->edit()->clear();
            // Focus is moved to the field first, so the press has to bring it back to the line
            // edit and the check cannot pass on focus left from the round before.
            f->setFocus();
            // The click goes to the window and not to the box, so Qt picks the widget under the
            // point as it does for a real press. The field is the top-level widget here, which is
            // why the point is mapped to it.
            QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, box->mapTo(f.get(), at));
            ASSERT_TRUE(box->edit()->hasFocus()) << direction << " " << at.x() << "," << at.y();
            // The keys go to whichever widget has the focus, so they would miss the box if the
            // press had not worked.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("70"));
            EXPECT_EQ(box->text(), QStringLiteral("70"));
            EXPECT_EQ(reports.last(), (Json{{"kg", 70.0}}));
        }
    }
}

TEST_F(ClinicalFieldTest, AgeEditorStoresTheEstimatedDateOfBirth)
{
    auto f = field(component("dob_estimated_v1"));
    auto* age = static_cast<ClinicalAgeInput*>(f->editor());
    // A new age box counts in years: 3 years before 2026-05-31 is 2023-05-31.
    type(age->box(), QStringLiteral("3"));
    EXPECT_EQ(reports.last(), (Json{{"date", "2023-05-31"}}));
    // Changing the unit reinterprets the 3 already typed as months and reports again without
    // another key.
    QTest::mouseClick(age->unitSwitch(), Qt::LeftButton, {}, age->unitSwitch()->rightRect().center());
    EXPECT_EQ(reports.last(), (Json{{"date", "2026-02-28"}})); // the day clamped to February
    // The count is compared because a second report of the same date would leave the latest value
    // unchanged.
    const auto count = reports.values.size();
    QTest::mouseClick(age->unitSwitch(), Qt::LeftButton, {}, age->unitSwitch()->rightRect().center());
    EXPECT_EQ(reports.values.size(), count); // the current unit again: nothing
    clear(age->box());
    EXPECT_EQ(reports.last(), std::nullopt);
    // Switches back to years, which the next case depends on: 14 years before the clock's day is
    // 2012-05-31.
    QTest::mouseClick(age->unitSwitch(), Qt::LeftButton, {}, age->unitSwitch()->leftRect().center());
    EXPECT_EQ(reports.last(), std::nullopt); // a switch on an empty box reports none
    type(age->box(), QStringLiteral("١٤"));
    EXPECT_EQ(reports.last(), (Json{{"date", "2012-05-31"}})); // Arabic-Indic digits, in years

    // 14 months typed, then read back by a later editor as 1 year.
    auto months = field(component("dob_estimated_v1"));
    auto* monthsAge = static_cast<ClinicalAgeInput*>(months->editor());
    QTest::mouseClick(monthsAge->unitSwitch(), Qt::LeftButton, {}, monthsAge->unitSwitch()->rightRect().center());
    type(monthsAge->box(), QStringLiteral("14"));
    const auto stored = reports.last();
    // 14 months back from May 2026 is March 2025, and March has a 31st, so nothing is clamped.
    EXPECT_EQ(stored, (Json{{"date", "2025-03-31"}}));
    // Just the date is stored, not the unit or the number typed. One year and two months read back
    // as 1 in years, so reopening the editor shows less detail than was entered.
    auto later = field(component("dob_estimated_v1"), stored);
    auto* readBack = static_cast<ClinicalAgeInput*>(later->editor());
    EXPECT_EQ(readBack->box()->text(), QStringLiteral("1"));
    EXPECT_FALSE(readBack->months());
}

TEST_F(ClinicalFieldTest, DateBoundsEndOnTheUtcDate)
{
    test::ScopedTimeZone baghdad("Asia/Baghdad");
    // The fixture's clock is replaced before the field is built, so the field takes its bounds
    // from this moment.
    time = test::VirtualTime(QDateTime(QDate(2026, 3, 19), QTime(22, 0), Qt::UTC)); // 01:00 on the 20th there
    auto f = field(component("dob_documented_v1"), Json{{"date", 20240101}});
    auto* date = static_cast<ClinicalDateInput*>(f->editor());
    // The local date is already the 20th, so a bound taken from local time would fail here.
    EXPECT_EQ(date->field()->settings().lastDate, QDate(2026, 3, 19));
    // The earliest date lies 130 years before the latest one, on the same day and month.
    EXPECT_EQ(date->field()->settings().firstDate, QDate(1896, 3, 19));
    EXPECT_EQ(date->field()->settings().value, std::nullopt); // a stored value of the wrong shape starts empty
}

// An impossible date is refused with its message, and keeps its digits for
// the user to mend.
TEST_F(ClinicalFieldTest, AnImpossibleDateKeepsWhatWasTypedBesideItsMessage)
{
    auto f = field(component("dob_documented_v1"));
    f->show();
    // Typing follows the focus from segment to segment: the window must be active.
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto* date = static_cast<ClinicalDateInput*>(f->editor());
    // Typing starts in the year segment, because the digits below are given as year, month and
    // day.
    QLineEdit* year = date->field()->segment(DateInputField::Seg::year);
    year->setFocus();
    // Each digit goes to the segment that has the focus at that moment. Four fill the year and two
    // the month, each time moving the focus on, so 20230230 becomes 2023, 02 and 30.
    for (const QChar ch : QStringLiteral("20230230")) {
        // Sending an event to a null widget would crash, so lost focus must stop the test here.
        ASSERT_TRUE(QApplication::focusWidget());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    // The impossible date is still reported as text, which lets whoever saves it refuse it with a
    // message instead of never learning that something was typed.
    ASSERT_EQ(reports.last(), (Json{{"date", "2023-02-30"}}));
    // Save takes the focus; the field comes back with the message.
    QApplication::focusWidget()->clearFocus();
    // The draft that comes back cannot be parsed as a date, so an editor filled from it again
    // would lose the digits. The checks below therefore ask for the same editor and the three
    // typed segments.
    f->setInputs(f->component(), reports.last(), true, QStringLiteral("That date does not exist"));
    EXPECT_EQ(f->editor(), date);
    EXPECT_EQ(year->text(), QStringLiteral("2023"));
    EXPECT_EQ(date->field()->segment(DateInputField::Seg::month)->text(), QStringLiteral("02"));
    EXPECT_EQ(date->field()->segment(DateInputField::Seg::day)->text(), QStringLiteral("30"));
    EXPECT_EQ(f->errorText(), QStringLiteral("That date does not exist"));
}

TEST_F(ClinicalFieldTest, TextEditorsAndNoReseeding)
{
    auto f = field(component("presenting_complaint_v1"), Json{{"text", "Cough"}});
    auto* text = static_cast<ClinicalTextInput*>(f->editor());
    EXPECT_EQ(text->suggestions(), nullptr); // no suggestions holder: a plain box
    // Spaces and tags are reported exactly as typed, with the trailing space included. Trimming
    // while the user types would swallow the space before the next word.
    type(text->box(), QStringLiteral(" <i>at night</i> "));
    EXPECT_EQ(reports.last(), (Json{{"text", "Cough <i>at night</i> "}}));
    // New stages with another stored value and a new draft leave the typing alone.
    f->setInputs(collected(component("presenting_complaint_v1"), Json{{"text", "Fever"}}, SyncState::pending),
                 Json{{"text", "Fever"}}, false, QStringLiteral("Too long"));
    EXPECT_EQ(f->editor(), text);
    EXPECT_EQ(text->box()->text(), QStringLiteral("Cough <i>at night</i> "));
    // The new error is taken over although the new draft is not: inputs keep updating the message
    // around an editor that holds its own text.
    EXPECT_EQ(f->errorText(), QStringLiteral("Too long"));
    EXPECT_TRUE(text->box()->hasError());
    clear(text->box());
    EXPECT_EQ(reports.last(), std::nullopt);
}

TEST_F(ClinicalFieldTest, APickedComplaintReplacesTheTypedText)
{
    withSuggestions = true;
    auto f = field(component("presenting_complaint_v1"));
    auto* text = static_cast<ClinicalTextInput*>(f->editor());
    ASSERT_NE(text->cubit(), nullptr);
    // The suggestions come from a list that is loaded asynchronously, so typing before it has
    // arrived would find no names.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<ChiefComplaintsLoaded>(text->cubit()->state()); }));
    type(text->box(), QStringLiteral("hea"));
    ASSERT_EQ(text->suggestions()->shownNames(), QStringList{QStringLiteral("Headache")});
    QTest::mouseClick(text->suggestions()->findChild<QAbstractButton*>(), Qt::LeftButton);
    EXPECT_EQ(text->box()->text(), QStringLiteral("Headache"));
    // The cursor stands after the eight letters of the picked name, so further typing continues
    // it.
    EXPECT_EQ(text->box()->edit()->cursorPosition(), 8);
    EXPECT_EQ(reports.last(), (Json{{"text", "Headache"}}));
    // The picked text also becomes the query, in lower case, so the holder does not stay on the
    // "hea" typed before.
    EXPECT_EQ(text->cubit()->query(), QStringLiteral("headache"));
}

TEST_F(ClinicalFieldTest, ListEditorOperations)
{
    // Starts from an explicit array so that no names give an empty list. That is a different
    // answer from no value: the list says that none are known, while no value says that nothing
    // was entered.
    const auto items = [](std::initializer_list<const char*> names) {
        Json out = Json::array();
        for (const char* n : names)
            out.push_back(n);
        return Json{{"items", out}};
    };
    // One user action. The text is used by the typing step and the index by the removing step; the
    // others ignore both.
    struct Op {
        enum Kind { type, commit, submit, remove, toggle } kind;
        const char* text = "";
        int index = 0;
    };
    struct Case {
        const char* name;
        std::optional<Json> start;
        QList<Op> ops;
        std::optional<Json> reported;
        bool toggleShown, toggleOn;
    };
    // The toggle for none known is offered while no name is committed, and typing a letter
    // switches it off. Text still in the box already counts in the report, so saving before
    // pressing the add button loses nothing. Removing the last name reports no value rather than
    // an empty list, since an emptied list does not claim that there are none. Where no step is
    // taken no report is expected, even when the editor starts on an empty list.
    const Case cases[] = {
        {"nothing yet", std::nullopt, {}, std::nullopt, true, false},
        {"an empty list is none known", items({}), {}, std::nullopt, true, true},
        {"typing clears none known", items({}), {{Op::type, "L"}}, items({"L"}), true, false},
        {"none known on", std::nullopt, {{Op::toggle}}, items({}), true, true},
        {"none known on and off", std::nullopt, {{Op::toggle}, {Op::toggle}}, std::nullopt, true, false},
        {"commit", std::nullopt, {{Op::type, " Latex "}, {Op::commit}}, items({"Latex"}), false, false},
        {"commit by submit", items({"Latex"}), {{Op::type, "Eggs"}, {Op::submit}}, items({"Latex", "Eggs"}), false,
         false},
        {"same but for case", items({"Latex"}), {{Op::type, "LATEX"}, {Op::commit}}, items({"Latex"}), false, false},
        {"typed but not committed counts", items({"Latex"}), {{Op::type, "Eggs"}}, items({"Latex", "Eggs"}), false,
         false},
        {"remove the last", items({"Latex"}), {{Op::remove, "", 0}}, std::nullopt, true, false},
        {"remove one of two", items({"Latex", "Eggs"}), {{Op::remove, "", 0}}, items({"Eggs"}), false, false},
        {"blank commit does nothing", items({"Latex"}), {{Op::type, "  "}, {Op::commit}}, items({"Latex"}), false,
         false},
        {"wrong shape starts empty", Json{{"items", "Latex"}}, {}, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        reports.values.clear();
        ClinicalChipsInput list(c.start, ClinicalChipTone::danger, ClinicalSuggestionList::allergens, false,
                                reports.sink());
        list.show();
        list.activateWindow();
        // Focus is checked after the Return key below, and a widget has keyboard focus just while
        // its window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        for (const auto& op : c.ops) {
            switch (op.kind) {
            case Op::type:
                type(list.box(), QString::fromUtf8(op.text));
                break;
            case Op::commit:
                QTest::mouseClick(list.addButton(), Qt::LeftButton);
                break;
            case Op::submit:
                QTest::keyClick(list.box()->edit(), Qt::Key_Return);
                // Focus stays in the box after a submit, so several names can be entered in a row.
                EXPECT_TRUE(list.box()->edit()->hasFocus()) << c.name;
                break;
            case Op::remove:
                QTest::mouseClick(list.findChildren<ClinicalListChip*>().at(op.index)->removeButton(), Qt::LeftButton);
                // Lets deletions and layout changes caused by the removal finish before the chips
                // are looked up again.
                QApplication::processEvents();
                break;
            case Op::toggle:
                QTest::mouseClick(list.noneKnownToggle(), Qt::LeftButton);
                break;
            }
        }
        EXPECT_EQ(reports.last(), c.reported) << c.name;
        EXPECT_EQ(!list.noneKnownToggle()->isHidden(), c.toggleShown) << c.name;
        EXPECT_EQ(list.noneKnownToggle()->isChecked(), c.toggleOn) << c.name;
        EXPECT_TRUE(list.suggestionNames().isEmpty()) << c.name; // no catalogue holder registered
    }
}

TEST_F(ClinicalFieldTest, ListSuggestionsComeFromTheLoadedCatalogue)
{
    withSuggestions = true;
    // Fifteen numbered choices come first, followed by one entry that is not marked as a choice
    // and one that is, so the order and the limit can be read from the names.
    lists.setAllergens([] {
        Json all = Json::array();
        for (int i = 1; i <= 15; ++i)
            all.push_back(Json{{"name", "Choice " + std::to_string(i)}, {"is_choice", true}});
        all.push_back(Json{{"name", "Penicillin"}, {"is_choice", false}});
        all.push_back(Json{{"name", "Amoxicillin"}, {"is_choice", true}});
        return all;
    }());
    // Declared before the list so that it is destroyed after it, because the list keeps a callback
    // into it.
    Reports own;
    ClinicalChipsInput list(Json{{"items", {"choice 2"}}}, ClinicalChipTone::danger, ClinicalSuggestionList::allergens,
                            false, own.sink());
    list.show();
    EXPECT_TRUE(list.suggestionNames().isEmpty()); // still loading
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.suggestionNames().isEmpty(); }));
    const QStringList first = list.suggestionNames();
    // With an empty box at most twelve names are offered, in catalogue order. "Choice 2" is
    // skipped because it is already listed, so the twelve run from 1 and 3 up to 13.
    EXPECT_EQ(first.size(), 12);
    EXPECT_EQ(first.first(), QStringLiteral("Choice 1"));
    EXPECT_FALSE(first.contains(QStringLiteral("Choice 2"))); // already listed, ignoring case
    EXPECT_EQ(first.last(), QStringLiteral("Choice 13"));

    // The typed text is matched anywhere in a name and without regard to case. It also finds
    // Penicillin, which is not marked as a choice.
    type(list.box(), QStringLiteral("CILL"));
    EXPECT_EQ(list.suggestionNames(), (QStringList{QStringLiteral("Penicillin"), QStringLiteral("Amoxicillin")}));
    const auto chips = list.findChildren<SuggestionChip*>();
    ASSERT_EQ(chips.size(), 2);
    // The chip is chosen by its text, so the test does not depend on the order in which the
    // children are found.
    QTest::mouseClick(chips.last()->text() == QLatin1String("Amoxicillin") ? chips.last() : chips.first(),
                      Qt::LeftButton);
    QApplication::processEvents();
    // The pick is added as a name of its own and the typed "CILL" is discarded with it. The name
    // already in the list keeps its own spelling.
    EXPECT_EQ(list.items(), (QStringList{QStringLiteral("choice 2"), QStringLiteral("Amoxicillin")}));
    EXPECT_EQ(list.box()->text(), QString());
    EXPECT_EQ(own.last(), (Json{{"items", {"choice 2", "Amoxicillin"}}}));
    // One request for the whole test: typing and picking filter the loaded catalogue and do not
    // fetch it again.
    EXPECT_EQ(requestsTo("/catalogue/allergens/"), 1);
}

// The editors and the collected values laid out whole in the four looks.
TEST_F(ClinicalFieldTest, FieldsInFourLooks)
{
    withSuggestions = true;
    for (const auto& look : test::looks) {
        QList<ClinicalTextInput*> complaints;
        test::checkLook(QStringLiteral("fields-editors"), look, 520, [&](QWidget*, QVBoxLayout* col) {
            auto add = [&](ComponentView c, std::optional<Json> draft = std::nullopt, bool editing = false,
                           std::optional<QString> error = std::nullopt) {
                // The report and edit callbacks are left empty here, so the fields have to work
                // with nobody listening.
                auto* f = new ClinicalComponentField(std::move(c), std::move(draft), editing, std::move(error), {}, {}, time);
                col->addWidget(f);
                return f;
            };
            auto* weight = add(component("weight_v1"));
            // Typed after the field has joined the layout, so the picture shows digits that went
            // through the editor's own filter.
            type(static_cast<ClinicalNumberInput*>(weight->editor())->box(), QStringLiteral("٧٢.٥"));
            auto* age = add(component("dob_estimated_v1"));
            auto* ageInput = static_cast<ClinicalAgeInput*>(age->editor());
            // Puts the age in months before the 8 is typed, so the second unit of the switch is
            // the one drawn.
            QTest::mouseClick(ageInput->unitSwitch(), Qt::LeftButton, {}, ageInput->unitSwitch()->rightRect().center());
            type(ageInput->box(), QStringLiteral("8"));
            add(component("dob_documented_v1"), Json{{"date", "1990-07-14"}});
            auto* complaint = add(component("presenting_complaint_v1"));
            complaints << static_cast<ClinicalTextInput*>(complaint->editor());
            auto* allergies = add(component("allergies_v1"));
            QTest::mouseClick(static_cast<ClinicalChipsInput*>(allergies->editor())->noneKnownToggle(), Qt::LeftButton);
            // The draft is text that is not a number, as a decimal editor reports it, and it is
            // drawn together with its message in the language of the look.
            add(component("temperature_v1"), Json{{"celsius", "36.6.1"}}, false,
                look.arabic ? QStringLiteral("أدخل رقمًا صحيحًا") : QStringLiteral("Enter a valid number"));
        });
        (void)complaints;
    }
    for (const auto& look : test::looks) {
        test::checkLook(QStringLiteral("fields-collected"), look, 520, [&](QWidget*, QVBoxLayout* col) {
            auto add = [&](ComponentView c) {
                col->addWidget(new ClinicalComponentField(std::move(c), {}, false, {}, {}, {}, time));
            };
            add(collected(component("weight_v1"), Json{{"kg", 70.0}}, SyncState::synced, QStringLiteral("measured")));
            add(collected(component("dob_estimated_v1"), Json{{"date", "2024-02-10"}}, SyncState::pending,
                          QStringLiteral("estimated")));
            add(collected(component("chronic_diseases_v1"), Json{{"items", {"Hypertension", "Asthma"}}},
                          SyncState::synced, QStringLiteral("reported")));
            auto hidden = collected(component("allergies_v1"), Json{{"items", {"Latex"}}});
            // The value is still in the component when it becomes unreadable, so the picture shows
            // the redacted form in place of a real entry.
            hidden.readable = false;
            add(hidden);
            auto readOnly = component("heart_rate_v1");
            // With nothing collected and no right to write, this field shows its empty read-only
            // form.
            readOnly.writable = false;
            add(readOnly);
            add(collected(component("systolic_bp_v1"), Json{{"mmhg", 260}}, SyncState::rejected));
        });
    }
}

} // namespace
} // namespace orv
