/*
 * Checks what the small clinical display widgets and their text helpers show, in English and in
 * Arabic. Tables of raw JSON values and tier strings go through the text functions and are
 * compared with exact strings, so a missing text and an empty one are different results. The badge
 * tests push booleans through a stream and look at the same widget objects before and after each
 * change. The closing test builds the widgets together in each look, with one badge sending and
 * the others not.
 */
#include "clinical_looks.h"

#include "core/l10n/digit_localization.h"
#include "features/clinical/presentation/widgets/clinical_display_bits.h"
#include "features/clinical/presentation/widgets/clinical_field_spec.h"
#include "support/virtual_time.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace orv {
namespace {

using clinical::SyncState;

const QLocale en(QLocale::English);
const QLocale ar(QLocale::Arabic);

// Expected Arabic numbers and ages pass through bidiIsolate because the comparison is on exact
// strings, where direction marks count although they are invisible when printed. For measurements
// just the number is wrapped and the unit follows it outside, as in iso("٧٠") plus " كغم".
QString iso(const char* s) { return bidiIsolate(QString::fromUtf8(s)); }

TEST(ClinicalValueTextTest, ReadsEveryKnownComponentInBothLanguages)
{
    // Ages are counted back from this day: 2025-03-20 is exactly one year earlier and reads "1
    // year", while 2025-12-01 is three full months and some days earlier and reads "3 months".
    // Moving the date changes both expectations.
    const test::VirtualTime clock(QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC));
    struct Case {
        const char* id;
        // An absent value stands for a component with nothing stored; it must give no text, just
        // as a value of the wrong shape does.
        std::optional<Json> value;
        std::optional<QString> english, arabic;
    };
    const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
    const std::optional<QString> none;
    // A wrong key, a wrong type, an impossible date or an unknown id gives no text. An empty list
    // is an answer in itself and reads "None reported", and so does a list holding nothing but
    // blanks. In a mixed list the blanks and non-strings are skipped and the rest trimmed:
    // "Penicillin", " ", " Latex " and 3 become "Penicillin, Latex". Numbers are grouped in
    // thousands, so 1200 reads "1,200".
    const Case cases[] = {
        {"dob_documented_v1", Json{{"date", "2024-06-01"}}, s("Jun 1, 2024"),
         DateTimeLocalization::toLocalized(QDate(2024, 6, 1), ar, u"yMMMd")},
        {"dob_documented_v1", Json{{"date", "2025-13-40"}}, none, none},
        {"dob_estimated_v1", Json{{"date", "2025-03-20"}}, s("1 year"), iso("سنة واحدة")},
        {"dob_estimated_v1", Json{{"date", "2025-12-01"}}, s("3 months"), iso("٣ أشهر")},
        {"dob_estimated_v1", Json{{"text", "2025-12-01"}}, none, none},
        {"presenting_complaint_v1", Json{{"text", "  cough  "}}, s("cough"), s("cough")},
        {"presenting_complaint_v1", Json{{"text", "   "}}, none, none},
        {"presenting_complaint_v1", Json{{"text", 4}}, none, none},
        {"weight_v1", Json{{"kg", 70.0}}, s("70 kg"), iso("٧٠") + QStringLiteral(" كغم")},
        {"weight_v1", Json{{"kg", 70}}, s("70 kg"), iso("٧٠") + QStringLiteral(" كغم")},
        {"weight_v1", Json{{"kg", "70"}}, none, none},
        {"weight_v1", Json{{"lb", 70}}, none, none},
        {"height_v1", Json{{"cm", 172.5}}, s("172.5 cm"), iso("١٧٢.٥") + QStringLiteral(" سم")},
        {"temperature_v1", Json{{"celsius", 36.6}}, s("36.6 °C"), iso("٣٦.٦") + QStringLiteral(" °م")},
        {"heart_rate_v1", Json{{"bpm", 72}}, s("72 bpm"), iso("٧٢") + QStringLiteral(" نبضة/دقيقة")},
        // A whole number read back as 72.0 (a stored column, another serializer) is still whole.
        {"heart_rate_v1", Json{{"bpm", 72.0}}, s("72 bpm"), iso("٧٢") + QStringLiteral(" نبضة/دقيقة")},
        // A fraction in a whole-number field shows as it was recorded.
        {"heart_rate_v1", Json{{"bpm", 98.6}}, s("98.6 bpm"), iso("٩٨.٦") + QStringLiteral(" نبضة/دقيقة")},
        {"heart_rate_v1", Json{{"bpm", 1e300}}, none, none},
        {"heart_rate_v1", Json{{"bpm", std::numeric_limits<double>::quiet_NaN()}}, none, none},
        {"systolic_bp_v1", Json::parse(R"({"mmhg": 120.0})"), s("120 mmHg"), iso("١٢٠") + QStringLiteral(" ملم زئبق")},
        {"systolic_bp_v1", Json{{"mmhg", 120}}, s("120 mmHg"), iso("١٢٠") + QStringLiteral(" ملم زئبق")},
        {"diastolic_bp_v1", Json{{"mmhg", 80.5}}, s("80.5 mmHg"), iso("٨٠.٥") + QStringLiteral(" ملم زئبق")},
        {"respiratory_rate_v1", Json{{"breaths_per_min", 16}}, s("16 breaths/min"),
         iso("١٦") + QStringLiteral(" نفس/دقيقة")},
        {"oxygen_saturation_v1", Json{{"percent", 1200}}, s("1,200 %"), iso("١,٢٠٠") + QStringLiteral(" ٪")},
        {"allergies_v1", Json{{"items", {"Penicillin", " ", " Latex ", 3}}}, s("Penicillin, Latex"),
         s("Penicillin، Latex")},
        {"allergies_v1", Json{{"items", Json::array()}}, s("None reported"), s("لا يوجد")},
        {"chronic_diseases_v1", Json{{"items", {"  "}}}, s("None reported"), s("لا يوجد")},
        {"chronic_diseases_v1", Json{{"items", "Diabetes"}}, none, none},
        {"allergies_v1", Json::object(), none, none},
        {"allergies_v1", std::nullopt, none, none},
        {"weight_v1", Json::array({70}), none, none},
        {"pain_score_v1", Json{{"score", 3}}, none, none},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        // Several cases share an id, so the dumped value is needed to tell which one failed.
        const std::string label = id.toStdString() + " " + (c.value ? c.value->dump() : "none");
        EXPECT_EQ(clinicalValueText(en, id, c.value, clock), c.english) << label;
        EXPECT_EQ(clinicalValueText(ar, id, c.value, clock), c.arabic) << label;
    }
}

TEST(ClinicalFieldSpecTest, TheTableAndItsHelpers)
{
    EXPECT_EQ(clinicalFieldSpec(QStringLiteral("pain_score_v1")), nullptr);
    // The lookup is case-sensitive: a capital W makes the id unknown.
    EXPECT_EQ(clinicalFieldSpec(QStringLiteral("Weight_v1")), nullptr);
    const auto* estimated = clinicalFieldSpec(QStringLiteral("dob_estimated_v1"));
    // A hard stop, because the next line dereferences the pointer.
    ASSERT_NE(estimated, nullptr);
    EXPECT_FALSE(estimated->showsTierCaption);
    const auto* allergies = clinicalFieldSpec(QStringLiteral("allergies_v1"));
    ASSERT_NE(allergies, nullptr);
    EXPECT_EQ(allergies->suggestions, ClinicalSuggestionList::allergens);
    EXPECT_EQ(allergies->chipTone, ClinicalChipTone::danger);
    EXPECT_TRUE(clinicalFieldSpec(QStringLiteral("presenting_complaint_v1"))->multiline);

    EXPECT_EQ(clinicalLabel(ar, QStringLiteral("الوزن"), QStringLiteral("Weight")), QStringLiteral("الوزن"));
    // A locale that is neither Arabic nor English, here French, falls back to the English text.
    EXPECT_EQ(clinicalLabel(QLocale(QLocale::French), QStringLiteral("الوزن"), QStringLiteral("Weight")),
              QStringLiteral("Weight"));

    // A whole double loses its ".0", and a fraction keeps its short form, so 0.2 does not turn
    // into a long binary approximation. A very large value goes to exponent form instead of a row
    // of zeros.
    const std::pair<double, const char*> decimals[] = {{70.0, "70"}, {36.6, "36.6"}, {0.2, "0.2"}, {-3.0, "-3"},
                                                       {1e20, "1e+20"}};
    for (const auto& [n, text] : decimals)
        EXPECT_EQ(trimmedDecimal(n), QString::fromLatin1(text)) << n;
}

// A field as the screens build it: a label and the badge inside a frame.
struct PendingField {
    // The layout it joins owns the frame.
    QWidget* frame = new QWidget;
    // Members are initialised in the order they are declared, so the frame must stay above the
    // badge that takes it as parent.
    ClinicalSyncBadge* badge = new ClinicalSyncBadge(SyncState::pending, frame);
};

TEST(ClinicalSyncBadgeTest, PendingFieldsFollowTheSendingFlagInPlace)
{
    StreamController<bool> sending;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    PendingField first;
    PendingField second;
    layout->addWidget(first.frame);
    layout->addWidget(second.frame);
    // The tree that holds both fields is handed to the provider, and from then on the badges
    // inside it follow the stream without being told one by one.
    ClinicalSendingProvider provider(sending.stream(), content);
    provider.show();
    QSignalSpy flips(&provider, &ClinicalSendingProvider::sendingChanged);

    const auto shows = [&](const char* text, bool spinner) {
        for (const PendingField* field : {&first, &second}) {
            EXPECT_EQ(field->badge->text(), QString::fromUtf8(text));
            EXPECT_EQ(field->badge->showsSpinner(), spinner);
        }
    };
    shows("Waiting to send", false);
    sending.add(true);
    shows("Sending…", true);
    // A repeated true is not a change. Of the three values added so far and on the next line, two
    // flip the flag, which is the count expected from the signal spy.
    sending.add(true);
    sending.add(false);
    shows("Waiting to send", false);
    EXPECT_EQ(flips.count(), 2);
    // The same badges throughout: only their drawing changed.
    EXPECT_EQ(first.frame->findChild<ClinicalSyncBadge*>(), first.badge);

    // A field created while sending starts with the spinner.
    sending.add(true);
    PendingField late;
    layout->addWidget(late.frame);
    // Shown by hand because no events run here: a layout shows a child added to a visible parent
    // later, from the event loop, and the check below would come too early.
    late.frame->show();
    EXPECT_TRUE(late.badge->showsSpinner());
}

TEST(ClinicalSyncBadgeTest, StatesAndMissingScope)
{
    // With no provider above it a pending badge reads as waiting, so it can be used where nothing
    // reports sending.
    ClinicalSyncBadge alone(SyncState::pending);
    alone.show();
    EXPECT_EQ(alone.text(), QStringLiteral("Waiting to send"));
    ClinicalSyncBadge refused(SyncState::rejected);
    // The locale is set after construction, so the text has to be worked out from the current
    // locale and not fixed when the badge is built.
    refused.setLocale(ar);
    EXPECT_EQ(refused.text(), QStringLiteral("لم يُرسل"));
    // A synced badge has no text and is hidden, so a layout reserves no space for it.
    ClinicalSyncBadge synced(SyncState::synced);
    EXPECT_EQ(synced.text(), QString());
    EXPECT_EQ(synced.sizeHint().width() * synced.isVisible(), 0);
    EXPECT_TRUE(synced.isHidden());
}

TEST(ClinicalTierCaptionTest, OnlyTheFiveTiersExactly)
{
    // Tiers are matched exactly. A capital letter, a leading space, an empty string and a missing
    // tier each give no label, rather than a guess or the raw text.
    const std::tuple<std::optional<QString>, std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("documented"), QStringLiteral("From a document"), QStringLiteral("من وثيقة")},
        {QStringLiteral("measured"), QStringLiteral("Measured"), QStringLiteral("مقيس")},
        {QStringLiteral("reported"), QStringLiteral("Reported"), QStringLiteral("بحسب المريض")},
        {QStringLiteral("estimated"), QStringLiteral("Estimated"), QStringLiteral("تقديري")},
        {QStringLiteral("extracted"), QStringLiteral("From an old record"), QStringLiteral("من سجل سابق")},
        {QStringLiteral("Measured"), std::nullopt, std::nullopt},
        {QStringLiteral(" measured"), std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& [tier, english, arabic] : cases) {
        EXPECT_EQ(clinicalTierLabelOf(en, tier), english);
        EXPECT_EQ(clinicalTierLabelOf(ar, tier), arabic);
        // The widget has to agree with the text function: where there is no label the caption is
        // hidden instead of leaving an empty line.
        ClinicalTierCaption caption(tier);
        EXPECT_EQ(caption.isHidden(), !english.has_value());
    }
}

TEST(ClinicalOutdatedNoticeTest, FloatingWithCloseAndInLine)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    int closes = 0;
    // The arguments are the outdated flag, the close callback and whether the notice floats. The
    // in-line one gets an empty callback and is expected to have no close button.
    auto* floating = new ClinicalOutdatedNotice(true, [&closes] { ++closes; }, true);
    auto* inline_ = new ClinicalOutdatedNotice(true, {}, false);
    auto* hidden = new ClinicalOutdatedNotice(false, {}, false);
    // The alignment lets this notice keep its own width, while the in-line one is added without
    // any and fills the column.
    column->addWidget(floating, 0, Qt::AlignLeft);
    column->addWidget(inline_);
    column->addWidget(hidden);
    page.resize(900, 300);
    page.show();
    // The layout has to be applied before widths are read and before the click is aimed at the
    // button.
    QApplication::processEvents();

    ASSERT_NE(floating->closeButton(), nullptr);
    EXPECT_EQ(floating->closeButton()->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(static_cast<QAbstractButton*>(floating->closeButton()), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // The page is 900 wide, so a floating notice that stretched across it would fail this bound.
    EXPECT_LT(floating->width(), 600);
    EXPECT_EQ(inline_->closeButton(), nullptr);
    EXPECT_EQ(inline_->width(), page.width() - column->contentsMargins().left() - column->contentsMargins().right());
    EXPECT_TRUE(hidden->isHidden());
}

// Every bit laid out whole in the four looks.
TEST(ClinicalDisplayLooksTest, EveryBitLaysOutInFourLooks)
{
    for (const auto& look : test::looks) {
        // One controller for each look, so the true sent at the end of one look is not carried
        // into the next.
        StreamController<bool> sending;
        test::checkLook(QStringLiteral("display-bits"), look, 560, [&](QWidget*, QVBoxLayout* col) {
            auto* badges = new QWidget;
            auto* row = new QHBoxLayout(badges);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new ClinicalSyncBadge(SyncState::pending));
            row->addWidget(new ClinicalSyncBadge(SyncState::rejected));
            // This badge sits under its own provider, apart from the pending badge above, so one
            // picture holds a pending badge with a spinner and one without.
            auto* sendingBadge = new ClinicalSyncBadge(SyncState::pending);
            auto* provider = new ClinicalSendingProvider(sending.stream(), sendingBadge);
            row->addWidget(provider);
            row->addStretch(1);
            col->addWidget(badges);
            for (const char* tier : {"documented", "measured", "reported", "estimated", "extracted"})
                col->addWidget(new ClinicalTierCaption(QString::fromLatin1(tier)));
            col->addWidget(new ClinicalRedactedValue, 0, Qt::AlignLeading);
            col->addWidget(new ClinicalUnsupportedField);
            col->addWidget(new ClinicalOutdatedNotice(true, [] {}, true), 0, Qt::AlignLeading);
            col->addWidget(new ClinicalOutdatedNotice(true, {}, false));
            // Sent after the tree is built, so the badge has to change in place rather than start
            // out sending.
            sending.add(true);
        });
    }
}

} // namespace
} // namespace orv
