/*
 * Draws the settings page from its bloc's state and turns taps into bloc events. A state change
 * reaches onState, which calls rebuild; that makes new widgets for the present state, hands them
 * to the PageBody and points content_ at what the body then shows. The picker and the grids report
 * taps through callbacks, and a reset passes a confirm question first. Only the scroll position
 * and optionalOpen_ are carried from one build to the next; the rest is read again from the state.
 */
#include "features/clinical_settings/presentation/pages/clinical_settings_windows_page.h"

#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"
#include "features/clinical_settings/presentation/pages/permission_grid.h"
#include "features/clinical_settings/presentation/pages/picker_section.h"
#include "features/clinical_settings/presentation/pages/states.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/page_body.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace orv {

using namespace clinical_settings;

ClinicalSettingsWindowsPage::ClinicalSettingsWindowsPage(std::shared_ptr<ClinicalSettingsBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc))
{
    setObjectName(QStringLiteral("ClinicalSettingsWindowsPage"));
    auto* outer = new QHBoxLayout(this);
    // No bottom margin here: the list brings its own 24 below the last card, so it can scroll down
    // to the page's edge.
    outer->setContentsMargins(24, 24, 24, 0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    outer->addWidget(column, 1);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* back = new AppBackButton({}, true, 18, 40, column);
    back->setObjectName(QStringLiteral("clinicalSettingsBack"));
    header->addWidget(back, 0, Qt::AlignVCenter);
    title_ = new QLabel(column);
    title_->setTextFormat(Qt::PlainText);
    // With an ignored width hint a long title cannot widen the page; the label takes what the back
    // button leaves.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title_, 1, Qt::AlignVCenter);
    col->addLayout(header);

    body_ = new PageBody(column);
    body_->setLoadingView([](QWidget* parent) {
        QWidget* loading = PageBody::spinner({}, parent);
        loading->setObjectName(QStringLiteral("clinicalSettingsLoading"));
        return loading;
    });
    connect(body_, &PageBody::retryRequested, this, [this] { bloc_->add(ClinicalSettingsLoadRequested{}); });
    col->addWidget(body_, 1);

    connect(bloc_.get(), &StateHolderBase::stateChanged, this, &ClinicalSettingsWindowsPage::onState);
    // The connection is made before this request, so no state change it causes is missed. The
    // rebuild after it draws whatever state the bloc has by then, so the page is not blank while
    // it waits.
    bloc_->add(ClinicalSettingsLoadRequested{});
    rebuild();
}

// The bloc is shared and may be held elsewhere, so it is closed here explicitly and not left to
// the last owner's release.
ClinicalSettingsWindowsPage::~ClinicalSettingsWindowsPage() { bloc_->close(); }

// Looked up in the content shown now, so it is null while loading, on an error, or when no stages
// are collected. The next rebuild replaces the section, so the pointer must not be kept.
PickerSection* ClinicalSettingsWindowsPage::picker() const
{
    return content_ ? content_->findChild<PickerSection*>() : nullptr;
}

// The two names must match those the PermissionGridSection constructor sets.
PermissionGridSection* ClinicalSettingsWindowsPage::grid(bool recording) const
{
    return content_ ? content_->findChild<PermissionGridSection*>(recording ? QStringLiteral("recordingGrid")
                                                                            : QStringLiteral("viewingGrid"))
                    : nullptr;
}

void ClinicalSettingsWindowsPage::onState()
{
    // The new content goes up before the message, so a failed write shows its controls live again
    // or not as the state says, and the error on top of that.
    rebuild();
    const auto* loaded = std::get_if<ClinicalSettingsLoaded>(&bloc_->state());
    if (loaded && loaded->mutationError) {
        AppSnackbar::error(this, FailureResolver::toMessage(*loaded->mutationError, AppLocalizations::of(locale())));
        // Sent after the message has been read out of the state. An error left in the state would
        // be shown again at every later state change.
        bloc_->add(ClinicalSettingsMutationErrorDismissed{});
    }
}

// The clinic's whole choice goes in one tap: asked first.
QCoro::Task<> ClinicalSettingsWindowsPage::confirmReset()
{
    // The page can be destroyed while the question is open, and this coroutine does not keep it
    // alive. After the await only the two locals, self and weak, are used, and no member.
    QPointer<ClinicalSettingsWindowsPage> self(this);
    std::weak_ptr<ClinicalSettingsBloc> weak = bloc_;
    DestructiveConfirm::TextsOf texts = [](const AppLocalizations& l10n) {
        return DestructiveConfirm::Texts{l10n.clinicalSettingsResetTitle(), l10n.clinicalSettingsResetBody(),
                                         l10n.clinicalSettingsResetKeep(), l10n.clinicalSettingsResetConfirm()};
    };
    auto asking = askDestructiveConfirm(this, std::move(texts));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    if (auto b = weak.lock())
        b->add(ClinicalSettingsResetRequested{});
}

void ClinicalSettingsWindowsPage::rebuild()
{
    const auto& l10n = AppLocalizations::of(locale());
    title_->setText(l10n.clinicalSettingsTitle());
    applyTextStyle(title_, qv2Text(this, {.size = 22, .weight = weight::extraBold, .color = &Qv2Palette::heading}));

    // The list keeps its place across a write.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // The old area is part of the content about to be replaced. Null also tells the end of this
    // method that the state has no list to scroll.
    scroll_ = nullptr;

    const ClinicalSettingsState& state = bloc_->state();
    // Stays null for the states whose view the body makes itself; only a loaded state sets it.
    QWidget* next = nullptr;
    if (std::holds_alternative<ClinicalSettingsInitial>(state) || std::holds_alternative<ClinicalSettingsLoading>(state)) {
        body_->showLoading();
    } else if (std::holds_alternative<ClinicalSettingsForbidden>(state)) {
        body_->showRefused(forbiddenNotice(body_));
    } else if (const auto* error = std::get_if<ClinicalSettingsError>(&state)) {
        body_->showError(l10n.clinicalSettingsLoadError(), FailureResolver::toMessage(error->failure, l10n))
            ->setObjectName(QStringLiteral("clinicalSettingsError"));
    } else if (const auto* loaded = std::get_if<ClinicalSettingsLoaded>(&state)) {
        const ClinicalSettings& s = *loaded->settings;
        // Only a document with all three lists empty gets the notice; with one of them filled, the
        // others are simply left out.
        if (s.collectedStages.isEmpty() && s.stageRows.isEmpty() && s.collectionRows.isEmpty()) {
            next = emptyNotice(body_);
            // Without a picker the flag goes back to closed, so a picker that appears later starts
            // folded.
            optionalOpen_ = false;
        } else {
            // One running write, whichever control began it, turns off all of them; busyKey then
            // tells which one shows the spinner.
            const bool enabled = !loaded->busyKey;
            scroll_ = new QScrollArea(body_);
            scroll_->setWidgetResizable(true);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The viewport and the list stay unfilled so that the background drawn in paintEvent
            // shows between the cards.
            scroll_->viewport()->setAutoFillBackground(false);
            auto* list = new QWidget(scroll_);
            auto* listCol = new QVBoxLayout(list);
            listCol->setContentsMargins(0, 0, 0, 24);
            listCol->setSpacing(18);
            // The sections' callbacks hold the bloc weakly: a tap after it is gone does nothing,
            // and no widget keeps it alive.
            std::weak_ptr<ClinicalSettingsBloc> weak = bloc_;
            if (!s.collectedStages.isEmpty()) {
                PickerSection::Actions actions{
                    [weak](const QString& key, bool on) {
                        if (auto b = weak.lock())
                            b->add(ClinicalSettingsPropertyToggled{key, on});
                    },
                    [this] { confirmReset(); },
                    [this] {
                        optionalOpen_ = !optionalOpen_;
                        // Queued because the tap comes from the very button that rebuild would
                        // replace; its handler has to finish first. The flag is already flipped,
                        // so the queued build reads the new value.
                        QMetaObject::invokeMethod(this, &ClinicalSettingsWindowsPage::rebuild, Qt::QueuedConnection);
                    },
                };
                listCol->addWidget(new PickerSection(s.collectedStages, s.inheritsDefaults, loaded->busyKey, enabled,
                                                     optionalOpen_, std::move(actions), list));
            } else {
                optionalOpen_ = false;
            }
            if (!s.stageRows.isEmpty())
                listCol->addWidget(new PermissionGridSection(GridKind::recording, s.stageRows, loaded->busyKey, enabled,
                                                             [weak](const QString& key, ClinicRole role, bool granted) {
                                                                 if (auto b = weak.lock())
                                                                     b->add(ClinicalSettingsStageRoleToggled{key, role, granted});
                                                             },
                                                             list));
            if (!s.collectionRows.isEmpty())
                listCol->addWidget(new PermissionGridSection(
                    GridKind::viewing, s.collectionRows, loaded->busyKey, enabled,
                    [weak](const QString& key, ClinicRole role, bool granted) {
                        if (auto b = weak.lock())
                            b->add(ClinicalSettingsCollectionRoleToggled{key, role, granted});
                    },
                    list));
            // Takes up the spare height, so a short list keeps its cards at the top and does not
            // stretch them.
            listCol->addStretch(1);
            scroll_->setWidget(list);
            // Must follow setWidget, which switches the list's auto fill on.
            list->setAutoFillBackground(false);
            next = scroll_;
        }
    }
    if (next)
        body_->showLoaded(next);
    // Taken from the body in every state, so content_ may also be the spinner, the error or the
    // refusal.
    content_ = body_->current();
    if (scroll_) {
        QScrollArea* area = scroll_;
        // setValue cuts its argument to the bar's range at that moment, so the list gets its size
        // first. A list that has become shorter ends at its new limit: 300 kept with a range up to
        // 250 gives 250.
        area->widget()->adjustSize();
        area->verticalScrollBar()->setValue(scrolled);
    }
}

void ClinicalSettingsWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

void ClinicalSettingsWindowsPage::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts, fonts and colours are fixed when the widgets are built, so a new language or theme
    // needs a full build, which reads the state but sends no request.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace orv
