// The control kit of the design system on its page background.
#include "gallery.h"

#include "core/locale/locale_cubit.h"
#include "core/platform/preference_store.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_chips.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/shared_controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// The row joins the column before it is filled, so widgets added to it later get the window as
// their parent and need none at construction. The column owns the row.
QHBoxLayout* row(QVBoxLayout* column)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    column->addLayout(line);
    return line;
}

// Installs the column as the layout of the window. A widget can have only one layout, so call this
// once per window, before any row.
QVBoxLayout* page(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    return column;
}

// Call this last. It adds a stretch to the end of each row and of the column, which packs the
// controls at the start; a row added afterwards would get none and would sit below the column's
// stretch.
void finish(QVBoxLayout* column)
{
    // An item that holds a widget or a spacer has no layout, so the cast gives null and the item
    // is skipped. Stretching a row adds to that row and not to the column, so the count stays
    // right during the loop.
    for (int i = 0; i < column->count(); ++i)
        if (auto* line = qobject_cast<QHBoxLayout*>(column->itemAt(i)->layout()))
            line->addStretch();
    column->addStretch();
}

// Qv2RowButton takes a primary and a secondary kind, both optional. The first row sets the primary
// and leaves the secondary empty, and the second row does the reverse.
const Register buttons(QStringLiteral("qv2-buttons"), {760, 260}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    auto* primaries = row(column);
    for (auto kind : {Qv2PrimaryKind::green, Qv2PrimaryKind::amber, Qv2PrimaryKind::outline, Qv2PrimaryKind::dark})
        primaries->addWidget(new Qv2RowButton(look.pick(QStringLiteral("Call next"), QStringLiteral("استدعاء التالي")),
                                              kind, std::nullopt, [] {}));
    auto* secondaries = row(column);
    for (auto kind : {Qv2SecondaryKind::ghost, Qv2SecondaryKind::danger, Qv2SecondaryKind::attention})
        secondaries->addWidget(new Qv2RowButton(look.pick(QStringLiteral("Skip"), QStringLiteral("تخطي")), std::nullopt,
                                                kind, [] {}));
    // A primary button that shares the row of the secondary ones. Busy is set after construction,
    // so the green style can be compared with the idle green button above.
    auto* busy = new Qv2RowButton(look.pick(QStringLiteral("Saving"), QStringLiteral("جارٍ الحفظ")),
                                  Qv2PrimaryKind::green, std::nullopt, [] {});
    busy->setBusy(true);
    secondaries->addWidget(busy);
    auto* icons = row(column);
    // The two refresh buttons differ only in the last flag, so both of its forms stand side by
    // side.
    icons->addWidget(new Qv2RefreshButton(look.pick(QStringLiteral("Refresh"), QStringLiteral("تحديث")), [] {}, false));
    icons->addWidget(new Qv2RefreshButton(look.pick(QStringLiteral("Refresh"), QStringLiteral("تحديث")), [] {}, true));
    icons->addWidget(new Qv2VitalsButton(look.pick(QStringLiteral("Add vitals"), QStringLiteral("إضافة العلامات الحيوية")), [] {}));
    finish(column);
});

const Register chips(QStringLiteral("qv2-chips"), {760, 240}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    auto* status = row(column);
    // Each pill is paired with a pointer to a Qv2Palette member and not with a colour, so nothing
    // in this table is tied to the light or the dark look.
    const std::pair<QString, Qv2PillColor::Role> pills[] = {
        {look.pick(QStringLiteral("Waiting"), QStringLiteral("بالانتظار")), &Qv2Palette::pillAmber},
        {look.pick(QStringLiteral("With doctor"), QStringLiteral("مع الطبيب")), &Qv2Palette::pillBlue},
        {look.pick(QStringLiteral("Paid"), QStringLiteral("مدفوع")), &Qv2Palette::pillPaid},
        {look.pick(QStringLiteral("Cancelled"), QStringLiteral("ملغى")), &Qv2Palette::pillRed},
        {look.pick(QStringLiteral("Lab"), QStringLiteral("مختبر")), &Qv2Palette::pillTeal},
        {look.pick(QStringLiteral("Draft"), QStringLiteral("مسودة")), &Qv2Palette::pillNeutral},
    };
    for (const auto& [label, pill] : pills)
        status->addWidget(new Qv2StatusPill(label, pill, 12));
    auto* counts = row(column);
    // The pairs must all have one type for the braced list to compile, which is why each number is
    // cast to qint64. The values go from one digit to four, so the chip is seen at several widths.
    for (const auto& [n, pill] : {std::pair{qint64(3), &Qv2Palette::greenChip}, std::pair{qint64(12), &Qv2Palette::amberChip},
                                  std::pair{qint64(1250), &Qv2Palette::neutralChip}})
        counts->addWidget(new Qv2CountChip(n, pill));
    // Same size arguments with one digit and with two, which shows how the number sits in the
    // badge in both cases.
    counts->addWidget(new Qv2NumBadge(7, &Qv2Palette::numNeutral, 28, 13));
    counts->addWidget(new Qv2NumBadge(42, &Qv2Palette::numMuted, 28, 13));
    auto* times = row(column);
    // The times are finished texts, with Arabic digits already written in the Arabic strings;
    // nothing is computed from a clock, so the page looks the same at any hour.
    times->addWidget(new Qv2TimeChip(look.pick(QStringLiteral("10:45 AM"), QStringLiteral("١٠:٤٥ ص")), &Qv2Palette::pillNeutral));
    times->addWidget(new Qv2TimeChip(look.pick(QStringLiteral("12 min"), QStringLiteral("١٢ دقيقة")), &Qv2Palette::pillAmber));
    times->addWidget(new Qv2TimeText(look.pick(QStringLiteral("2 h ago"), QStringLiteral("قبل ساعتين")), &Qv2Palette::muted));
    finish(column);
});

// These pills go straight into the column and not into rows. There is no row for finish to
// stretch, so the column gets its own stretch at the end.
const Register actionPills(QStringLiteral("qv2-action-pills"), {420, 330}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    // The filled pill takes real colours, made from the brand constants, with the third being the
    // first at 0.3 opacity. The tint, outline and text pills below take palette members instead.
    column->addWidget(new Qv2FilledPill(look.pick(QStringLiteral("WhatsApp"), QStringLiteral("واتساب")),
                                        QColor::fromRgba(brand::messaging), QColor::fromRgba(brand::messagingHover),
                                        withOpacity(QColor::fromRgba(brand::messaging), 0.3), [] {},
                                        QStringLiteral("message-circle")));
    column->addWidget(new Qv2TintPill(look.pick(QStringLiteral("Call"), QStringLiteral("اتصال")), QStringLiteral("phone"),
                                      &Qv2Palette::docCardBg, &Qv2Palette::pickerRowSelBg, &Qv2Palette::navActiveText,
                                      &Qv2Palette::docCardBorder, [] {}));
    column->addWidget(new Qv2OutlinePill(look.pick(QStringLiteral("Copy number"), QStringLiteral("نسخ الرقم")),
                                         QStringLiteral("copy"), &Qv2Palette::muted, [] {}));
    column->addWidget(new Qv2TextPill(look.pick(QStringLiteral("Cancel"), QStringLiteral("إلغاء")), &Qv2Palette::muted, [] {}, true));
    column->addStretch();
});

// Shows the header in three forms: with a count, with a count and a trailing widget, and with
// neither. The last number is 0 for the first header and 8 for the ones that follow another.
const Register sectionHeaders(QStringLiteral("qv2-section-header"), {640, 200}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    column->addWidget(new Qv2SectionHeader(QColor::fromRgba(brand::primary),
                                           look.pick(QStringLiteral("In the clinic"), QStringLiteral("في العيادة")),
                                           Qv2SectionHeader::Count{4, &Qv2Palette::greenChip}, 0));
    column->addWidget(new Qv2SectionHeader(QColor::fromRgba(brand::amber),
                                           look.pick(QStringLiteral("Waiting"), QStringLiteral("بالانتظار")),
                                           Qv2SectionHeader::Count{11, &Qv2Palette::amberChip}, 8,
                                           new Qv2RefreshButton(QString(), [] {}, false)));
    // The accent is a palette member here, whereas the two headers above pass a fixed brand
    // colour; the header accepts both. An empty optional stands for no count.
    column->addWidget(new Qv2SectionHeader(&Qv2Palette::muted, look.pick(QStringLiteral("Done"), QStringLiteral("منتهية")),
                                           std::nullopt, 8));
    column->addStretch();
});

const Register sharedControls(QStringLiteral("shared-controls"), {640, 260}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    auto* brandRow = row(column);
    brandRow->addWidget(new OrvessaLogo(56, 14, true, 0.9));
    // Neither the store nor the cubit has a parent, so this page must free them itself. The cubit
    // is built on a reference to the store, and the pill on a reference to the cubit, so both have
    // to last as long as the pill.
    auto* preferences = new MemoryPreferenceStore;
    auto* locale = new LocaleCubit(*preferences);
    // Set before the pill is built, so the pill starts out in the language of the look.
    locale->setLocale(look.locale());
    auto* pill = new LanguagePill(*locale);
    // Tied to the pill because it is the widget that uses them. The cubit goes first, since it
    // refers to the store.
    QObject::connect(pill, &QObject::destroyed, [locale, preferences] {
        delete locale;
        delete preferences;
    });
    brandRow->addWidget(pill);
    // The selected side follows the look: a light look gives leftSelected true and marks Light, a
    // dark one marks Dark.
    brandRow->addWidget(new SegmentedPill(SegmentedPill::Options{
        .leftLabel = look.pick(QStringLiteral("Light"), QStringLiteral("فاتح")),
        .rightLabel = look.pick(QStringLiteral("Dark"), QStringLiteral("داكن")),
        .leftSelected = !look.dark,
        .leftIcon = QStringLiteral("sun"),
        .rightIcon = QStringLiteral("moon"),
    }));
    auto* navigation = row(column);
    navigation->addWidget(new AppBackButton([] {}, true, 18, 36));
    navigation->addWidget(new AppBackButton([] {}, false, 18, 36));
    navigation->addWidget(new DiagnosticsCornerButton);
    // The version comes from a callback with a fixed text, so the label does not change with the
    // build.
    navigation->addWidget(new AppVersionLabel(nullptr, [] { return QStringLiteral("1.4.0+12"); }));
    finish(column);
});

// The error state is the only item and no stretch is added, so it has the whole column to place
// itself in.
const Register errorState(QStringLiteral("error-state"), {520, 320}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    column->addWidget(new Qv2ErrorState(std::nullopt,
                                        look.pick(QStringLiteral("Could not load the queue"),
                                                  QStringLiteral("تعذّر تحميل الطابور")),
                                        look.pick(QStringLiteral("No internet connection."),
                                                  QStringLiteral("لا يوجد اتصال بالإنترنت.")),
                                        [] {}));
});

} // namespace
} // namespace orv::gallery
