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

QHBoxLayout* row(QVBoxLayout* column)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    column->addLayout(line);
    return line;
}

QVBoxLayout* page(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    return column;
}

void finish(QVBoxLayout* column)
{
    for (int i = 0; i < column->count(); ++i)
        if (auto* line = qobject_cast<QHBoxLayout*>(column->itemAt(i)->layout()))
            line->addStretch();
    column->addStretch();
}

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
    auto* busy = new Qv2RowButton(look.pick(QStringLiteral("Saving"), QStringLiteral("جارٍ الحفظ")),
                                  Qv2PrimaryKind::green, std::nullopt, [] {});
    busy->setBusy(true);
    secondaries->addWidget(busy);
    auto* icons = row(column);
    icons->addWidget(new Qv2RefreshButton(look.pick(QStringLiteral("Refresh"), QStringLiteral("تحديث")), [] {}, false));
    icons->addWidget(new Qv2RefreshButton(look.pick(QStringLiteral("Refresh"), QStringLiteral("تحديث")), [] {}, true));
    icons->addWidget(new Qv2VitalsButton(look.pick(QStringLiteral("Add vitals"), QStringLiteral("إضافة العلامات الحيوية")), [] {}));
    finish(column);
});

const Register chips(QStringLiteral("qv2-chips"), {760, 240}, [](QWidget& window, const Look& look) {
    const Qv2Palette colors(look.dark);
    auto* column = page(window);
    auto* status = row(column);
    const std::pair<QString, Qv2Pill> pills[] = {
        {look.pick(QStringLiteral("Waiting"), QStringLiteral("بالانتظار")), colors.pillAmber()},
        {look.pick(QStringLiteral("With doctor"), QStringLiteral("مع الطبيب")), colors.pillBlue()},
        {look.pick(QStringLiteral("Paid"), QStringLiteral("مدفوع")), colors.pillPaid()},
        {look.pick(QStringLiteral("Cancelled"), QStringLiteral("ملغى")), colors.pillRed()},
        {look.pick(QStringLiteral("Lab"), QStringLiteral("مختبر")), colors.pillTeal()},
        {look.pick(QStringLiteral("Draft"), QStringLiteral("مسودة")), colors.pillNeutral()},
    };
    for (const auto& [label, pill] : pills)
        status->addWidget(new Qv2StatusPill(label, pill, 12));
    auto* counts = row(column);
    for (const auto& [n, pill] : {std::pair{qint64(3), colors.greenChip()}, std::pair{qint64(12), colors.amberChip()},
                                  std::pair{qint64(1250), colors.neutralChip()}})
        counts->addWidget(new Qv2CountChip(n, pill));
    const Qv2Pill num = colors.numNeutral();
    counts->addWidget(new Qv2NumBadge(7, num.bg, num.fg, 28, 13));
    const Qv2Pill muted = colors.numMuted();
    counts->addWidget(new Qv2NumBadge(42, muted.bg, muted.fg, 28, 13));
    auto* times = row(column);
    times->addWidget(new Qv2TimeChip(look.pick(QStringLiteral("10:45 AM"), QStringLiteral("١٠:٤٥ ص")), colors.pillNeutral()));
    times->addWidget(new Qv2TimeChip(look.pick(QStringLiteral("12 min"), QStringLiteral("١٢ دقيقة")), colors.pillAmber()));
    times->addWidget(new Qv2TimeText(look.pick(QStringLiteral("2 h ago"), QStringLiteral("قبل ساعتين")), colors.muted()));
    finish(column);
});

const Register actionPills(QStringLiteral("qv2-action-pills"), {420, 330}, [](QWidget& window, const Look& look) {
    const Qv2Palette colors(look.dark);
    auto* column = page(window);
    column->addWidget(new Qv2FilledPill(look.pick(QStringLiteral("WhatsApp"), QStringLiteral("واتساب")),
                                        QColor::fromRgba(brand::messaging), QColor::fromRgba(brand::messagingHover),
                                        withOpacity(QColor::fromRgba(brand::messaging), 0.3), [] {},
                                        QStringLiteral("message-circle")));
    column->addWidget(new Qv2TintPill(look.pick(QStringLiteral("Call"), QStringLiteral("اتصال")), QStringLiteral("phone"),
                                      colors.docCardBg(), colors.pickerRowSelBg(), colors.navActiveText(),
                                      colors.docCardBorder(), [] {}));
    column->addWidget(new Qv2OutlinePill(look.pick(QStringLiteral("Copy number"), QStringLiteral("نسخ الرقم")),
                                         QStringLiteral("copy"), colors.muted(), std::nullopt, [] {}));
    column->addWidget(new Qv2TextPill(look.pick(QStringLiteral("Cancel"), QStringLiteral("إلغاء")), colors.muted(), [] {}, true));
    column->addStretch();
});

const Register sectionHeaders(QStringLiteral("qv2-section-header"), {640, 200}, [](QWidget& window, const Look& look) {
    const Qv2Palette colors(look.dark);
    auto* column = page(window);
    column->addWidget(new Qv2SectionHeader(QColor::fromRgba(brand::primary),
                                           look.pick(QStringLiteral("In the clinic"), QStringLiteral("في العيادة")),
                                           Qv2SectionHeader::Count{4, colors.greenChip()}, 0));
    column->addWidget(new Qv2SectionHeader(QColor::fromRgba(brand::amber),
                                           look.pick(QStringLiteral("Waiting"), QStringLiteral("بالانتظار")),
                                           Qv2SectionHeader::Count{11, colors.amberChip()}, 8,
                                           new Qv2RefreshButton(QString(), [] {}, false)));
    column->addWidget(new Qv2SectionHeader(colors.muted(), look.pick(QStringLiteral("Done"), QStringLiteral("منتهية")),
                                           std::nullopt, 8));
    column->addStretch();
});

const Register sharedControls(QStringLiteral("shared-controls"), {640, 260}, [](QWidget& window, const Look& look) {
    auto* column = page(window);
    auto* brandRow = row(column);
    brandRow->addWidget(new OrvessaLogo(56, 14, true, 0.9));
    auto* preferences = new MemoryPreferenceStore;
    auto* locale = new LocaleCubit(*preferences);
    locale->setLocale(look.locale());
    auto* pill = new LanguagePill(*locale);
    QObject::connect(pill, &QObject::destroyed, [locale, preferences] {
        delete locale;
        delete preferences;
    });
    brandRow->addWidget(pill);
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
    navigation->addWidget(new AppVersionLabel(nullptr, [] { return QStringLiteral("1.4.0+12"); }));
    finish(column);
});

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
