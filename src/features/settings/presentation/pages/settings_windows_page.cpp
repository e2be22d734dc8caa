/*
 * Builds the Settings tab as a fixed header over a scrolling column of section cards, and keeps
 * its texts in step with language and theme. The constructor creates rows without texts and stores
 * functions that look the texts up; refresh() runs those functions at the end of construction and
 * again on a locale or palette change. Capabilities decide which manager rows are visible. Signing
 * out goes through a confirmation dialog to the sign-in holder, whose warning state comes back as
 * a snackbar.
 */
#include "features/settings/presentation/pages/settings_windows_page.h"

#include "features/settings/presentation/widgets/settings_clinic_row.h"
#include "features/settings/presentation/widgets/settings_logout_dialog.h"
#include "features/settings/presentation/widgets/settings_row.h"
#include "features/settings/presentation/widgets/settings_segmented.h"

#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/entry/clinic_selection.h"
#include "features/auth/presentation/entry/auth_bloc.h"

#include "core/l10n/app_localizations.h"
#include "core/navigation/app_routes.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/updater/check_for_updates_button.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/qv2_section_header.h"
#include "core/widgets/shared_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace orv {

namespace {

// Shared by the header and the column so their edges line up. In a 1000 pixel wide area the 32
// pixel margins leave 936, and both stop at 760.
constexpr int kMaxColumnWidth = 760;

// Both parameters are taken by value because the coroutine outlives its caller while the dialog is
// open. The guarded pointer turns null if the page is destroyed meanwhile, and the shared pointer
// keeps the holder valid for the isClosed() check.
QCoro::Task<> askAndSignOut(QPointer<SettingsWindowsPage> page, std::shared_ptr<AuthBloc> auth)
{
    const bool confirmed = co_await showSettingsLogoutConfirm(page.data());
    // The page's own holder, not anything the dialog saw.
    if (confirmed && page && !auth->isClosed())
        auth->add(LogoutRequested{});
}

} // namespace

// Needs auth, prefs, locale and theme set, since they are dereferenced here without a check;
// account, push and updater may be empty. The order matters: rows first, then their texts and
// sections, then capabilities and the first refresh.
SettingsWindowsPage::SettingsWindowsPage(SettingsPageDeps deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps))
{
    setObjectName(QStringLiteral("SettingsWindowsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The fixed header, over the column.
    auto* headerHost = new QWidget(this);
    auto* headerHostRow = new QHBoxLayout(headerHost);
    headerHostRow->setContentsMargins(32, 26, 32, 14);
    auto* header = new QWidget(headerHost);
    header->setMaximumWidth(kMaxColumnWidth);
    headerHostRow->addWidget(header, 1);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(4);
    title_ = new QLabel(header);
    subtitle_ = new QLabel(header);
    for (QLabel* l : {title_, subtitle_}) {
        // Keeps a label from interpreting its text as rich text.
        l->setTextFormat(Qt::PlainText);
        headerTexts->addWidget(l);
    }
    headerRow->addLayout(headerTexts, 1);
    auto* help = new HelpSupportIconButton(44, deps_.help, header);
    help->setObjectName(QStringLiteral("settingsHelpButton"));
    headerRow->addWidget(help, 0, Qt::AlignVCenter);
    outer->addWidget(headerHost);

    // The scrolling column.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the host stay unfilled so the background drawn in paintEvent() shows
    // through.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* host = new QWidget(scroll_);
    host->setAutoFillBackground(false);
    auto* hostRow = new QHBoxLayout(host);
    hostRow->setContentsMargins(32, 0, 32, 32);
    auto* column = new QWidget(host);
    column->setMaximumWidth(kMaxColumnWidth);
    hostRow->addWidget(column, 1, Qt::AlignTop);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    scroll_->setWidget(host);
    // Repeated because QScrollArea::setWidget() turns auto-fill on for the widget it receives.
    host->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);

    // Makes a tap handler for one route. The location is copied into it, while deps_.push is read
    // at tap time; with no push function the tap does nothing.
    auto push = [this](const QString& location) {
        return [this, location] {
            if (deps_.push)
                deps_.push(location, {});
        };
    };
    auto named = [](SettingsRow* row, const char* name) {
        row->setObjectName(QLatin1String(name));
        return row;
    };
    auto plainRow = [&](const char* name, const char* icon, std::function<void()> onTap) {
        return named(new SettingsRow({.icon = QLatin1String(icon), .onTap = std::move(onTap)}), name);
    };
    // The row itself is not tappable here, so input belongs to the control at its end.
    auto trailingRow = [&](const char* name, const char* icon, QWidget* trailing) {
        return named(new SettingsRow({.icon = QLatin1String(icon), .trailing = trailing, .tappable = false}), name);
    };
    // Adds a header and a card to the column in call order. The header starts with an empty text,
    // and its label function is stored for refresh() to fill in.
    auto section = [&](std::function<QString()> label, bool danger, QList<SettingsRow*> rows) {
        const QColor dot = danger ? Qv2Palette::of(this).danger() : QColor::fromRgba(brand::primary);
        auto* head = new Qv2SectionHeader(dot, QString(), std::nullopt, 14, nullptr, column);
        sections_.push_back({head, std::move(label)});
        col->addWidget(head);
        auto* card = new SettingsCard(std::move(rows), column);
        cards_.push_back(card);
        col->addWidget(card);
    };
    // The account holder is checked at tap time; without one, the row does not open the clinic
    // switch.
    clinicRow_ = new SettingsClinicRow(deps_.prefs, [this] {
        if (deps_.account)
            openClinicSwitch(*deps_.account, deps_.push);
    });
    auto* contacts = plainRow("settingsContactsRow", "contact", push(AppRoutes::contacts));
    auto* templates = plainRow("settingsReportTemplatesRow", "file-text", push(AppRoutes::reportTemplates));
    clinicalData_ = plainRow("settingsClinicalDataRow", "database", push(AppRoutes::clinicalSettings));
    staff_ = plainRow("settingsStaffRow", "users", push(AppRoutes::clinicMembers));
    roles_ = plainRow("settingsRolesRow", "shield-check", push(AppRoutes::clinicRoles));
    // Hidden explicitly so that showing the page does not reveal them; readCapabilities() later
    // shows those the role permits.
    for (SettingsRow* r : {clinicalData_, staff_, roles_})
        r->hide();
    auto* language = trailingRow("settingsLanguageRow", "languages", new LanguageSegmented(*deps_.locale));
    auto* appearance = trailingRow("settingsAppearanceRow", "sun-moon", new ThemeSegmented(*deps_.theme));
    auto* paper = trailingRow("settingsPaperSizeRow", "printer", new PaperSizeSegmented(deps_.paperSize));
    auto* helpRow = plainRow("settingsHelpRow", "headset", [this] { showHelpSupportSheet(this, deps_.help); });
    auto* diagnostics = plainRow("settingsDiagnosticsRow", "activity", push(AppRoutes::diagnostics));
    auto* signOut = named(new SettingsRow({.icon = QStringLiteral("log-out"), .destructive = true,
                                           .onTap = [this] { confirmSignOut(); }}),
                          "settingsSignOutRow");

    using L = AppLocalizations;
    // Stores the getters instead of their results, so a later call reads the locale of that
    // moment. Each entry carries its row, which makes the order of these calls irrelevant to the
    // layout.
    auto texts = [this](SettingsRow* row, QString (L::*title)() const, QString (L::*subtitle)() const) {
        texts_.push_back({row, [this, title, subtitle]() -> std::pair<QString, QString> {
                              const L& l10n = L::of(locale());
                              return {(l10n.*title)(), (l10n.*subtitle)()};
                          }});
    };
    texts(contacts, &L::settingsContactsTitle, &L::settingsContactsSubtitle);
    texts(templates, &L::settingsReportTemplatesTitle, &L::settingsReportTemplatesSubtitle);
    texts(clinicalData_, &L::settingsClinicalDataTitle, &L::settingsClinicalDataSubtitle);
    texts(staff_, &L::settingsStaffTitle, &L::settingsStaffSubtitle);
    texts(roles_, &L::settingsRolesTitle, &L::settingsRolesSubtitle);
    texts(language, &L::settingsLanguageTitle, &L::settingsLanguageSubtitle);
    texts(appearance, &L::settingsAppearanceTitle, &L::settingsAppearanceSubtitle);
    texts(paper, &L::settingsPaperSizeTitle, &L::settingsPaperSizeSubtitle);
    texts(helpRow, &L::settingsHelpTitle, &L::settingsHelpSubtitle);
    texts(diagnostics, &L::settingsDiagnosticsTitle, &L::settingsDiagnosticsSubtitle);
    texts(signOut, &L::settingsSignOutTitle, &L::settingsSignOutSubtitle);

    auto sectionLabel = [this](QString (L::*label)() const) {
        return [this, label] { return (L::of(locale()).*label)(); };
    };
    // Must stay the first section: managerRowsShown() looks for the manager rows in the first
    // card.
    section(sectionLabel(&L::settingsSectionClinic), false,
            {clinicRow_, contacts, templates, clinicalData_, staff_, roles_});
    section(sectionLabel(&L::settingsSectionPreferences), false, {language, appearance, paper});
    section(sectionLabel(&L::settingsSectionSupport), false, {helpRow, diagnostics});
    section(sectionLabel(&L::settingsSectionSession), true, {signOut});

    col->addSpacing(18);
    auto* version = new AppVersionLabel(column);
    version->setObjectName(QStringLiteral("settingsVersion"));
    col->addWidget(version, 0, Qt::AlignHCenter);
    // Without an updater in the dependencies, the constructor that takes just a parent is used.
    auto* update = deps_.updater ? new CheckForUpdatesButton(*deps_.updater, column) : new CheckForUpdatesButton(column);
    update->setObjectName(QStringLiteral("settingsCheckForUpdates"));
    col->addWidget(update, 0, Qt::AlignHCenter);
    col->addStretch(1);

    // The page is the connection's context object, so the connection ends with the page even if a
    // pending sign-out still holds the auth holder.
    connect(deps_.auth.get(), &StateHolderBase::stateChanged, this, [this] {
        if (deps_.auth->state().is<LogoutWarning>())
            AppSnackbar::warning(this, AppLocalizations::of(locale()).settingsSignOutWarning());
    });

    // Runs after the rows are placed in cards, because making a parentless widget visible would
    // open it as a separate window.
    readCapabilities();
    refresh();
}

// Closes the holder even when other shared pointers to it remain. A sign-out dialog still waiting
// then finds its page gone and sends no request.
SettingsWindowsPage::~SettingsWindowsPage()
{
    if (deps_.auth)
        deps_.auth->close();
}

// Called once, from the constructor, so a later change of rights does not alter the rows of an
// existing page.
void SettingsWindowsPage::readCapabilities()
{
    const ClinicCapabilities caps = deps_.prefs->getCapabilities();
    canManageSettings_ = caps.has(QStringLiteral("clinic.manage_settings"));
    canManageRoles_ = caps.has(QStringLiteral("clinic.manage_roles"));
    canManageMembers_ = caps.has(QStringLiteral("clinic.manage_members"));
    clinicalData_->setVisible(canManageSettings_);
    staff_->setVisible(canManageMembers_);
    roles_->setVisible(canManageRoles_);
}

// Searches all descendants by object name and gives null when no row matches.
SettingsRow* SettingsWindowsPage::row(const QString& name) const { return findChild<SettingsRow*>(name); }

// Keeps the card's own row order and filters out the rows that are not capability-bound; the
// result is empty when none of the three is visible.
QStringList SettingsWindowsPage::managerRowsShown() const
{
    QStringList out;
    for (SettingsRow* r : cards_.front()->visibleRows()) {
        if (r == clinicalData_ || r == staff_ || r == roles_)
            out << r->objectName();
    }
    return out;
}

// Returns while the dialog is still open; the discarded task does not cancel the coroutine, which
// finishes by itself.
void SettingsWindowsPage::confirmSignOut()
{
    askAndSignOut(QPointer<SettingsWindowsPage>(this), deps_.auth);
}

// Safe to repeat: it overwrites texts and styles and creates no widgets. Colours are looked up
// again too, which is why a palette change comes here as well as a locale change.
void SettingsWindowsPage::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    update();
    title_->setText(l10n.settingsTitle());
    subtitle_->setText(l10n.settingsSubtitle());
    applyTextStyle(title_, qv2Text(this, {.size = 24, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    applyTextStyle(subtitle_, qv2Text(this, {.size = 13.5, .weight = weight::medium, .color = &Qv2Palette::muted}));
    if (auto* help = findChild<QWidget*>(QStringLiteral("settingsHelpButton")))
        help->setToolTip(l10n.settingsHelpTooltip());
    // Upper-casing goes through the page's locale, so language-specific case rules apply.
    for (const auto& [head, label] : sections_)
        head->labelWidget()->setText(locale().toUpper(label()));
    for (const auto& [row, text] : texts_) {
        const auto [title, subtitle] = text();
        row->setTitle(title);
        row->setSubtitle(subtitle);
    }
}

void SettingsWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

// The base class handles the event first, then the texts and styles are rebuilt from the new
// locale or palette.
void SettingsWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace orv
