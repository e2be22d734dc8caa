/*
 * Loads a patient's clinical stages for a tab and swaps the page body between spinner, error and
 * stages view. Construction and retry() show the spinner and start load(), a coroutine that reads
 * the first list, then the app-outdated flag, and builds the view from both plus a live stream.
 * The phase is set after the body has changed, so it names what the tab shows.
 */
#include "features/clinical/presentation/entry/clinical_tab.h"

#include "features/clinical/presentation/widgets/clinical_stages_view.h"
#include "features/clinical/presentation/entry/clinical_openers.h"

#include "core/clinical/access/clinical_access.h"
#include "core/clinical/access/first_value.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/page_body.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QBoxLayout>

namespace orv {

ClinicalTab::ClinicalTab(qint64 patientId, QWidget* parent) : QWidget(parent), patientId_(patientId)
{
    setObjectName(QStringLiteral("ClinicalTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    body_ = new PageBody(this);
    body_->setLoadingView([](QWidget* parent) {
        auto* centre = new QWidget(parent);
        auto* spinner = new Qv2Spinner(28, 2.5, centre);
        spinner->setColor(QColor::fromRgba(brand::primary));
        auto* box = new QVBoxLayout(centre);
        box->addWidget(spinner, 0, Qt::AlignCenter);
        return centre;
    });
    // The error view's own retry goes straight to startLoad(), without the showLoading() call that
    // retry() makes.
    connect(body_, &PageBody::retryRequested, this, &ClinicalTab::startLoad);
    column->addWidget(body_, 1);
    retry();
}

ClinicalStagesView* ClinicalTab::stagesView() const { return view_.data(); }
Qv2ErrorState* ClinicalTab::errorState() const { return error_.data(); }

void ClinicalTab::retry()
{
    body_->showLoading();
    startLoad();
}

void ClinicalTab::startLoad()
{
    phase_ = Phase::loading;
    // The task starts running at once and goes on after its handle is dropped.
    auto run = load(this, patientId_);
    (void)run;
}

// Static and given a guarded pointer, because the tab can be closed while a read is pending; the
// widget is touched only after a check that it still exists.
QCoro::Task<> ClinicalTab::load(QPointer<ClinicalTab> self, qint64 patientId)
{
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    if (!clinic) {
        if (self) {
            self->body_->clear();
            self->phase_ = Phase::nothing;
        }
        co_return;
    }
    // The coroutine holds the data and the clinic id itself, so they stay valid across the waits
    // without the tab.
    const auto data = engine->data;
    const qint64 clinicId = *clinic;
    QList<clinical::StageView> first;
    bool failed = false;
    try {
        auto stream = data->watchStages(clinicId, patientId);
        first = co_await firstValue(std::move(stream));
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (self) {
            const auto& l = AppLocalizations::of(self->locale());
            self->error_ = self->body_->showError(l.clinicalTabLoadFailed(), l.clinicalTabLoadFailedHint());
            self->phase_ = Phase::failed;
        }
        co_return;
    }
    // Opened anew since the first stream ended with its first value; from here on the view follows
    // this one.
    auto live = data->watchStages(clinicId, patientId);
    const bool outdated = co_await clinicalAppOutdated(data);
    // Nothing between the first read and this point uses the tab, so one check after the last wait
    // covers all that follows.
    if (!self)
        co_return;
    ClinicalStagesView::Options options;
    options.stages = std::move(first);
    options.stagesStream = std::move(live);
    options.sending = data->watchSending();
    options.appOutdated = outdated;
    options.clock = &clinicalClock();
    // It fills the tab, which is laid out by now.
    options.width = self->width();
    options.record = clinicalRecordFor(data, clinicId, patientId);
    auto* view = new ClinicalStagesView(std::move(options), self);
    self->view_ = view;
    self->body_->showLoaded(view);
    self->phase_ = Phase::ready;
}

} // namespace orv
