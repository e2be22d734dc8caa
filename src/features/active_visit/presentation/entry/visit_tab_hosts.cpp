/*
 * Gives the visit workspace its per-tab facts (label, icon name, draft slot, body name), each
 * picked by a switch over VisitTab, and a simple body built from them. The four switches have no
 * default, so a new tab needs a case in each of them; a value outside the enum falls through to an
 * empty result. visitTabStandIn() wraps that body in a host, which makes it from the tab's
 * arguments. The last two functions turn stored patient values into optionals.
 */
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/language_follow.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {

QString visitTabLabel(VisitTab tab, const AppLocalizations& l)
{
    switch (tab) {
    case VisitTab::clinical: return l.visitDraftClinical();
    case VisitTab::note: return l.visitDraftNote();
    case VisitTab::prescription: return l.visitDraftPrescription();
    case VisitTab::lab: return l.visitDraftLab();
    case VisitTab::referral: return l.visitDraftReferral();
    case VisitTab::report: return l.visitTabReport();
    }
    return {};
}

QString visitTabIcon(VisitTab tab)
{
    switch (tab) {
    case VisitTab::clinical: return QStringLiteral("stethoscope");
    case VisitTab::note: return QStringLiteral("notebook-pen");
    case VisitTab::prescription: return QStringLiteral("pill");
    case VisitTab::lab: return QStringLiteral("flask-conical");
    case VisitTab::referral: return QStringLiteral("send");
    case VisitTab::report: return QStringLiteral("file-text");
    }
    return {};
}

std::optional<VisitDraftSlot> visitTabDraftSlot(VisitTab tab)
{
    switch (tab) {
    case VisitTab::clinical: return VisitDraftSlot::clinical;
    case VisitTab::note: return VisitDraftSlot::note;
    case VisitTab::prescription: return VisitDraftSlot::prescription;
    case VisitTab::lab: return VisitDraftSlot::lab;
    case VisitTab::referral: return VisitDraftSlot::referral;
    case VisitTab::report: return std::nullopt;
    }
    return std::nullopt;
}

QString visitTabBodyName(VisitTab tab)
{
    switch (tab) {
    case VisitTab::clinical: return QStringLiteral("ClinicalTab");
    case VisitTab::note: return QStringLiteral("VisitNotesTab");
    case VisitTab::prescription: return QStringLiteral("PrescriptionTab");
    case VisitTab::lab: return QStringLiteral("LabReferralTab");
    case VisitTab::referral: return QStringLiteral("ReferralTab");
    case VisitTab::report: return QStringLiteral("MedicalReportTab");
    }
    return {};
}

namespace {

// Stands for a tab whose feature has not been hosted yet.
class StandInBody final : public QWidget {
public:
    StandInBody(const VisitTabBodyArgs& args, QWidget* parent) : QWidget(parent)
    {
        // The object name is that of the tab's real body, so a lookup by name finds either one.
        setObjectName(visitTabBodyName(args.tab));
        const auto& l = AppLocalizations::of(parent ? parent->locale() : locale());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(10);
        column->addStretch(1);
        auto* name = styledLabel(visitTabLabel(args.tab, l),
                                 qv2Text(this, {.size = 15, .weight = weight::semibold, .color = &Qv2Palette::text}), this);
        name->setObjectName(QStringLiteral("standInName"));
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto* note = styledLabel(args.readOnly ? l.visitReadOnly() : l.visitStandIn(),
                                 qv2Text(this, {.size = 12, .color = &Qv2Palette::mutedLight}), this);
        note->setObjectName(QStringLiteral("standInFlag"));
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        const auto slot = visitTabDraftSlot(args.tab);
        // Two conditions keep the field away: a read-only body takes no input, and a tab without a
        // slot (Report) has nowhere to report a draft.
        if (!args.readOnly && slot) {
            // Typed text is unsaved work of the tab's slot, as a real editor's would be.
            auto* field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("standInDraft"));
            nameByLabel(note, field);
            field->setMaximumWidth(320);
            auto* reporter = new VisitDraftReporter(field, *slot);
            // The content counts, not the act of editing: one typed space marks the slot, and
            // clearing the field unmarks it.
            connect(field, &QLineEdit::textChanged, reporter,
                    [reporter](const QString& text) { reporter->reportDraft(!text.isEmpty()); });
            column->addWidget(field, 0, Qt::AlignHCenter);
        }
        column->addStretch(1);
        // Tab and read-only flag are captured by value, because `args` is only a reference that
        // need not outlive the constructor.
        reapplyOnLanguageChange(this, [this, name, note, tab = args.tab, readOnly = args.readOnly] {
            const auto& l = AppLocalizations::of(locale());
            name->setText(visitTabLabel(tab, l));
            note->setText(readOnly ? l.visitReadOnly() : l.visitStandIn());
        });
    }
};

} // namespace

VisitTabHost visitTabStandIn()
{
    // Only `body` is filled. With `scope` and `update` empty, the body gets no wrapper and keeps
    // the arguments it was made with.
    VisitTabHost host;
    host.body = [](const VisitTabBodyArgs& args, QWidget* parent) -> QWidget* { return new StandInBody(args, parent); };
    return host;
}

std::optional<int> visitPatientAge(std::optional<qint64> years)
{
    // Tests for presence, not for the number, so a stored age of 0 stays 0 and only a missing one
    // gives none. The value is narrowed from 64 bits to int.
    return years ? std::optional<int>(int(*years)) : std::nullopt;
}

std::optional<QString> visitPatientGender(const QString& gender)
{
    // An empty text is how a missing gender arrives here; other text passes through unchanged.
    return gender.isEmpty() ? std::nullopt : std::optional<QString>(gender);
}

} // namespace orv
