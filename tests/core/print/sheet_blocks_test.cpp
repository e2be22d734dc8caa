/*
 * Checks the building blocks of a printed sheet: the doctor and clinic identity read from
 * preferences, the rows and the footer band that show it, the brand credit and the age text. Most
 * layout tests pass blocks through layOut, which runs the real sheet layout on one A5 page, and
 * then pick text, SVG and QR items out of that page by content or font to compare their positions.
 * The items found are pointers into the page, so a test keeps the page while it uses them.
 * Expected coordinates are worked out from the page width, the margin and fixed column widths.
 */
#include "core/l10n/app_localizations.h"
#include "core/platform/preference_store.h"
#include "core/print/sheet_age.h"
#include "core/print/sheet_footer_band.h"
#include "core/print/sheet_identity.h"
#include "core/services/clinic_preferences_service.h"
#include "sheet_test_support.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::texts;
using test::textsOf;

constexpr double kMargin = 20;

// The blocks alone on an A5 page with 20 pt margins, nothing around them.
SheetPage layOut(SheetBlocks body, Qt::LayoutDirection direction = Qt::RightToLeft)
{
    // Returns a copy of the first page, so the model may go away. If the layout fails, the
    // expectation reports the error code and an empty page comes back; a caller then finds no
    // items and must check its pointers before using them.
    SheetSection s;
    s.format = PageFormat::a5();
    s.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    s.direction = direction;
    s.fonts = test::sheetFonts();
    s.body = std::move(body);
    Result<SheetModel> model = layoutSheet(s);
    EXPECT_TRUE(model) << (model ? "" : model.error().code.toStdString());
    return model && !model->pages.empty() ? model->pages.front() : SheetPage{};
}

// Right edge of the content area: 419.53 - 20 = 399.53. With kMargin as the left edge it leaves
// 379.53 between the margins.
double contentRight() { return PageFormat::a5().size.width() - kMargin; }

// Takes the first match in item order and gives null if there is none. An empty prefix matches any
// text, so a caller with a possibly empty one must replace it.
const SheetTextItem* textStarting(const SheetPage& page, const QString& prefix)
{
    for (const SheetTextItem* t : texts(page))
        if (t->text.startsWith(prefix))
            return t;
    return nullptr;
}

// Picks text items by family, weight and exact point size, which is how the tests tell the parts
// of a block apart. A wrapped text yields one item per line, so the size of the result is the line
// count.
std::vector<const SheetTextItem*> linesOf(const SheetPage& page, const QFont& font, double size)
{
    std::vector<const SheetTextItem*> out;
    for (const SheetTextItem* t : texts(page))
        if (t->font.family() == font.family() && t->font.weight() == font.weight() && t->font.pointSizeF() == size)
            out.push_back(t);
    return out;
}

// Collects the items whose variant holds a T, in page order; the pointers stay valid as long as
// the page does.
template <typename T>
std::vector<const T*> itemsOf(const SheetPage& page)
{
    std::vector<const T*> out;
    for (const SheetItem& item : page.items)
        if (const auto* it = std::get_if<T>(&item))
            out.push_back(it);
    return out;
}

// The caller owns the catalogue and must keep it alive while raw pointers or references to it are
// in use.
std::unique_ptr<AppLocalizations> catalogue(const char* language) { return lookupAppLocalizations(QLocale(QString::fromLatin1(language))); }

TEST(PrintedIdentityTest, TheSignedInDoctorsEntryGivesTheIdentityOnlyWithBothNames)
{
    // Names and degrees carry blanks at their ends on purpose; the expected identity below has
    // them trimmed.
    const QString layla = QStringLiteral(
        R"([{"id":501,"name":"Layla","full_name_ar":"  د. ليلى حسن ","full_name_en":" Dr. Layla Hassan",)"
        R"("degree_ar":" بكالوريوس طب وجراحة ","degree_en":"MBChB, FIBMS "}])");
    struct Case {
        const char* what;
        std::optional<qint64> doctorId;
        QString doctors;
        std::optional<SheetIdentity> expected;
    };
    // Unlike the names, address and number are expected back exactly as stored, blanks included.
    // Trimming them is left to the blocks that print them.
    const QString address = QStringLiteral(" Baghdad, Al-Mansour\nStreet 14 ");
    const QString number = QStringLiteral(" IQ-BGD-2231");
    const SheetIdentity full{QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"),
                             QStringLiteral("بكالوريوس طب وجراحة"), QStringLiteral("MBChB, FIBMS"), address, number};
    // The name arguments are raw JSON, quotes included, so that a case can pass null or a blank
    // string; extra has to begin with its own comma.
    auto names = [](const char* ar, const char* en, const char* extra = "") {
        return QStringLiteral(R"([{"id":7,"name":"x","full_name_ar":%1,"full_name_en":%2%3}])")
            .arg(QString::fromUtf8(ar), QString::fromUtf8(en), QString::fromUtf8(extra));
    };
    auto only = [&](QString ar, QString en, QString dAr = {}, QString dEn = {}) {
        return SheetIdentity{std::move(ar), std::move(en), std::move(dAr), std::move(dEn), address, number};
    };
    // An identity needs an entry whose numeric id equals the doctor's and whose two names are both
    // non-blank after trimming. Text that is not JSON, an object in place of the list and an id
    // written as text all give none, while a missing degree is accepted and left empty.
    const Case cases[] = {
        {"all of it", 501, layla, full},
        {"no doctor id", std::nullopt, layla, std::nullopt},
        {"no entry with the id", 502, layla, std::nullopt},
        {"Arabic name only spaces", 7, names(R"("   ")", R"("Dr. A")"), std::nullopt},
        {"English name blank", 7, names(R"("د. أ")", R"("")"), std::nullopt},
        {"English name missing", 7, QStringLiteral(R"([{"id":7,"name":"x","full_name_ar":"د. أ"}])"), std::nullopt},
        {"Arabic name null", 7, names("null", R"("Dr. A")"), std::nullopt},
        {"no degree", 7, names(R"("د. أ")", R"("Dr. A")"), only(QStringLiteral("د. أ"), QStringLiteral("Dr. A"))},
        {"English degree only", 7, names(R"("د. أ")", R"("Dr. A")", R"(,"degree_ar":"  ","degree_en":" MBChB")"),
         only(QStringLiteral("د. أ"), QStringLiteral("Dr. A"), {}, QStringLiteral("MBChB"))},
        {"duplicate ids, the first wins", 7,
         QStringLiteral(R"([{"id":7,"name":"x","full_name_ar":"الأول","full_name_en":"First"},)"
                        R"({"id":7,"name":"y","full_name_ar":"الثاني","full_name_en":"Second"}])"),
         only(QStringLiteral("الأول"), QStringLiteral("First"))},
        {"not JSON", 7, QStringLiteral("[{\"id\":7,"), std::nullopt},
        {"not a list", 7, QStringLiteral(R"({"id":7,"name":"x","full_name_ar":"أ","full_name_en":"A"})"), std::nullopt},
        {"entry without id", 7, QStringLiteral(R"([{"name":"x","full_name_ar":"أ","full_name_en":"A"}])"), std::nullopt},
        {"id as text", 7, QStringLiteral(R"([{"id":"7","name":"x","full_name_ar":"أ","full_name_en":"A"}])"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryPreferenceStore store;
        // Without an id the key is left unset, so the case tests a missing doctor and not a doctor
        // numbered 0.
        if (c.doctorId) {
            ASSERT_TRUE(store.setInt(QStringLiteral("doctorId"), *c.doctorId));
        }
        ASSERT_TRUE(store.setString(QStringLiteral("clinicDoctors"), c.doctors));
        ASSERT_TRUE(store.setString(QStringLiteral("clinicAddress"), address));
        ASSERT_TRUE(store.setString(QStringLiteral("clinicRegistrationNumber"), number));
        const ClinicPreferencesService preferences(store);
        EXPECT_EQ(currentPrintedIdentity(preferences), c.expected) << c.what;
    }

    // Address and registration number that were never stored are empty.
    MemoryPreferenceStore store;
    ASSERT_TRUE(store.setInt(QStringLiteral("doctorId"), 501));
    ASSERT_TRUE(store.setString(QStringLiteral("clinicDoctors"), layla));
    const std::optional<SheetIdentity> bare = currentPrintedIdentity(ClinicPreferencesService(store));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->clinicAddress.isEmpty());
    EXPECT_TRUE(bare->registrationNumber.isEmpty());
    EXPECT_TRUE(bare->hasDegree());
}

TEST(IdentityChromeExtraTest, EstimatesTheAddedHeightFromTextLengths)
{
    // Height decides the margins: on A5 the sides stay at 14, on A4 they become 14 * 1.7 = 23.8.
    const PaperSpec a5 = PaperSpec::of(PageFormat::a5(), QMarginsF(14, 16, 14, 16));
    const PaperSpec a4 = PaperSpec::of(PageFormat::a4(), QMarginsF(14, 16, 14, 16));
    const QString shortName = QStringLiteral("Dr. A");
    // 25.6 characters of 11 pt fit half of A5's width, 39.8 of A4's.
    const QString thirty(30, u'x');
    const QString longName(300, u'x');
    // Over 82.9 and under twice that, so it makes two lines on A5.
    const QString twoLineAddress(100, u'a'); // 82.9 characters a line on A5
    struct Case {
        const char* what;
        SheetIdentity identity;
        const PaperSpec* spec;
        double expected;
    };
    // The expected values add up as 15 per name line and 13 per degree line, less 27. Short names
    // give 15 - 27 = -12, a two-line name 30 - 27 = 3, and a one-line degree 15 + 13 - 27 = 1. The
    // longer side of a pair sets its line count, at most two. One footer line adds nothing; a
    // two-line address with a number adds 22, so -12 becomes 10.
    const Case cases[] = {
        {"short names, nothing else", {shortName, shortName, {}, {}, {}, {}}, &a5, -12},
        {"registration number only", {shortName, shortName, {}, {}, {}, QStringLiteral("IQ-1")}, &a5, -12},
        {"one-line address only", {shortName, shortName, {}, {}, QStringLiteral("Baghdad"), {}}, &a5, -12},
        {"two-line address and number", {shortName, shortName, {}, {}, twoLineAddress, QStringLiteral("IQ-1")}, &a5, 10},
        {"blank address and number", {shortName, shortName, {}, {}, QStringLiteral("   "), QStringLiteral(" ")}, &a5, -12},
        {"two-line Arabic name", {thirty, shortName, {}, {}, {}, {}}, &a5, 3},
        {"two-line English name on A4 is one line", {shortName, thirty, {}, {}, {}, {}}, &a4, -12},
        {"300-character name stays at two lines", {shortName, longName, {}, {}, {}, {}}, &a5, 3},
        {"one-line degree", {shortName, shortName, {}, QStringLiteral("MBChB"), {}, {}}, &a5, 1},
        {"two-line degree", {shortName, shortName, thirty + thirty, {}, {}, {}}, &a5, 14},
        {"degree of spaces is none", {shortName, shortName, QStringLiteral("  "), {}, {}, {}}, &a5, -12},
        {"everything long", {longName, longName, longName, longName, twoLineAddress, QStringLiteral("IQ-1")}, &a5,
         30 + 26 - 27 + 22},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(identityChromeExtra(c.identity, *c.spec), c.expected) << c.what;
}

TEST(PairedRowTest, ArabicAtTheRightInItsShareEnglishFillingTheLeftTwoLinesEach)
{
    const SheetFonts fonts = test::sheetFonts();
    // The content width of 379.53 gives the Arabic side at most 0.55 * 379.53 = 208.74, so its
    // lines may not start left of 190.79.
    const double width = contentRight() - kMargin;
    // Both texts are repeated until they are far too long for two lines, so the cut and the width
    // limit both come into play.
    const QString arabic = QString(QStringLiteral("د. ليلى حسن العبيدي ")).repeated(15).trimmed();
    const QString english = QString(QStringLiteral("Dr. Layla Hassan Al-Obaidi ")).repeated(12).trimmed();
    const SheetPage page = layOut({pairedRow(arabic, english, fonts.regular, fonts.bold, sheet::ink, 11)},
                                  Qt::LeftToRight);
    // The Arabic is set in the regular font and the English in the bold one, which lets linesOf
    // separate the two sides at the same size.
    const auto ar = linesOf(page, fonts.regular, 11);
    const auto en = linesOf(page, fonts.bold, 11);
    ASSERT_EQ(ar.size(), 2u);
    ASSERT_EQ(en.size(), 2u);
    double arabicLeft = contentRight();
    for (const SheetTextItem* t : ar) {
        EXPECT_EQ(t->direction, Qt::RightToLeft);
        EXPECT_LE(t->rect.width(), 0.55 * width + 1e-6);
        EXPECT_GE(t->rect.left(), contentRight() - 0.55 * width - 1e-6);
        // Ends up as the leftmost edge of both Arabic lines, the edge from which the English side
        // has to keep its distance of 16.
        arabicLeft = std::min(arabicLeft, t->rect.left());
        // Each line must be a piece of the source text, so an ellipsis added at the cut would fail
        // here.
        EXPECT_TRUE(arabic.contains(t->text));
    }
    EXPECT_NEAR(ar[0]->rect.right(), contentRight(), 1e-6);
    for (const SheetTextItem* t : en) {
        EXPECT_EQ(t->direction, Qt::LeftToRight);
        EXPECT_NEAR(t->rect.left(), kMargin, 1e-6);
        EXPECT_LE(t->rect.right(), arabicLeft - 16 + 1e-6);
    }
    // Top-aligned, the colour and size given, and both texts cut after two
    // lines.
    EXPECT_NEAR(ar[0]->rect.top(), en[0]->rect.top(), 1e-6);
    EXPECT_EQ(ar[0]->color, sheet::ink);
    // The two lines together are shorter than the source, which shows that the rest was dropped
    // and not squeezed in.
    EXPECT_LT(ar[0]->text.size() + ar[1]->text.size(), arabic.size());
    EXPECT_LT(en[0]->text.size() + en[1]->text.size(), english.size());
}

TEST(PairedRowTest, WithoutAWidthTheArabicSideIsNotNarrowed)
{
    const SheetFonts fonts = test::sheetFonts();
    const QString arabic = QStringLiteral("د. ليلى حسن عبد الرحمن العبيدي البغدادي");
    // The row is a block whose node holds a builder that is called with the available width;
    // std::get throws if the node is of another kind.
    const SheetBlock row = pairedRow(arabic, QStringLiteral("Dr. Layla"), fonts.regular, fonts.bold, sheet::ink, 11);
    const auto& builder = std::get<SheetBuilder>(row.node);
    // The same row built for no width and for a narrow one, laid out on
    // the page: the first keeps the name on one line.
    const SheetPage unconstrained = layOut({builder.build(0)});
    // With a width of 160 the Arabic side gets 0.55 * 160 = 88, too little for this name on one
    // line, so it wraps.
    const SheetPage narrow = layOut({builder.build(160)});
    const auto one = linesOf(unconstrained, fonts.regular, 11);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->text, arabic);
    const auto two = linesOf(narrow, fonts.regular, 11);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LE(two[0]->rect.width(), 0.55 * 160 + 1e-6);
    EXPECT_TRUE(textsOf(unconstrained).contains(QStringLiteral("Dr. Layla")));
}

TEST(DoctorIdentityLinesTest, NamesThenDegreesOnlyWhenThereAreAny)
{
    const SheetFonts fonts = test::sheetFonts();
    struct Case {
        QString degreeAr;
        QString degreeEn;
        QStringList degreeTexts;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{}, QStringLiteral("MBChB"), {QStringLiteral("MBChB")}},
        {QStringLiteral("بكالوريوس طب"), QStringLiteral("MBChB"), {QStringLiteral("بكالوريوس طب"), QStringLiteral("MBChB")}},
    };
    for (const Case& c : cases) {
        const SheetIdentity identity{QStringLiteral("د. ليلى حسن"), QStringLiteral("Dr. Layla Hassan"), c.degreeAr,
                                     c.degreeEn, {}, {}};
        // The sheet runs left to right although the Arabic stays in the regular font, so the sides
        // are told apart by font and not by position.
        const SheetPage page = layOut({doctorIdentityLines(fonts.bold, identity, fonts.regular)}, Qt::LeftToRight);
        const auto ar = linesOf(page, fonts.regular, 11);
        const auto en = linesOf(page, fonts.bold, 11);
        ASSERT_EQ(ar.size(), 1u);
        ASSERT_EQ(en.size(), 1u);
        EXPECT_EQ(ar[0]->text, identity.nameAr);
        EXPECT_EQ(en[0]->text, identity.nameEn);
        QStringList degrees;
        // Both degrees use the regular font at 9.5, and item order puts the Arabic one first. With
        // an English degree alone the list has a single entry, so the empty side must not leave an
        // empty text item behind.
        for (const SheetTextItem* t : linesOf(page, fonts.regular, 9.5)) {
            degrees << t->text;
            EXPECT_EQ(t->color, sheet::muted);
            // The degree row starts at or below the bottom of the Arabic name line.
            EXPECT_GT(t->rect.top(), ar[0]->rect.bottom() - 1e-6);
        }
        EXPECT_EQ(degrees, c.degreeTexts);
    }
}

TEST(ClinicFooterLinesTest, AddressAndRegistrationRowEachOnlyWhenPresentInTheSheetsLanguage)
{
    const SheetFonts fonts = test::sheetFonts();
    struct Case {
        const char* language;
        QString address;
        QString number;
    };
    // The second case has a blank address and a number in Arabic letters and digits: the row must
    // then stand without address lines, and the number must still run left to right.
    const Case cases[] = {
        {"ar", QStringLiteral("بغداد، المنصور\nشارع 14"), QStringLiteral(" IQ-BGD-2231 ")},
        {"en", QStringLiteral("  "), QStringLiteral("رقم-٢٢٣١")},
        {"ar", QStringLiteral(" Baghdad "), {}},
        {"en", {}, {}},
    };
    for (const Case& c : cases) {
        const auto l10n = catalogue(c.language);
        const SheetIdentity identity{QStringLiteral("أ"), QStringLiteral("A"), {}, {}, c.address, c.number};
        // Laid out right to left for both languages, so the English rows are tested on a
        // right-to-left page as well.
        const SheetPage page = layOut({clinicFooterLines(fonts.bold, identity, *l10n, fonts.regular)});
        const QString address = c.address.trimmed();
        const QString number = c.number.trimmed();
        QStringList addressLines;
        // Address, label and association share this font and size, so the latter two are filtered
        // out by how they start. What remains must be the trimmed address, one item for each of
        // its own lines.
        for (const SheetTextItem* t : linesOf(page, fonts.regular, 8))
            if (!t->text.startsWith(l10n->sheetClinicRegistrationLabel()) && !t->text.startsWith(u'—'))
                addressLines << t->text;
        EXPECT_EQ(addressLines, address.isEmpty() ? QStringList() : address.split(u'\n')) << c.language;
        const SheetTextItem* label = textStarting(page, l10n->sheetClinicRegistrationLabel());
        // With no number the prefix would be empty and match the first text on the page, so a
        // control character that none of the texts starts with takes its place.
        const SheetTextItem* numberItem = textStarting(page, number.isEmpty() ? QStringLiteral("\x01") : number);
        const SheetTextItem* association = textStarting(page, QStringLiteral("— ") + l10n->sheetMedicalAssociation());
        // Label and association appear exactly when there is a number after trimming, so neither
        // can be printed alone.
        ASSERT_EQ(label != nullptr, !number.isEmpty());
        ASSERT_EQ(association != nullptr, !number.isEmpty());
        if (number.isEmpty())
            continue;
        ASSERT_TRUE(numberItem);
        EXPECT_EQ(numberItem->text, number);
        EXPECT_EQ(numberItem->direction, Qt::LeftToRight);
        EXPECT_EQ(numberItem->font.weight(), fonts.bold.weight());
        EXPECT_EQ(numberItem->color, sheet::ink);
        EXPECT_EQ(label->color, sheet::muted);
        // An English label keeps its punctuation in place inside the row.
        EXPECT_EQ(label->direction, QLatin1String(c.language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // Right to left: label, number, association, a space apart.
        EXPECT_GT(label->rect.left(), numberItem->rect.right());
        EXPECT_GT(numberItem->rect.left(), association->rect.right());
        EXPECT_NEAR(label->rect.right(), contentRight(), 1e-6);
    }
    // The loop compares the page with the catalogue's own texts and would accept any wording;
    // these two literals fix the wording itself.
    EXPECT_EQ(catalogue("en")->sheetClinicRegistrationLabel(), QStringLiteral("Clinic registration no."));
    EXPECT_EQ(catalogue("ar")->sheetMedicalAssociation(), QStringLiteral("نقابة أطباء العراق"));
}

// Where the parts of one footer band ended up. The text pointers refer to items of page, so page
// is filled before they are looked up and must outlive them. A part that was not printed stays
// null, or an empty rectangle.
struct Band {
    QRectF logo;
    QRectF qr;
    const SheetTextItem* caption = nullptr;
    const SheetTextItem* address = nullptr;
    const SheetTextItem* label = nullptr;
    const SheetTextItem* number = nullptr;
    SheetPage page;
};

Band layBand(Qt::LayoutDirection direction, std::optional<QString> address, std::optional<QString> number)
{
    const SheetFonts fonts = test::sheetFonts();
    const bool rtl = direction == Qt::RightToLeft;
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new argument has to be put in its declared place.
    SheetFooterBandArgs args{.addressLabel = rtl ? QStringLiteral("العنوان") : QStringLiteral("Address"),
                             .associationName = rtl ? QStringLiteral("نقابة أطباء العراق")
                                                    : QStringLiteral("Iraqi Medical Association"),
                             .bold = fonts.bold,
                             .brandLogoSvg = sheetBrandLogoSvg(),
                             .clinicAddress = std::move(address),
                             .registrationLabel = rtl ? QStringLiteral("رقم إجازة العيادة")
                                                      : QStringLiteral("Clinic registration no."),
                             .registrationNumber = std::move(number),
                             .regular = fonts.regular,
                             .verifyCaption = rtl ? QStringLiteral("امسح للتحقق") : QStringLiteral("Scan to verify"),
                             .verifyUrl = QStringLiteral("https://links.example/mr/tok/"),
                             .textDirection = direction};
    Band band;
    // The page's own direction is the other one: the band keeps its own.
    band.page = layOut({sheetFooterBand(args)}, rtl ? Qt::LeftToRight : Qt::RightToLeft);
    const auto svgs = itemsOf<SheetSvgItem>(band.page);
    const auto qrs = itemsOf<SheetQrItem>(band.page);
    // ASSERT macros need a function returning void, so this helper only records the failure and
    // goes on; the empty checks below keep it from indexing an empty list.
    EXPECT_EQ(svgs.size(), 1u);
    EXPECT_EQ(qrs.size(), 1u);
    if (!svgs.empty())
        band.logo = svgs[0]->rect;
    if (!qrs.empty())
        band.qr = qrs[0]->rect;
    band.caption = textStarting(band.page, args.verifyCaption);
    band.address = textStarting(band.page, args.addressLabel + u':');
    band.label = textStarting(band.page, args.registrationLabel + u':');
    // The number has no fixed text to search for, so it is found by style: bold at 7 pt. The Latin
    // brand name has the same style and is excluded by its text.
    if (band.label)
        for (const SheetTextItem* t : texts(band.page))
            if (t->font.weight() == fonts.bold.weight() && t->font.pointSizeF() == 7 && t->text != QLatin1String("Orvessa"))
                band.number = t;
    return band;
}

TEST(SheetFooterBandTest, ColumnsFromTheStartSideWithTheCodeAndCaptionAtTheEndSideEdge)
{
    const double left = kMargin;
    const double right = contentRight();
    for (const Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = dir == Qt::RightToLeft;
        const Band band = layBand(dir, rtl ? QStringLiteral("بغداد، المنصور، شارع 14") : QStringLiteral("Baghdad, Street 14"),
                                  QStringLiteral("IQ-BGD-2231"));
        // Brand column 50 wide at the start side, logo 22 x 22 centred in it.
        EXPECT_EQ(band.logo.size(), QSizeF(22, 22));
        // Half of the 50 wide column is 25, so the logo's centre is at 399.53 - 25 = 374.53 right
        // to left and at 20 + 25 = 45 left to right.
        EXPECT_NEAR(band.logo.center().x(), rtl ? right - 25 : left + 25, 1e-6) << rtl;
        EXPECT_NEAR(band.logo.top(), kMargin, 1e-6);
        const SheetTextItem* latinName = textStarting(band.page, QStringLiteral("Orvessa"));
        const SheetTextItem* arabicName = textStarting(band.page, QStringLiteral("أورفيسا"));
        ASSERT_TRUE(latinName && arabicName);
        EXPECT_NEAR(latinName->rect.center().x(), band.logo.center().x(), 1e-6);
        // The brand column stacks downwards: the logo ends at 20 + 22 = 42, the Latin name starts
        // 4 lower at 46, and the Arabic name follows 1 below it.
        EXPECT_NEAR(latinName->rect.top(), band.logo.bottom() + 4, 1e-6);
        EXPECT_NEAR(arabicName->rect.top(), latinName->rect.bottom() + 1, 1e-6);
        EXPECT_EQ(latinName->font.pointSizeF(), 7);
        EXPECT_EQ(arabicName->font.pointSizeF(), 6.5);

        // Verify column 58 wide at the end side; the code 6.5 from its
        // end-side edge, the caption aligned to that edge, 4 below.
        EXPECT_EQ(band.qr.size(), QSizeF(32, 32));
        EXPECT_NEAR(band.qr.top(), kMargin, 1e-6);
        // The end side is the left edge on a right-to-left band, where the code runs from 26.5 to
        // 58.5; left to right its right edge is at 399.53 - 6.5 = 393.03.
        if (rtl)
            EXPECT_NEAR(band.qr.left(), left + 6.5, 1e-6);
        else
            EXPECT_NEAR(band.qr.right(), right - 6.5, 1e-6);
        ASSERT_TRUE(band.caption);
        EXPECT_NEAR(band.caption->rect.top(), band.qr.bottom() + 4, 1e-6);
        // The caption touches the edge itself, so it does not share the code's inset of 6.5.
        if (rtl)
            EXPECT_NEAR(band.caption->rect.left(), left, 1e-6);
        else
            EXPECT_NEAR(band.caption->rect.right(), right, 1e-6);
        EXPECT_EQ(band.caption->direction, dir);

        // The clinic column between them, 12 from each.
        const double clinicStart = rtl ? right - 62 : left + 62;
        ASSERT_TRUE(band.address && band.label && band.number);
        EXPECT_EQ(band.address->direction, dir);
        EXPECT_NEAR(rtl ? band.address->rect.right() : band.address->rect.left(), clinicStart, 1e-6);
        EXPECT_NEAR(rtl ? band.label->rect.right() : band.label->rect.left(), clinicStart, 1e-6);
        EXPECT_EQ(band.address->font.pointSizeF(), 8.5);
        EXPECT_EQ(band.label->font.pointSizeF(), 7);
        EXPECT_EQ(band.number->text, QStringLiteral("IQ-BGD-2231"));
        EXPECT_EQ(band.number->direction, Qt::LeftToRight);
        // Label and number differ in weight and may not have the same top, so the higher of the
        // two is measured against the address, with half a point of tolerance.
        EXPECT_NEAR(std::min(band.label->rect.top(), band.number->rect.top()), band.address->rect.bottom() + 4, 0.5);
        if (rtl)
            EXPECT_LT(band.number->rect.right(), band.label->rect.left());
        else
            EXPECT_GT(band.number->rect.left(), band.label->rect.right());
        // Whatever is neither the caption nor a brand name has to stay inside the clinic column,
        // the association name included. Its end is 58 + 12 = 70 from the end side: 90 right to
        // left, 329.53 left to right.
        for (const SheetTextItem* t : texts(band.page)) {
            const double end = rtl ? left + 58 + 12 : right - 58 - 12;
            if (t != band.caption && t != latinName && t != arabicName) {
                EXPECT_GE(t->rect.left(), (rtl ? end : left + 62) - 1e-6) << t->text.toStdString();
                EXPECT_LE(t->rect.right(), (rtl ? right - 62 : end) + 1e-6) << t->text.toStdString();
            }
        }
    }
}

TEST(SheetFooterBandTest, ALatinAddressReadsLeftToRightOnARightToLeftBand)
{
    const Band band = layBand(Qt::RightToLeft, QStringLiteral("  Baghdad, Al-Mansour, Street 14 "),
                              QStringLiteral("IQ-BGD-2231"));
    ASSERT_TRUE(band.address && band.label);
    EXPECT_EQ(band.address->text, QStringLiteral("العنوان: Baghdad, Al-Mansour, Street 14"));
    // The line begins with the Arabic label and still runs left to right, so the direction follows
    // the address and not the first letters of the printed line.
    EXPECT_EQ(band.address->direction, Qt::LeftToRight);
    // Running left to right, the address starts at the column's left edge, 20 + 58 + 12 = 90,
    // which is the end side of this band.
    EXPECT_NEAR(band.address->rect.left(), kMargin + 58 + 12, 1e-6);
    // The registration row stays right to left, from the column's right.
    EXPECT_EQ(band.label->direction, Qt::RightToLeft);
    EXPECT_NEAR(band.label->rect.right(), contentRight() - 62, 1e-6);

    // An Arabic address on a left-to-right band reads right to left.
    const Band english = layBand(Qt::LeftToRight, QStringLiteral("بغداد، المنصور"), std::nullopt);
    ASSERT_TRUE(english.address);
    EXPECT_EQ(english.address->direction, Qt::RightToLeft);
    // Here the clinic column ends 58 + 12 = 70 before the right edge, at 329.53, and the Arabic
    // address is set flush against it.
    EXPECT_NEAR(english.address->rect.right(), contentRight() - 70, 1e-6);
    EXPECT_FALSE(english.label);
}

TEST(SheetFooterBandTest, WithoutAddressAndNumberTheClinicColumnIsEmptyButBrandAndCodeStay)
{
    // Absent values and values of blanks or line breaks must give the same band.
    for (const auto& [address, number] : {std::pair<std::optional<QString>, std::optional<QString>>{std::nullopt, std::nullopt},
                                          {QStringLiteral("  "), QStringLiteral(" \n ")}}) {
        const Band band = layBand(Qt::RightToLeft, address, number);
        EXPECT_FALSE(band.address);
        EXPECT_FALSE(band.label);
        // Comparing the whole list of texts also shows that the association name goes away
        // together with the number.
        EXPECT_EQ(textsOf(band.page),
                  (QStringList{QStringLiteral("Orvessa"), QStringLiteral("أورفيسا"), QStringLiteral("امسح للتحقق")}));
        EXPECT_EQ(band.qr.size(), QSizeF(32, 32));
        EXPECT_FALSE(band.logo.isEmpty());
    }
}

TEST(SheetBrandCreditTest, LogoThenNameAndWebAddressLeftToRight)
{
    const SheetFonts fonts = test::sheetFonts();
    for (const Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        // The same left-to-right picture is expected in both page directions: the logo at the left
        // and the text 3 to the right of it.
        const SheetPage page =
            layOut({sheetBrandCredit(fonts.regular, sheetBrandLogoSvg(), QStringLiteral("orvessa.example"))}, dir);
        const auto logo = itemsOf<SheetSvgItem>(page);
        ASSERT_EQ(logo.size(), 1u);
        EXPECT_EQ(logo[0]->rect.size(), QSizeF(11.05, 11.05));
        const auto shown = texts(page);
        // Name, separator and web address are one text item, so they cannot be reordered on a
        // right-to-left page.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->text, QStringLiteral("Orvessa · orvessa.example"));
        EXPECT_EQ(shown[0]->color, sheet::muted);
        EXPECT_EQ(shown[0]->font.pointSizeF(), 6.5);
        EXPECT_NEAR(shown[0]->rect.left(), logo[0]->rect.right() + 3, 1e-6);
        EXPECT_NEAR(shown[0]->rect.center().y(), logo[0]->rect.center().y(), 1e-6);
    }
    // With no web address the separator goes as well, and the name stands alone.
    const SheetPage bare = layOut({sheetBrandCredit(fonts.regular, sheetBrandLogoSvg(), QString())});
    EXPECT_EQ(textsOf(bare), QStringList{QStringLiteral("Orvessa")});
}

TEST(SheetBrandLogoTest, TheBundledLogoIsReadOnceAndDrawable)
{
    // QByteArray copies share one buffer until one is changed, so equal constData pointers mean
    // that both calls returned the same cached bytes. Keeping this copy alive stops the address
    // from being reused by a second read.
    const QByteArray first = sheetBrandLogoSvg();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("<svg"));
    // The same bytes, not a second read.
    EXPECT_EQ(sheetBrandLogoSvg().constData(), first.constData());
}

TEST(PrintedAgeTextTest, YearsWithTheSheetsWordMonthsByTheCataloguesPlural)
{
    const auto en = catalogue("en");
    const auto ar = catalogue("ar");
    struct Case {
        std::optional<int> value;
        bool months;
        const AppLocalizations* l10n;
        std::optional<QString> expected;
    };
    // The caller supplies the word for years, which is printed after the number without any plural
    // form; months ignore it and take their text from the catalogue.
    const QString years = QStringLiteral("years");
    const QString sana = QStringLiteral("سنة");
    // No value gives no text in either unit. The Arabic months cover the plural forms: 1 and 2 are
    // words without a digit, 3 to 10 take one noun form, and 11, 100 and 0 take another. Zero is a
    // real age of 0 months and is printed.
    const Case cases[] = {
        {std::nullopt, false, en.get(), std::nullopt},
        {std::nullopt, true, ar.get(), std::nullopt},
        {42, false, en.get(), QStringLiteral("42 years")},
        {1, false, ar.get(), QStringLiteral("1 سنة")},
        {1, true, en.get(), QStringLiteral("1 month")},
        {3, true, en.get(), QStringLiteral("3 months")},
        {0, true, en.get(), QStringLiteral("0 months")},
        {1, true, ar.get(), QStringLiteral("شهر واحد")},
        {2, true, ar.get(), QStringLiteral("شهران")},
        {3, true, ar.get(), QStringLiteral("3 أشهر")},
        {10, true, ar.get(), QStringLiteral("10 أشهر")},
        {11, true, ar.get(), QStringLiteral("11 شهراً")},
        {100, true, ar.get(), QStringLiteral("100 شهراً")},
        {0, true, ar.get(), QStringLiteral("0 شهراً")},
    };
    for (const Case& c : cases) {
        // Comparing the pointer with the Arabic catalogue picks the matching word for years, so a
        // case for a third language would need its own word here.
        const QString& word = c.l10n == ar.get() ? sana : years;
        EXPECT_EQ(printedAgeText(c.value, c.months, *c.l10n, word), c.expected)
            << c.value.value_or(-1) << " months " << c.months << " " << c.l10n->localeName().toStdString();
    }
}

} // namespace
} // namespace orv
